#include "ui/results/ResultsTextView.h"

#include "output/ResultsDocument.h"
#include "output/ResultsRowObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

ResultsTextView::ResultsTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    // Lines never wrap at the pane's width; the pane scrolls both ways.
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setMouseTracking(true);
    // Next to a row the cursor would type in the row's object format or in
    // the one-pixel separator's: what the user types or pastes there
    // starts plain instead.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &format) {
        if (ResultsRowObject::drawsRows(format))
            setCurrentCharFormat(QTextCharFormat());
    });
}

bool ResultsTextView::event(QEvent *event)
{
    // The editor would claim Ctrl+C, Shift+Delete, Ctrl+Y ... for itself.
    // Leaving the override unaccepted lets the window's shortcuts (the
    // accelerator table) act first, as the pane translates keys with the
    // main window's table before its control sees them; keys no shortcut
    // takes still arrive here as ordinary key presses.
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return false;
    }
    return QTextEdit::event(event);
}

QString ResultsTextView::linkAt(const QPoint &viewportPos) const
{
    const QString anchor = anchorAt(viewportPos);
    if (!anchor.isEmpty())
        return anchor;
    const QPointF documentPos = viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return ResultsRowObject::linkAt(document(), documentPos);
}

QString ResultsTextView::selectedResultsText() const
{
    const QTextCursor cursor = textCursor();
    return ResultsDocument::text(document(), cursor.selectionStart(), cursor.selectionEnd());
}

QMimeData *ResultsTextView::createMimeDataFromSelection() const
{
    auto *mime = new QMimeData;
    mime->setText(selectedResultsText());
    return mime;
}

bool ResultsTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void ResultsTextView::insertFromMimeData(const QMimeData *source)
{
    // Only the text: the editor would also take HTML or Markdown, with
    // images it would try to load.
    QMimeData plain;
    plain.setText(source->text());
    QTextEdit::insertFromMimeData(&plain);
}

void ResultsTextView::mousePressEvent(QMouseEvent *event)
{
    m_leftPressed = event->button() == Qt::LeftButton;
    m_pressPos = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void ResultsTextView::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton) {
        const bool overLink = !linkAt(event->position().toPoint()).isEmpty();
        viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
}

void ResultsTextView::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const bool click = m_leftPressed && event->button() == Qt::LeftButton
        && (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance();
    m_leftPressed = false;
    // A release that ends a selection drag opens nothing.
    if (!click || textCursor().hasSelection())
        return;
    const QString target = linkAt(event->position().toPoint());
    if (!target.isEmpty())
        emit linkClicked(target);
}

void ResultsTextView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
