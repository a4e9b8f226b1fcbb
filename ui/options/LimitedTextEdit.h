#pragma once

#include <QPlainTextEdit>

// A multi-line plain-text edit that refuses typed or pasted input beyond a
// number of characters, as an edit with a text limit does: a key that would
// go past the limit is refused, a paste is cut to what still fits. Texts set
// by the program are never cut.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextEdit(QWidget *parent = nullptr);

    void setTypedLengthLimit(int characters) { m_typedLengthLimit = characters; }
    int typedLengthLimit() const { return m_typedLengthLimit; }

    // Characters that can still be typed in place of the current selection.
    int room() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    int m_typedLengthLimit = 32767;
};
