#pragma once

#include <QPoint>
#include <QTextEdit>

#include <functional>

// The Results pane's text control: a QTextEdit over the document that
// ResultsDocument writes, with what the rows drawn as inline objects need
// from it: copying gives their cells' text, a click on a link inside a row
// or a paragraph is reported, and the window's shortcuts (the accelerator
// table) take precedence over the editor's own keys, so that the frame
// routes them. Paste and drops take plain text only; what is typed,
// pasted or dropped next to a row starts plain, and moving the caret or
// selecting leaves the rows as they are. UI thread only.
class ResultsTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ResultsTextView(QWidget *parent = nullptr);

    // The link target at a viewport position: a HYPERLINK field's target
    // or a recognised address; empty when there is none.
    QString linkAt(const QPoint &viewportPos) const;

    // The selection's text as Copy gives it.
    QString selectedResultsText() const;

signals:
    // A left click (press and release without a drag) on a link.
    void linkClicked(const QString &target);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Runs `edit` (a key or input method event); when it replaces a
    // selection, the text it put in is made plain where it took a row's
    // format.
    void replaceSelectionPlainly(const std::function<void()> &edit);
    // Gives the characters from `from` to `to` that have a row's format
    // but are none of the rows' own a plain one, within the last edit.
    void makeStrayRowFormatsPlain(int from, int to);

    QPoint m_pressPos;
    bool m_leftPressed = false;
};
