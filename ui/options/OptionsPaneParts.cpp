#include "ui/options/OptionsPaneParts.h"

#include "res/StringTable.h"
#include "settings/EditValueRules.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/OptionControlIds.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace OptionsPaneParts {
namespace {

// A check box label that acts as part of its box: a left click on it
// clicks the box.
class CheckLabelClicks : public QObject {
public:
    // The label is the parent, so the filter lives as long as the label and no pointer to it need
    // be kept.
    CheckLabelClicks(QLabel *label, QCheckBox *box)
        : QObject(label), m_box(box)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_box->isEnabled()) {
            m_box->setFocus(Qt::MouseFocusReason);
            // click() also raises the box's clicked signal, which setChecked() would not.
            m_box->click();
            return true;
        }
        return false;
    }

private:
    QCheckBox *m_box;
};

// A scroll area that asks for its whole page: the pane opens at its full
// size and scrolls only when made smaller.
class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        // QScrollArea's own hint is capped at a multiple of the font height, which would open a
        // long pane cut short.
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

} // namespace

QGroupBox *groupBox(int titleString, QWidget *parent)
{
    return new QGroupBox(loadString(titleString), parent);
}

QCheckBox *checkBox(int id, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(controlName(id));
    return box;
}

QPushButton *button(int id, int textString, QWidget *parent)
{
    auto *button = new QPushButton(loadString(textString), parent);
    button->setObjectName(controlName(id));
    button->setAutoDefault(false);
    return button;
}

DigitsSpinEdit *numberEdit(int id, int spinId, int typedLengthLimit, int spinMinimum, int spinMaximum,
                           QWidget *parent)
{
    auto *edit = new DigitsSpinEdit(parent);
    edit->setObjectName(controlName(id));
    edit->setProperty("spinControlId", spinId);
    edit->setTypedLengthLimit(typedLengthLimit);
    edit->setSpinRange(spinMinimum, spinMaximum);
    // Fixed keeps the edit at its size hint, although form() lets expanding fields grow.
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return edit;
}

void setPage(QWidget *pane, QLayout *pageLayout)
{
    auto *page = new QWidget;
    page->setLayout(pageLayout);
    auto *scroll = new PageScrollArea(pane);
    // Tab goes from control to control; the area scrolls to the one that
    // gets the focus, and is no stop of its own, where nothing shows it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(scroll);
}

QFormLayout *form()
{
    auto *layout = new QFormLayout;
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return layout;
}

QLabel *addRow(QFormLayout *form, int labelString, QWidget *field, QWidget *control)
{
    if (!control)
        control = field;
    auto *label = new QLabel(loadString(labelString));
    label->setBuddy(control);
    // A screen reader finds a buddy label only beside its control, and a
    // combo box reads out its value instead.
    control->setAccessibleName(label->text());
    form->addRow(label, field);
    return label;
}

QLabel *addCheckRow(QFormLayout *form, int labelString, QCheckBox *box)
{
    QLabel *label = addRow(form, labelString, box);
    new CheckLabelClicks(label, box);
    return label;
}

} // namespace OptionsPaneParts

void ClampEditValue(DigitsSpinEdit &edit, int maximum, std::atomic<int> &member)
{
    // With maximum 5 and "9" typed, the text becomes "5"; the nested run this raises finds 5 in
    // range and stores it, and the outer run then reads the edit again and stores 5 too. An
    // emptied edit reads as 0 and becomes 1.
    if (const auto replacement = EditValueRules::clampedEditValue(EditValueRules::readEditInt(edit.editText()),
                                                                  maximum))
        edit.setEditText(EditValueRules::editText(*replacement));
    member = EditValueRules::readEditInt(edit.editText());
}
