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

    // The key of a command's first entry; empty when no key reaches it.
    static QKeySequence keyFor(int command);

    // Whether `widget` lives in one of `window`'s own windows: the window
    // itself or one of its floating panes and toolbars (not a dialog, menu
    // or other popup), where the window's shortcuts apply.
    static bool inWindow(const QWidget *widget, const QWidget &window);

    // One window-wide shortcut per distinct key on `window`, each issuing
    // its command through `commands`. Floating panes of the window share
    // them (Qt counts a floating dock widget as part of its main window).
    // The table wins over the text fields of those windows: a field that
    // claims one of its keys for itself (a line edit's Ctrl+E "end of
    // line", Shift+Delete "cut" ...) does not get it.
    static void install(QWidget *window, CommandTable &commands);
};
