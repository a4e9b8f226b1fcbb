#include "ui/results/ResultsTextView.h"

#include "output/ResultsDocument.h"
#include "output/ResultsRowObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <limits>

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
    // the one-pixel separator's: what the user types there starts plain
    // instead. Not with a selection: the editor would give the selected
    // text that format, and the rows in it would lose their objects (text
    // typed over a selection is made plain once it is in).
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &format) {
        if (ResultsRowObject::isRowFormat(format) && !textCursor().hasSelection())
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
    // images it would try to load. In one edit with the selection it
    // replaces, and in the look of the text before it, unless that is a
    // row's (at a drop point, or where a selection started).
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextCharFormat before = cursor.charFormat();
    cursor.insertText(source->text(), ResultsRowObject::isRowFormat(before) ? QTextCharFormat() : before);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ResultsTextView::keyPressEvent(QKeyEvent *event)
{
    replaceSelectionPlainly([&] { QTextEdit::keyPressEvent(event); });
}

void ResultsTextView::inputMethodEvent(QInputMethodEvent *event)
{
    replaceSelectionPlainly([&] { QTextEdit::inputMethodEvent(event); });
}

void ResultsTextView::replaceSelectionPlainly(const std::function<void()> &edit)
{
    if (!textCursor().hasSelection()) {
        edit();
        return;
    }
    // Text typed over a selection takes the format of the character before
    // the selection's moving end, which may be a row's: the current format
    // cannot be set beforehand without applying it to the selection.
    int from = std::numeric_limits<int>::max();
    int to = -1;
    const QMetaObject::Connection watch =
        connect(document(), &QTextDocument::contentsChange, this, [&](int position, int, int added) {
            from = std::min(from, position);
            to = std::max(to, position + added);
        });
    edit();
    disconnect(watch);
    if (from < to)
        makeStrayRowFormatsPlain(from, to);
}

void ResultsTextView::makeStrayRowFormatsPlain(int from, int to)
{
    QList<int> stray;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!ResultsRowObject::isRowFormat(format))
                continue;
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const int position = fragment.position() + static_cast<int>(i);
                if (position >= from && position < to && !ResultsRowObject::isRowCharacter(text[i], format))
                    stray.append(position);
            }
        }
    }
    if (stray.isEmpty())
        return;
    // Part of the edit that inserted the text: one Undo takes both back.
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    for (const int position : std::as_const(stray)) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
    cursor.endEditBlock();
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
