#pragma once

class CommandTable;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menu (CommandId::MainMenu) and the popups the toolbars borrow from it:
// the "&Options" popup (the Options button's menu) and DeleteHostMenu (the Delete
// Host button's menu). Every item is a placement of its command, so the
// command table enables, checks and renames it.
class MainMenu {
public:
    MainMenu(CommandTable &commands, QWidget *parent);

    // The menu bar; the frame puts it on its dockable menu-bar toolbar.
    QMenuBar *menuBar() const { return m_menuBar; }
    // The third popup, "&Options" (ShowHideAllOptions and the three
    // Toggle...Options commands).
    QMenu *optionsPopup() const { return m_options; }
    // "&Toolbars and Docking Windows" (CommandId::ViewToolbars): empty; whoever shows it fills
    // it as it opens (aboutToShow).
    QMenu *toolbarsPopup() const { return m_toolbars; }
    // DeleteHostMenu: Delete This Host, Delete All Hosts.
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
