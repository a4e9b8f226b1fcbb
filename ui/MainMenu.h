#pragma once

class CommandTable;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// Menu 128 of the main window and the popups the toolbars borrow from it:
// the "&Options" popup (the Options button's menu) and menu 379 (the Delete
// Host button's menu). Every item is a placement of its command, so the
// command table enables, checks and renames it.
class MainMenu {
public:
    MainMenu(CommandTable &commands, QWidget *parent);

    // The menu bar; the frame puts it on its dockable menu-bar toolbar.
    QMenuBar *menuBar() const { return m_menuBar; }
    // The third popup, "&Options" (11016, 314, 319, 316).
    QMenu *optionsPopup() const { return m_options; }
    // "&Toolbars and Docking Windows" (59392): empty; whoever shows it fills
    // it as it opens (aboutToShow).
    QMenu *toolbarsPopup() const { return m_toolbars; }
    // Menu 379: Delete This Host, Delete All Hosts.
    QMenu *deleteHostPopup() const { return m_deleteHost; }

private:
    QMenu *addPopup(int titleString);
    void addItem(QMenu *menu, int command, int textString, bool checkable = false);

    CommandTable &m_commands;
    QMenuBar *m_menuBar;
    QMenu *m_options = nullptr;
    QMenu *m_toolbars = nullptr;
    QMenu *m_deleteHost = nullptr;
    QActionGroup *m_looks = nullptr;
};
