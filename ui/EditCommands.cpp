/*
 * Carries out six edit commands on whichever text widget has the focus at the moment a command
 * runs. Each row of one table pairs a command id with the results pane's action, the pane's
 * enabled query and the matching edit of a plain field; install() turns every row into a handler
 * and an update callback. The handler asks the pane first and otherwise goes through editField()
 * to focusedField(), so no focus is remembered between calls.
 */
#include "ui/EditCommands.h"

#include "ui/AcceleratorTable.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <type_traits>

namespace {

enum class FieldEdit { ClearAll, Copy, Cut, Paste, SelectAll, Undo };

// Member pointers let install() serve every row with the same two lambdas; a further command needs
// a row here and, if its edit is new, a case in edit().
struct EditCommand {
    int id;
    void (CStatusViewPane::*paneAction)();
    bool (CStatusViewPane::*paneEnabled)() const;
    FieldEdit fieldEdit;
};

const EditCommand Table[] = {
    {CommandId::EditClear, &CStatusViewPane::OnEditClear, &CStatusViewPane::canClear, FieldEdit::ClearAll},
    {CommandId::EditCopy, &CStatusViewPane::OnEditCopy, &CStatusViewPane::canCopy, FieldEdit::Copy},
    {CommandId::EditCut, &CStatusViewPane::OnEditCut, &CStatusViewPane::canCut, FieldEdit::Cut},
    {CommandId::EditPaste, &CStatusViewPane::OnEditPaste, &CStatusViewPane::canPaste, FieldEdit::Paste},
    {CommandId::EditSelectAll, &CStatusViewPane::OnEditSelectAll, &CStatusViewPane::canSelectAll,
     FieldEdit::SelectAll},
    {CommandId::EditUndo, &CStatusViewPane::OnEditUndo, &CStatusViewPane::canUndo, FieldEdit::Undo},
};

// Both kinds of field offer the same editing under the same names.
template <typename Field>
void edit(Field &field, FieldEdit what)
{
    switch (what) {
    case FieldEdit::ClearAll:
        field.selectAll();
        // Only QLineEdit has del(), so the branch is chosen at compile time; an ordinary if would
        // not compile for QPlainTextEdit.
        if constexpr (std::is_same_v<Field, QLineEdit>) {
            field.del();
        } else {
            // textCursor() returns a copy, which has to be set back. Removing the text through the
            // cursor keeps the step undoable, where clear() would drop the undo history.
            QTextCursor cursor = field.textCursor();
            cursor.removeSelectedText();
            field.setTextCursor(cursor);
        }
        break;
    case FieldEdit::Copy: field.copy(); break;
    case FieldEdit::Cut: field.cut(); break;
    case FieldEdit::Paste: field.paste(); break;
    case FieldEdit::SelectAll: field.selectAll(); break;
    case FieldEdit::Undo: field.undo(); break;
    }
}

// The text field with the keyboard focus, if it is one of the window's. A
// combo box and a spin box hand the focus to the line edit inside them.
QWidget *focusedField(const QWidget &window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!AcceleratorTable::inWindow(focus, window))
        return nullptr;
    // lineEdit() is null for a combo box that is not editable; editField() then finds no field and
    // does nothing.
    if (auto *combo = qobject_cast<QComboBox *>(focus))
        return combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return nullptr;
}

bool editField(const QWidget &window, FieldEdit what)
{
    QWidget *field = focusedField(window);
    if (auto *line = qobject_cast<QLineEdit *>(field))
        edit(*line, what);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        edit(*text, what);
    else
        return false;
    return true;
}

} // namespace

void EditCommands::install(CommandTable &commands, CStatusViewPane &results, QWidget &window)
{
    for (const EditCommand &command : Table) {
        // The row is captured by value, the pane and the window by reference, so both must outlive
        // the handlers kept in the command table.
        commands.setHandler(command.id, [&results, &window, command] {
            if (results.hasEditFocus())
                (results.*command.paneAction)();
            else
                editField(window, command.fieldEdit);
        });
        commands.setUpdate(command.id, [&results, command](CommandState &ui) {
            // Outside the pane the command is offered wherever the focus
            // is; it acts only when that is a field.
            ui.enabled = results.hasEditFocus() ? (results.*command.paneEnabled)() : true;
        });
    }
}
