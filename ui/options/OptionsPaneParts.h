#pragma once

#include <QString>

#include <atomic>

class DigitsSpinEdit;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// Building blocks shared by the option panes: controls named after their
// ids, labels from the string table, and the rows of a form. Labels are
// left-aligned in their own column and the check boxes line up with the
// number edits in the field column; a click on a check box's label toggles
// the box, as a click on the box does.
namespace OptionsPaneParts {

QGroupBox *groupBox(int titleString, QWidget *parent);
QCheckBox *checkBox(int id, QWidget *parent);
QPushButton *button(int id, int textString, QWidget *parent);
// A digits edit with its spin button (see DigitsSpinEdit).
DigitsSpinEdit *numberEdit(int id, int spinId, int typedLengthLimit, int spinMinimum, int spinMaximum,
                           QWidget *parent);

// Fills `pane` with a frameless scroll area holding a page laid out by
// `pageLayout`, so a small dock still reaches every control.
void setPage(QWidget *pane, QLayout *pageLayout);

// A form laid out as the panes lay out theirs.
QFormLayout *form();
// Adds "label: field" and returns the label. The label is the buddy and the
// accessible name of `control`, a control inside `field`, or by default of
// the field itself.
QLabel *addRow(QFormLayout *form, int labelString, QWidget *field, QWidget *control = nullptr);
// Adds "label: [box]"; the label toggles the box and names it.
QLabel *addCheckRow(QFormLayout *form, int labelString, QCheckBox *box);

} // namespace OptionsPaneParts

// Keeps a number edit's value in 1..maximum and stores it in `member`: the
// edit's text read as a signed integer (0 when it is no number) above the
// maximum when taken as unsigned (so every negative value too) is replaced
// by the maximum, 0 by 1; then the edit's value goes into the member.
// Writing into the edit raises its change once more, which finds the value
// in range. Run on every change of the edit's text.
void ClampEditValue(DigitsSpinEdit &edit, int maximum, std::atomic<int> &member);
