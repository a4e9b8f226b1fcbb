#include "ui/EditCommands.h"

#include "ui/CStatusViewPane.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

struct EditCommand {
    int id;
    void (CStatusViewPane::*paneAction)();
    bool (CStatusViewPane::*paneEnabled)() const;
    void (*hostAction)(QLineEdit &); // null: no action on the host box
};

const EditCommand Table[] = {
    {CommandId::EditClear, &CStatusViewPane::OnEditClear, &CStatusViewPane::canClear,
     [](QLineEdit &edit) {
         edit.selectAll();
         edit.del();
     }},
    {CommandId::EditCopy, &CStatusViewPane::OnEditCopy, &CStatusViewPane::canCopy, nullptr},
    {CommandId::EditCut, &CStatusViewPane::OnEditCut, &CStatusViewPane::canCut,
     [](QLineEdit &edit) { edit.cut(); }},
    {CommandId::EditPaste, &CStatusViewPane::OnEditPaste, &CStatusViewPane::canPaste,
     [](QLineEdit &edit) { edit.paste(); }},
    {CommandId::EditSelectAll, &CStatusViewPane::OnEditSelectAll, &CStatusViewPane::canSelectAll,
     [](QLineEdit &edit) { edit.selectAll(); }},
    {CommandId::EditUndo, &CStatusViewPane::OnEditUndo, &CStatusViewPane::canUndo,
     [](QLineEdit &edit) { edit.undo(); }},
};

} // namespace

void EditCommands::install(CommandTable &commands, CStatusViewPane &results,
                           std::function<QComboBox *()> findHostCombo)
{
    // The host box's edit field while it has the keyboard focus.
    const auto focusedHostEdit = [findHostCombo]() -> QLineEdit * {
        QComboBox *combo = findHostCombo();
        QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
        return edit && edit->hasFocus() ? edit : nullptr;
    };

    for (const EditCommand &command : Table) {
        if (command.hostAction) {
            commands.setHandler(command.id, [&results, command, focusedHostEdit] {
                if (results.hasEditFocus())
                    (results.*command.paneAction)();
                else if (QLineEdit *edit = focusedHostEdit())
                    command.hostAction(*edit);
            });
        } else {
            commands.setHandler(command.id, [&results, command] {
                if (results.hasEditFocus())
                    (results.*command.paneAction)();
            });
        }
        commands.setUpdate(command.id, [&results, command](CommandState &ui) {
            if (results.hasEditFocus())
                ui.enabled = (results.*command.paneEnabled)();
            else
                ui.enabled = command.hostAction != nullptr;
        });
    }
}
