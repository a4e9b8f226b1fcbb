#pragma once

#include <functional>

class CStatusViewPane;
class CommandTable;
class QComboBox;

// The edit commands Clear All Text, Copy, Cut, Paste, Select All and Undo
// (57633-57643) as the main frame routes them: to the Results pane while it
// has the focus, otherwise to the host box's edit field when that has the
// focus, otherwise nowhere. The frame has no Copy of its own: outside the
// Results pane Copy is disabled.
class EditCommands {
public:
    static void install(CommandTable &commands, CStatusViewPane &results,
                        std::function<QComboBox *()> findHostCombo);
};
