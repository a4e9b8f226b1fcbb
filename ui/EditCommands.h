#pragma once

class CStatusViewPane;
class CommandTable;
class QWidget;

// The edit commands Clear All Text, Copy, Cut, Paste, Select All and Undo
// (CommandId::EditClear ... EditUndo) as the main frame routes them: to the Results pane while it
// has the focus, otherwise to the text field of the main window that has
// the focus (the host box, a number edit, the packet data, the log path),
// otherwise nowhere. The accelerator table takes these keys from every
// field of the window, so the fields get their editing through here.
class EditCommands {
public:
    static void install(CommandTable &commands, CStatusViewPane &results, QWidget &window);
};
