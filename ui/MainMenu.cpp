/*
 * Builds the menu bar and its popups once, in the constructor, and keeps pointers to the menus its
 * accessors hand out. addPopup makes each top-level menu, and addItem fills it with actions taken
 * from the command table by command id. Call order is therefore the order on screen, left to right
 * for popups and top to bottom for entries. The texts loaded here are only the starting texts; no
 * click or state change is handled in this code.
 */
#include "ui/MainMenu.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/KeyedMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

MainMenu::MainMenu(CommandTable &commands, QWidget *parent)
    : m_commands(commands), m_menuBar(new QMenuBar(parent))
{
    using namespace CommandId;
    m_menuBar->setObjectName(QStringLiteral("MainMenuBar"));
    // The radio marks of the looks are drawn for an exclusive group; which
    // item carries the mark is still the look command's state update.
    m_looks = new QActionGroup(m_menuBar);
    // The group has to exist before the first look item is added, because addItem reaches it
    // through m_looks.
    m_looks->setExclusive(true);

    QMenu *toolkit = addPopup(StringId::MenuPopupToolkit);
    addItem(toolkit, MenuPing, StringId::MenuPing);
    addItem(toolkit, MenuLookup, StringId::MenuLookup);
    addItem(toolkit, MenuTrace, StringId::MenuTrace);
    toolkit->addSeparator();
    addItem(toolkit, SaveReport, StringId::MenuSaveReport);
    toolkit->addSeparator();
    // The same command is placed again in the Options popup with a string of its own, so one id
    // can stand behind several actions.
    addItem(toolkit, ShowHideAllOptions, StringId::MenuShowAllOptionsToolkit);
    toolkit->addSeparator();
    addItem(toolkit, AppExit, StringId::MenuExitToolkit);

    QMenu *log = addPopup(StringId::MenuPopupLog);
    addItem(log, MenuStartLogging, StringId::MenuStartLogging);
    log->addSeparator();
    addItem(log, MenuShowLog, StringId::MenuShowLog);
    addItem(log, MenuClearLog, StringId::MenuClearLogMain);

    m_options = addPopup(StringId::MenuPopupOptions);
    addItem(m_options, ShowHideAllOptions, StringId::MenuShowAllOptions);
    m_options->addSeparator();
    addItem(m_options, TogglePingOptions, StringId::MenuPingOptions);
    addItem(m_options, ToggleLogOptions, StringId::MenuLogOptions);
    addItem(m_options, ToggleOtherOptions, StringId::MenuOtherOptions);

    QMenu *view = addPopup(StringId::MenuPopupView);
    m_toolbars = view->addMenu(loadString(StringId::MenuToolbarsAndDocking));
    // Named by command number rather than by title, so the object name stays the same when the
    // text changes.
    m_toolbars->setObjectName(QStringLiteral("menu_%1").arg(ViewToolbars));
    addItem(view, ViewStatusBar, StringId::MenuStatusBar, true);
    QMenu *looks = view->addMenu(loadString(StringId::MenuApplicationLook));
    addItem(looks, AppLookWindows2000, StringId::MenuLookWindows2000, true);
    addItem(looks, AppLookOfficeXp, StringId::MenuLookOfficeXp, true);
    addItem(looks, AppLookWindowsXp, StringId::MenuLookWindowsXp, true);
    addItem(looks, AppLookOffice2003, StringId::MenuLookOffice2003, true);
    addItem(looks, AppLookVisualStudio2005, StringId::MenuLookVisualStudio2005, true);
    // Membership of the look group follows the id range tested in addItem, not the menu, so nested
    // entries can share one exclusive mark with the looks above.
    QMenu *office2007 = looks->addMenu(loadString(StringId::MenuLookOffice2007));
    addItem(office2007, AppLookOffice2007Blue, StringId::MenuLookBlue, true);
    addItem(office2007, AppLookOffice2007Black, StringId::MenuLookBlack, true);
    addItem(office2007, AppLookOffice2007Silver, StringId::MenuLookSilver, true);
    addItem(office2007, AppLookOffice2007Aqua, StringId::MenuLookAqua, true);
    addItem(view, ViewGraph, StringId::MenuGraph, true);

    QMenu *help = addPopup(StringId::MenuPopupHelp);
    addItem(help, HelpFinder, StringId::MenuHelpTopicsMain);
    help->addSeparator();
    addItem(help, AppAbout, StringId::MenuAboutReRuza);
    addItem(help, AboutWinsock, StringId::MenuAboutWinsock);
    help->addSeparator();
    addItem(help, Homepage, StringId::MenuHomepage);
    addItem(help, SendEmail, StringId::MenuSendEmail);
    help->addSeparator();
    addItem(help, ResetGui, StringId::MenuResetGui);

    // Not on the menu bar: the Delete Host button's menu.
    m_deleteHost = new QMenu(m_menuBar);
    // The menu bar is only its parent, which deletes it; without an addMenu call it gets no title
    // on the bar.
    m_deleteHost->setObjectName(QStringLiteral("menu_%1").arg(BarId::DeleteHostMenu));
    addItem(m_deleteHost, DeleteThisHost, StringId::MenuDeleteThisHost);
    addItem(m_deleteHost, DeleteAllHosts, StringId::DeleteAllHosts);
}

QMenu *MainMenu::addPopup(int titleString)
{
    QMenu *menu = new KeyedMenu(loadString(titleString), m_menuBar);
    m_menuBar->addMenu(menu);
    // The mnemonic marker is dropped from the name: the title "&Options" gives "menu_Options". The
    // name follows the loaded text, so changing the title string changes it too.
    menu->setObjectName(QStringLiteral("menu_") + loadString(titleString).remove(QLatin1Char('&')));
    return menu;
}

void MainMenu::addItem(QMenu *menu, int command, int textString, bool checkable)
{
    QAction *action = m_commands.createPlacement(command, loadString(textString), menu, checkable);
    // Both ends of the range count as looks. A command numbered inside it joins the exclusive
    // group, so an unrelated id must stay outside.
    if (command >= CommandId::AppLookFirst && command <= CommandId::AppLookLast)
        m_looks->addAction(action);
    menu->addAction(action);
}
