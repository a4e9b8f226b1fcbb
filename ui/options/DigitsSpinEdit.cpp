#include "ui/options/DigitsSpinEdit.h"

#include "settings/EditValueRules.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

DigitsSpinEdit::DigitsSpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    // The owner settles the value as the text changes; nothing is corrected
    // when the focus leaves.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DigitsSpinEdit::textChanged);
}

void DigitsSpinEdit::setTypedLengthLimit(int characters)
{
    // Not QLineEdit::setMaxLength: that would also cut texts set by the
    // program, which may be longer.
    m_typedLengthLimit = characters;
}

void DigitsSpinEdit::setSpinRange(int minimum, int maximum)
{
    m_spinMinimum = minimum;
    m_spinMaximum = maximum;
    updateGeometry();
}

QString DigitsSpinEdit::editText() const
{
    return lineEdit()->text();
}

void DigitsSpinEdit::setEditText(const QString &text)
{
    lineEdit()->setText(text);
}

void DigitsSpinEdit::stepBy(int steps)
{
    // As a spin button with an integer buddy: its position is the edit's
    // number kept within the range, moved by the steps without wrapping.
    const int position = std::clamp(EditValueRules::readEditInt(editText()), m_spinMinimum, m_spinMaximum);
    const qint64 moved = std::clamp<qint64>(qint64(position) + steps, m_spinMinimum, m_spinMaximum);
    setEditText(EditValueRules::editText(int(moved)));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled DigitsSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const int position = std::clamp(EditValueRules::readEditInt(editText()), m_spinMinimum, m_spinMaximum);
    StepEnabled enabled = StepNone;
    if (position < m_spinMaximum)
        enabled |= StepUpEnabled;
    if (position > m_spinMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State DigitsSpinEdit::validate(QString &input, int &) const
{
    if (input.size() > m_typedLengthLimit)
        return QValidator::Invalid;
    const bool digitsOnly =
        std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digitsOnly ? QValidator::Acceptable : QValidator::Invalid;
}

void DigitsSpinEdit::fixup(QString &) const
{
}

QSize DigitsSpinEdit::sizeHint() const
{
    ensurePolished();
    // Room for four digits (the widest value of every option edit), more
    // when the spin range needs them, plus the caret: the number edits of
    // the panes line up in width.
    constexpr int UsualDigits = 4;
    const int digits = std::max<int>(UsualDigits, QString::number(m_spinMaximum).size());
    const int width = fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 2;
    const int height = lineEdit()->sizeHint().height();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(width, height), this);
}

QSize DigitsSpinEdit::minimumSizeHint() const
{
    return sizeHint();
}
