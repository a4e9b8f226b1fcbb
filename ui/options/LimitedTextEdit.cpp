/*
 * Caps what a user can add to a plain-text edit on three routes: key presses, input method
 * commits, and pasted or dropped text. Each measures its text against room(); a key press that
 * does not fit is refused with a beep, while the other two are cut to the part that fits.
 */
#include "ui/options/LimitedTextEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

LimitedTextEdit::LimitedTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

int LimitedTextEdit::room() const
{
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // Negative once the program has set a text over the limit. With limit 100, 98 characters and 5
    // of them selected, 100 - (98 - 5) leaves 7.
    return m_typedLengthLimit - (int(toPlainText().size()) - selected);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Enter inserts one line break; any other key with text inserts that
    // text. Keys without text (moves, deletes, shortcuts) always pass.
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const qsizetype inserted = lineBreak ? 1 : event->text().size();
    const bool insertsText = lineBreak || (inserted > 0 && event->text().at(0).isPrint());
    if (insertsText && inserted > room()) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().size() > room()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        // left() returns the whole string for a negative length, so a negative room must become 0
        // here.
        cut.setCommitString(event->commitString().left(std::max(0, room())), event->replacementStart(),
                            event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    const QString text = source->text().left(std::max(0, room()));
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    textCursor().insertText(text);
    ensureCursorVisible();
}
