#pragma once

#include "output/ResultsSink.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;
class ResultsDocument;
class ResultsTextView;

// The Results pane's content: a toolbar of edit commands over the rich-text
// view that every operation's output is appended to. The dock widget around
// it belongs to the main frame. The pane is the result writer's sink: each
// write appends one row at the end, most of them already made into blocks
// (a worker's rows are filled in from their templates, or read from their
// RTF, on its thread), and then calls UpdateResultsSize, which keeps the
// "Text Size" display and purges the text to the clipboard when it grows
// past the purge limit; in a burst of output the display itself follows at
// the burst's end. UI thread only.
class CStatusViewPane : public QWidget, private ResultsSink {
    Q_OBJECT
public:
    explicit CStatusViewPane(QWidget *parent = nullptr);
    ~CStatusViewPane() override;

    // Where the result writer writes (appendPrepared or appendRtf, then
    // UpdateResultsSize).
    // Output written in a burst is shown together at the next screen
    // refresh (one edit, one layout, one repaint); everything that reads
    // or edits the text first inserts what is still held back.
    ResultsSink &resultsSink() { return *this; }

    // Inserts the output held back for the next refresh now.
    // (The text is the same before and after, so const readers may do it.)
    void flushPendingOutput() const;

    // Measures the text, purges it to the clipboard when it holds more than
    // the purge limit, refreshes the size display. Called after every write,
    // Cut, Clear All Text and Undo.
    void UpdateResultsSize() override;
    // A burst of output refreshes the size display once, at its end.
    void holdSizeDisplay() override;
    void showSizeDisplay() override;

    // m_nPurgeResultsMB: 1..5 million bytes (values outside are clamped).
    void setPurgeLimitMB(int mb);
    int purgeLimitMB() const { return m_nPurgeResultsMB; }

    // Bytes of UTF-16 text the pane holds, each paragraph break counting as
    // one character: as of the last UpdateResultsSize.
    qint64 resultsTextSize() const { return m_textSize; }

    // Status pane 904: text, background colour and tooltip as of the last
    // UpdateResultsSize (an empty tooltip means none).
    QString sizePaneText() const { return m_sizeText; }
    QColor sizePaneColor() const { return m_sizeColor; }
    QString sizePaneToolTip() const { return m_sizeToolTip; }

    // Edit commands of the pane toolbar, its context menu and the frame's
    // Edit commands while the pane has the focus.
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();
    void OnEditClear();
    void OnEditUndo();
    void OnFilePrint();
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const { return true; }
    bool canSelectAll() const;
    bool canClear() const;
    bool canUndo() const;
    bool canPrint() const;

    // True while the pane or its text view has the keyboard focus: the
    // frame sends its edit commands here then, else to the host box.
    bool hasEditFocus() const;

    // Prints the selection (when `selectionOnly`) or the whole text on
    // `printer`, margins as the print command uses. Returns false when the
    // job could not be started or a page failed.
    bool printTo(QPrinter &printer, bool selectionOnly);

    // Opens a clicked link; the default is QDesktopServices::openUrl. Only
    // http, https, ftp and mailto links ever reach it.
    void setLinkOpener(std::function<bool(const QUrl &)> opener);

    // The frame's action for a command of the context menu (MenuPing,
    // MenuLookup, MenuTrace, SaveReport, the three Menu...Log commands,
    // ShowHideAllOptions, HelpFinder, AppExit of CommandId). The menu item triggers it and
    // takes its enabled state (and, for commands whose state update renames
    // them, its text) when the menu opens. Items without one are disabled.
    void setFrameAction(int commandId, QAction *action);

    // The text of the whole pane: paragraphs as they are, each table row as
    // its cells' texts separated by tabs, lines separated by "\n".
    QString plainText() const;

    // The context menu, its items' states taken from the pane and the
    // frame's actions as they are now. showContextMenu() opens it at a
    // global position (right click and the menu key do this).
    std::unique_ptr<QMenu> createContextMenu(QWidget *parent = nullptr);
    void showContextMenu(const QPoint &globalPos);

    // Handles a click on `target` (the link text or the field's target):
    // opens it when its scheme is allowed. Returns true if it was opened.
    bool openLink(const QString &target);

    ResultsTextView *textView() const { return m_view; }
    QToolBar *toolBar() const { return m_toolBar; }

signals:
    // The size display changed; the frame refreshes pane 904.
    void sizeChanged();

private:
    // The flush timer's: shows held-back output, a slice per refresh.
    void showPendingOutput();
    void followOutput() const;
    // ResultsSink
    void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format) override;
    void appendPrepared(const QString &fragment, const QList<ResultsBlock> &blocks,
                        const std::optional<TextStyleFormat> &format) override;
    void appendBlocks(const QList<ResultsBlock> &blocks, const std::optional<TextStyleFormat> &format);

    void createActions();
    void createToolBar();
    void refreshActions();
    void setSizeDisplay(qint64 size);
    // The size, colour and tooltip of the display for `size`, not its text.
    void noteSize(qint64 size);

    ResultsTextView *m_view = nullptr;
    QToolBar *m_toolBar = nullptr;
    std::unique_ptr<ResultsDocument> m_document;
    std::function<bool(const QUrl &)> m_linkOpener;

    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_clearAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_printAction = nullptr;
    QHash<int, QAction *> m_frameActions;
    QTimer *m_flushTimer = nullptr;
    mutable QElapsedTimer m_sinceFlush; // since output was last shown
    static constexpr qint64 ShowBudgetMs = 3; // of inserting, per refresh that shows output

    int m_nPurgeResultsMB = 1;
    bool m_purging = false;
    bool m_sizeDisplayHeld = false;
    bool m_sizeDisplayStale = false; // held while the size changed
    qint64 m_textSize = 0;
    QString m_sizeText;
    QColor m_sizeColor;
    QString m_sizeToolTip;
};
