#pragma once

#include <QKeySequence>
#include <QList>

class CommandTable;
class QWidget;

// The main window's keyboard accelerators (table 128). Where a key is listed
// twice the first entry wins; the later entries stay in the table, because
// they name the menu twin of the same command.
class AcceleratorTable {
public:
    struct Entry {
        QKeySequence key;
        int command;
    };

    // The entries in table order.
    static const QList<Entry> &entries();

    // The command a key reaches: its first entry's.
    static int commandFor(const QKeySequence &key);

    // One window-wide shortcut per distinct key on `window`, each issuing
    // its command through `commands`. Floating panes of the window share
    // them (Qt counts a floating dock widget as part of its main window).
    static void install(QWidget *window, CommandTable &commands);
};
