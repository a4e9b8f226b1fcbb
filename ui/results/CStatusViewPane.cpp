#include "ui/results/CStatusViewPane.h"

#include "output/ResultsDocument.h"
#include "output/RtfReader.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CommandIds.h"
#include "ui/results/ResultsLinkPolicy.h"
#include "ui/results/ResultsPrinting.h"
#include "ui/results/ResultsTextView.h"
#include "ui/results/ResultsToolIcons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int resultsFontPoints = 10;
constexpr qint64 bytesPerMegabyte = 1'000'000;
constexpr qint64 bytesShownBelow = 100'000;    // below: "Bytes", from here: "Mb"
constexpr qint64 yellowFrom = 1'000'000;
constexpr qint64 tomatoFrom = 2'000'000;

const QStringList fallbackFaces = {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                   QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")};

const QColor sizeGreen(0, 255, 0);
const QColor sizeYellow(255, 255, 0);
const QColor sizeTomato(255, 99, 71);

// Output held back is shown at the next screen refresh.
int refreshIntervalMs()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal rate = screen ? screen->refreshRate() : 60;
    return std::clamp(qRound(1000 / std::max<qreal>(rate, 1)), 4, 40);
}

// Commands whose state update renames them: their context menu item takes
// the frame action's text as well as its enabled state.
bool renamedByUpdate(int command)
{
    using namespace CommandId;
    return command == MenuPing || command == MenuLookup || command == MenuTrace || command == MenuStartLogging
        || command == MenuClearLog || command == ShowHideAllOptions;
}

} // namespace

CStatusViewPane::CStatusViewPane(QWidget *parent)
    : QWidget(parent)
    , m_linkOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    m_view = new ResultsTextView(this);
    m_view->setAccessibleName(loadString(StringId::ResultsPaneCaption));
    const QString face = loadString(StringId::ResultsFontFace);
    // Where the face is missing, a sans serif of similar widths keeps the
    // header texts within their cells (the fontconfig default is wider).
    if (QFont::substitutes(face).isEmpty())
        QFont::insertSubstitutions(face, fallbackFaces);
    m_view->setFont(QFont(face, resultsFontPoints));
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // The one-pixel frame around the text is drawn in the button-shadow colour.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    m_view->setPalette(palette);
    m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_view->setLineWidth(1);
    m_document = std::make_unique<ResultsDocument>(m_view->document());
    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    connect(m_flushTimer, &QTimer::timeout, this, &CStatusViewPane::showPendingOutput);
    m_document->setFlushScheduler([this, refreshMs = refreshIntervalMs()] {
        // Output that keeps coming (the last was shown a refresh ago) is
        // shown every other refresh: a flood of rows then costs half the
        // repaints, and the text still moves smoothly.
        const bool streaming = m_sinceFlush.isValid() && m_sinceFlush.elapsed() < 2 * refreshMs;
        m_flushTimer->start(streaming ? std::min(2 * refreshMs, 40) : refreshMs);
    });

    createActions();
    createToolBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(m_view, &ResultsTextView::linkClicked, this, [this](const QString &target) { openLink(target); });
    connect(m_view, &ResultsTextView::contextMenuRequested, this, &CStatusViewPane::showContextMenu);
    connect(m_view, &QTextEdit::copyAvailable, this, &CStatusViewPane::refreshActions);
    connect(m_view, &QTextEdit::undoAvailable, this, &CStatusViewPane::refreshActions);
    connect(m_view->document(), &QTextDocument::contentsChanged, this, &CStatusViewPane::refreshActions);

    refreshActions();
    setSizeDisplay(0);
}

CStatusViewPane::~CStatusViewPane() = default;

void CStatusViewPane::createActions()
{
    const auto add = [this](QIcon icon, int textId, void (CStatusViewPane::*handler)()) {
        auto *action = new QAction(icon, loadString(textId), this);
        // The tool tip is the menu text without its mnemonic.
        action->setToolTip(action->iconText());
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    m_cutAction = add(ResultsToolIcons::cut(), StringId::MenuCut, &CStatusViewPane::OnEditCut);
    m_copyAction = add(ResultsToolIcons::copy(), StringId::MenuCopy, &CStatusViewPane::OnEditCopy);
    m_selectAllAction = add(ResultsToolIcons::selectAll(), StringId::MenuSelectAll, &CStatusViewPane::OnEditSelectAll);
    m_clearAction = add(ResultsToolIcons::clearAll(), StringId::MenuClearAllText, &CStatusViewPane::OnEditClear);
    m_undoAction = add(ResultsToolIcons::undo(), StringId::MenuUndo, &CStatusViewPane::OnEditUndo);
    m_printAction = add(ResultsToolIcons::print(), StringId::ResultsPrintButton, &CStatusViewPane::OnFilePrint);
}

void CStatusViewPane::createToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ResultsPaneToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->addAction(m_cutAction);
    m_toolBar->addAction(m_copyAction);
    m_toolBar->addAction(m_selectAllAction);
    m_toolBar->addAction(m_clearAction);
    m_toolBar->addAction(m_undoAction);
    m_toolBar->addAction(m_printAction);
}

void CStatusViewPane::refreshActions()
{
    m_cutAction->setEnabled(canCut());
    m_copyAction->setEnabled(canCopy());
    m_selectAllAction->setEnabled(canSelectAll());
    m_clearAction->setEnabled(canClear());
    m_undoAction->setEnabled(canUndo());
    m_printAction->setEnabled(canPrint());
}

void CStatusViewPane::appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format)
{
    appendBlocks(prepareResultsBlocks(readRtf(rtf), format), format);
}

void CStatusViewPane::appendPrepared(const QString &, const QList<ResultsBlock> &blocks,
                                     const std::optional<TextStyleFormat> &format)
{
    appendBlocks(blocks, format);
}

void CStatusViewPane::appendBlocks(const QList<ResultsBlock> &blocks, const std::optional<TextStyleFormat> &format)
{
    m_document->appendPrepared(blocks, format);
    // Select All, Clear All Text and Print become available, and Undo
    // unavailable, at once, not only when the output is shown.
    refreshActions();
}

void CStatusViewPane::flushPendingOutput() const
{
    m_flushTimer->stop();
    if (!m_document->hasPending())
        return;
    m_document->flush();
    followOutput();
}

void CStatusViewPane::showPendingOutput()
{
    // A flood is shown a slice at a time, so that laying it out never
    // holds the window long: what is left follows at the next refresh.
    if (m_document->flush(ShowBudgetMs))
        m_flushTimer->start(refreshIntervalMs());
    followOutput();
}

void CStatusViewPane::followOutput() const
{
    m_sinceFlush.start();
    // The writer puts the insertion point at the end with an empty
    // selection before each write, so the view follows the output.
    m_view->moveCursor(QTextCursor::End);
}

void CStatusViewPane::UpdateResultsSize()
{
    qint64 size = m_document->textSize();
    if (size > m_nPurgeResultsMB * bytesPerMegabyte && !m_purging) {
        // The whole text goes to the clipboard, and the display restarts.
        m_purging = true;
        QGuiApplication::clipboard()->setText(plainText());
        m_flushTimer->stop();
        m_document->clear();
        m_purging = false;
        UpdateResultsSize();
        return;
    }
    if (m_sizeDisplayHeld) {
        // The colour and tooltip follow every size, as they would shown;
        // the text and the frame's pane follow at the burst's end.
        noteSize(size);
        m_sizeDisplayStale = true;
        return;
    }
    setSizeDisplay(size);
}

void CStatusViewPane::holdSizeDisplay()
{
    m_sizeDisplayHeld = true;
}

void CStatusViewPane::showSizeDisplay()
{
    m_sizeDisplayHeld = false;
    if (std::exchange(m_sizeDisplayStale, false))
        setSizeDisplay(m_textSize);
}

void CStatusViewPane::setSizeDisplay(qint64 size)
{
    noteSize(size);
    m_sizeText = size < bytesShownBelow
        ? formatString(loadString(StringId::TextSizeBytes), {static_cast<double>(size)})
        : formatString(loadString(StringId::TextSizeMegabytes), {static_cast<double>(size) / bytesPerMegabyte});
    emit sizeChanged();
}

void CStatusViewPane::noteSize(qint64 size)
{
    m_textSize = size;
    if (size < yellowFrom) {
        m_sizeColor = sizeGreen;
        m_sizeToolTip = size != 0 ? loadString(StringId::TipClearResults) : QString();
    } else if (size < tomatoFrom) {
        m_sizeColor = sizeYellow; // the tooltip stays as it was
    } else {
        m_sizeColor = sizeTomato;
    }
}

void CStatusViewPane::setPurgeLimitMB(int mb)
{
    m_nPurgeResultsMB = std::clamp(mb, 1, 5);
}

void CStatusViewPane::OnEditCut()
{
    m_view->cut();
    UpdateResultsSize();
}

void CStatusViewPane::OnEditCopy()
{
    m_view->copy();
}

void CStatusViewPane::OnEditPaste()
{
    // The size display follows at the next write, Cut or Clear All Text.
    m_view->paste();
}

void CStatusViewPane::OnEditSelectAll()
{
    flushPendingOutput();
    m_view->selectAll();
}

void CStatusViewPane::OnEditClear()
{
    flushPendingOutput();
    QTextCursor cursor = m_view->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_view->setTextCursor(cursor);
    UpdateResultsSize();
}

void CStatusViewPane::OnEditUndo()
{
    // A write ends the undo history, also one not shown yet.
    flushPendingOutput();
    m_view->undo();
    m_view->moveCursor(QTextCursor::Start);
    UpdateResultsSize();
}

void CStatusViewPane::OnFilePrint()
{
    flushPendingOutput();
    const QTextCursor saved = m_view->textCursor();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Print to file stays offered: on this platform it is the way to a PDF.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, saved.hasSelection());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (saved.hasSelection())
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer, printer.printRange() == QPrinter::Selection);
    if (!saved.hasSelection())
        m_view->moveCursor(QTextCursor::Start);
}

bool CStatusViewPane::printTo(QPrinter &printer, bool selectionOnly)
{
    flushPendingOutput();
    const QTextCursor cursor = m_view->textCursor();
    const bool selection = selectionOnly && cursor.hasSelection();
    return printResults(*m_view->document(), selection ? cursor.selectionStart() : 0,
                        selection ? cursor.selectionEnd() : 0, printer);
}

bool CStatusViewPane::canCut() const
{
    return m_view->textCursor().hasSelection();
}

bool CStatusViewPane::canCopy() const
{
    return m_view->textCursor().hasSelection();
}

bool CStatusViewPane::canSelectAll() const
{
    return !m_document->isEmpty();
}

bool CStatusViewPane::canClear() const
{
    return !m_document->isEmpty();
}

bool CStatusViewPane::canUndo() const
{
    // A write ends the undo history, also one not shown yet.
    return !m_document->hasPending() && m_view->document()->isUndoAvailable();
}

bool CStatusViewPane::canPrint() const
{
    return !m_document->isEmpty();
}

bool CStatusViewPane::hasEditFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void CStatusViewPane::setLinkOpener(std::function<bool(const QUrl &)> opener)
{
    m_linkOpener = std::move(opener);
}

bool CStatusViewPane::openLink(const QString &target)
{
    const std::optional<QUrl> url = openableLink(target);
    if (!url || !m_linkOpener)
        return false;
    return m_linkOpener(*url);
}

void CStatusViewPane::setFrameAction(int commandId, QAction *action)
{
    m_frameActions.insert(commandId, action);
}

QString CStatusViewPane::plainText() const
{
    flushPendingOutput();
    return ResultsDocument::text(m_view->document(), 0, m_view->document()->characterCount() - 1);
}

std::unique_ptr<QMenu> CStatusViewPane::createContextMenu(QWidget *parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    const auto own = [&](int textId, QAction *action) {
        QAction *item = menu->addAction(loadString(textId));
        item->setEnabled(action->isEnabled());
        connect(item, &QAction::triggered, action, &QAction::trigger);
    };
    const auto forwarded = [&](int textId, int command) {
        QAction *item = menu->addAction(loadString(textId));
        QAction *frame = m_frameActions.value(command);
        item->setEnabled(frame && frame->isEnabled());
        if (!frame)
            return;
        if (renamedByUpdate(command))
            item->setText(frame->text());
        connect(item, &QAction::triggered, frame, &QAction::trigger);
    };

    refreshActions();
    using namespace CommandId;
    own(StringId::MenuClearAllText, m_clearAction);
    menu->addSeparator();
    own(StringId::MenuCopy, m_copyAction);
    own(StringId::MenuCut, m_cutAction);
    own(StringId::MenuSelectAll, m_selectAllAction);
    menu->addSeparator();
    own(StringId::MenuUndo, m_undoAction);
    menu->addSeparator();
    forwarded(StringId::MenuPing, MenuPing);
    forwarded(StringId::MenuLookup, MenuLookup);
    forwarded(StringId::MenuTrace, MenuTrace);
    forwarded(StringId::MenuSaveReport, SaveReport);
    menu->addSeparator();
    forwarded(StringId::MenuContextStartLogging, MenuStartLogging);
    forwarded(StringId::MenuContextShowLog, MenuShowLog);
    forwarded(StringId::MenuClearLog, MenuClearLog);
    menu->addSeparator();
    forwarded(StringId::MenuShowAllOptions, ShowHideAllOptions);
    menu->addSeparator();
    forwarded(StringId::MenuHelpTopics, HelpFinder);
    menu->addSeparator();
    forwarded(StringId::MenuExit, AppExit);
    return menu;
}

void CStatusViewPane::showContextMenu(const QPoint &globalPos)
{
    const std::unique_ptr<QMenu> menu = createContextMenu(this);
    menu->exec(globalPos);
}
