#pragma once

#include <QAbstractSpinBox>

// A number edit with its spin button attached: digits only as typed input,
// at most typedLengthLimit() typed characters, and up/down steps (buttons,
// arrow keys, wheel) that move the edit's number within the spin range and
// write it back as text. The edit itself enforces no range: its owner keeps
// the value in range from textChanged(), which is raised for every change,
// typed, stepped or set by the program. A text set by the program may be
// longer than the typing limit.
class DigitsSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit DigitsSpinEdit(QWidget *parent = nullptr);

    void setTypedLengthLimit(int characters);
    int typedLengthLimit() const { return m_typedLengthLimit; }

    void setSpinRange(int minimum, int maximum);
    int spinMinimum() const { return m_spinMinimum; }
    int spinMaximum() const { return m_spinMaximum; }

    // The edit's text, and the program's way to set it.
    QString editText() const;
    void setEditText(const QString &text);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_typedLengthLimit = 32767;
    int m_spinMinimum = 0;
    int m_spinMaximum = 99;
};
