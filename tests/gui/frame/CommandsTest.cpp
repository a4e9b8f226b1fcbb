/*
 * Starts the program on an emptied settings store for each test, runs commands in its main window
 * and checks what they leave behind: menu texts, check marks, stored values, open panes, toolbar
 * contents and recorded boxes or addresses. A command is run through the command table with
 * issue(), or by triggering one of its placements, the QActions that show it. Changed texts, marks
 * and enabled states are read after RefreshBars(), since the window otherwise refreshes them when
 * its event loop is idle. Where a call blocks in a modal dialog, a zero-delay timer queued
 * beforehand works the dialog from inside that call.
 */
#include "FrameRig.h"

#include "settings/SettingsStore.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/CustomizeDialog.h"
#include "ui/HelpWindow.h"
#include "ui/KeyedMenu.h"
#include "ui/dialogs/CHTMLAboutDialog.h"
#include "ui/dialogs/PageButton.h"
#include "ui/tray/SystemTray.h"
#include "ui/OptionsContainer.h"
#include "ui/ToolBars.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

namespace {

class CommandsTest : public StartedFrameTest {
protected:
    // Gives the first action that shows the command, or null when it has none, because value(0) on
    // an empty list yields a default pointer. Callers that are not sure of a placement assert on
    // it before they use it.
    QAction *placement(int id) { return frame().commands().placements(id).value(0); }
};

// Menu 128: each popup's title and its items (command ids, 0 for a
// separator, -1 for a sub-menu).
QList<int> itemIds(const QMenu *menu)
{
    // The separator test comes first, then the sub-menu test, and only plain items are read for
    // their id. An item without stored data also reads as 0, so it would look like a separator in
    // the result.
    QList<int> ids;
    for (QAction *action : menu->actions())
        ids << (action->isSeparator() ? 0 : action->menu() ? -1 : action->data().toInt());
    return ids;
}

TEST_F(CommandsTest, MainMenuHasEveryPopupAndItemInOrder)
{
    // The menu bar sits inside a toolbar of its own, so it is searched for there and not asked of
    // the main window.
    QMenuBar *bar = frame().toolBars().menuBarToolBar()->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    struct Popup {
        QString title;
        QList<int> items;
    };
    const QList<Popup> expected = {
        {"&Toolkit", {11000, 11001, 11002, 0, 11031, 0, 11016, 0, 57665}},
        {"&Log", {11011, 0, 11012, 11013}},
        {"&Options", {11016, 0, 314, 319, 316}},
        {"&View", {-1, 59393, -1, 11030}},
        {"&Help", {57667, 0, 57664, 11019, 0, 11020, 11021, 0, 1003}},
    };
    const QList<QAction *> popups = bar->actions();
    // The sizes must agree before the loop, which indexes both lists with the same i; a missing
    // popup would otherwise read past the end.
    ASSERT_EQ(popups.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(popups[i]->text(), expected[i].title);
        EXPECT_EQ(itemIds(popups[i]->menu()), expected[i].items) << expected[i].title.toStdString();
    }
    QMenu *view = popups[3]->menu();
    EXPECT_EQ(view->actions()[0]->text(), "&Toolbars and Docking Windows");
    QMenu *looks = view->actions()[2]->menu();
    EXPECT_EQ(looks->title(), "&Application Look");
    // The last entry, -1, is the nested menu: looks 210 to 214 stand directly in this menu and 215
    // to 218 one level deeper, which the next check opens through the last action.
    EXPECT_EQ(itemIds(looks), QList<int>({210, 211, 212, 213, 214, -1}));
    EXPECT_EQ(itemIds(looks->actions().last()->menu()), QList<int>({215, 216, 217, 218}));
    EXPECT_EQ(looks->actions().last()->text(), "Office 200&7");
}

TEST_F(CommandsTest, LookCommandsMoveTheRadioMarkAndAreStored)
{
    struct LookCase {
        int id;
        const char *style;
    };
    // An empty style name means that the style is not checked for that look; its radio mark and
    // stored value still are. The order matters little, as each round compares with its own id
    // alone.
    for (const LookCase &look : {LookCase{210, "windows"}, LookCase{212, ""}, LookCase{217, "fusion"},
                                 LookCase{218, "fusion"}, LookCase{214, "fusion"}}) {
        placement(look.id)->trigger();
        frame().RefreshBars();
        // Walks the whole range of look ids, so a mark left on the previous look fails as well as
        // a missing one. After 212, for example, 210 must be unchecked again.
        for (int id = CommandId::AppLookFirst; id <= CommandId::AppLookLast; ++id)
            EXPECT_EQ(placement(id)->isChecked(), id == look.id) << look.id << " item " << id;
        // Reads through a newly opened store and not through the frame, which shows that the
        // choice was written and not just applied.
        EXPECT_EQ(SettingsStore::open()->value("Workspace/ApplicationLook").toInt(), look.id);
        if (*look.style) {
            EXPECT_EQ(QApplication::style()->name().toLower(), look.style) << look.id;
        }
    }
    // The scheme looks differ in their colours.
    placement(216)->trigger();
    const QColor black = QApplication::palette().color(QPalette::Window);
    placement(217)->trigger();
    EXPECT_NE(QApplication::palette().color(QPalette::Window), black);
}

TEST_F(CommandsTest, EveryHelpCommandOpensTheManualOnItsContents)
{
    for (int id : {CommandId::HelpFinder, CommandId::Help, CommandId::ContextHelp, CommandId::DefaultHelp}) {
        // Closes the window left by the previous id, so that the visible check below speaks for
        // this command. The window of the last round stays open and serves the page loop further
        // down.
        if (helpWindow(frame()))
            helpWindow(frame())->close();
        frame().commands().issue(id);
        HelpWindow *help = helpWindow(frame());
        ASSERT_NE(help, nullptr) << id;
        EXPECT_TRUE(help->isVisible()) << id;
        EXPECT_EQ(help->browser()->source(), QUrl("qrc:/help/index.html")) << id;
        EXPECT_TRUE(help->browser()->toPlainText().contains("Ping")) << id;
    }
    // The contents page leads to every page of the manual.
    QTextBrowser *browser = helpWindow(frame())->browser();
    for (const char *page : {"ping.html", "trace.html", "lookup.html", "options.html", "window.html"}) {
        browser->setSource(QUrl(QStringLiteral("qrc:/help/") + QLatin1String(page)));
        // The length is a lower bound, so the wording of a page may change freely; a page with 200
        // characters or fewer fails.
        EXPECT_GT(browser->toPlainText().size(), 200) << page;
    }
}

TEST_F(CommandsTest, HomepageAndEmailOpenTheMakersAddresses)
{
    frame().commands().issue(CommandId::Homepage);
    frame().commands().issue(CommandId::SendEmail);
    // The rig's URL opener records the addresses and opens nothing. The count is asserted first
    // because the next lines index the list, in the order in which the commands were issued.
    ASSERT_EQ(start->openedUrls.size(), 2);
    EXPECT_EQ(start->openedUrls[0].toString(), "http://www.ondrel.example/");
    EXPECT_EQ(start->openedUrls[1].scheme(), "mailto");
    EXPECT_EQ(start->openedUrls[1].path(), "tavi@ondrel.example");
    // Full decoding turns an encoded space back into a plain one, so the comparison does not
    // depend on how the address was escaped.
    EXPECT_EQ(start->openedUrls[1].query(QUrl::FullyDecoded), "subject=ReRuza 3.0");
}

TEST_F(CommandsTest, OptionsCommandsShowAndHideThePanesAndRenameThemselves)
{
    OptionsContainer &options = frame().options();
    frame().RefreshBars();
    EXPECT_EQ(placement(CommandId::ShowHideAllOptions)->text(), "&Hide All Options");
    EXPECT_EQ(placement(CommandId::TogglePingOptions)->text(), "Hide Ping/TraceRoute Options");

    // Only the log pane open: show/hide all hides it.
    options.pingOptions()->hide();
    options.otherOptions()->hide();
    frame().commands().issue(CommandId::ShowHideAllOptions);
    EXPECT_FALSE(options.anyOpen());
    frame().RefreshBars();
    EXPECT_EQ(placement(CommandId::ShowHideAllOptions)->text(), "S&how All Options");
    EXPECT_EQ(placement(CommandId::ToggleLogOptions)->text(), "Show Log Options");

    // Again: all three, the ping options in front.
    frame().commands().issue(CommandId::ShowHideAllOptions);
    for (QDockWidget *pane : options.panes())
        EXPECT_TRUE(OptionsContainer::isOpen(pane)) << pane->objectName().toStdString();
    EXPECT_TRUE(options.pingOptions()->isVisible());
    // Qt's list leaves out the pane that is asked about, so 2 here means that all three panes
    // share one group of tabs.
    EXPECT_EQ(frame().tabifiedDockWidgets(options.pingOptions()).size(), 2);

    frame().commands().issue(CommandId::ToggleOtherOptions);
    EXPECT_FALSE(OptionsContainer::isOpen(options.otherOptions()));
    frame().RefreshBars();
    EXPECT_EQ(placement(CommandId::ToggleOtherOptions)->text(), "Show Other Options");
}

TEST_F(CommandsTest, StatusBarCommandShowsAndHidesTheBar)
{
    frame().RefreshBars();
    EXPECT_TRUE(placement(CommandId::ViewStatusBar)->isChecked());
    frame().commands().issue(CommandId::ViewStatusBar);
    // isHidden() tells whether the bar itself was hidden, whatever the state of the window around
    // it. The command is then issued a second time to show that it toggles both ways.
    EXPECT_TRUE(frame().statusBar()->isHidden());
    frame().RefreshBars();
    EXPECT_FALSE(placement(CommandId::ViewStatusBar)->isChecked());
    frame().commands().issue(CommandId::ViewStatusBar);
    EXPECT_FALSE(frame().statusBar()->isHidden());
}

TEST_F(CommandsTest, CommandsOfLaterPartsStayDisabledUntilTheyHaveHandlers)
{
    frame().RefreshBars();
    for (int id : {CommandId::MenuStartLogging, CommandId::StartLogging, CommandId::AppAbout,
                   CommandId::AboutWinsock}) {
        ASSERT_NE(placement(id), nullptr) << id;
        // Compares with hasHandler() and not with a fixed value, so the check holds for a command
        // with a handler as well as for one without. RefreshBars() has to run first, as it brings
        // the enabled states up to date.
        EXPECT_EQ(placement(id)->isEnabled(), frame().commands().hasHandler(id)) << id;
    }
    // The host deletions have handlers but nothing to delete in a fresh store.
    for (int id : {CommandId::DeleteThisHost, CommandId::DeleteAllHosts}) {
        ASSERT_NE(placement(id), nullptr) << id;
        EXPECT_FALSE(placement(id)->isEnabled()) << id;
    }
}

TEST_F(CommandsTest, ToolbarsMenuListsEveryBarAndPaneThenCustomize)
{
    // The caller owns this menu. The texts are copied out and the menu is deleted before the
    // comparison, so a failed check leaves nothing behind.
    QMenu *menu = frame().createPopupMenu();
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    delete menu;
    EXPECT_EQ(texts, QStringList({"Menu Bar", "Toolkit", "Hosts", "Log", "Results", "Graph",
                                  "Ping/TraceRoute Options", "Log Options", "Other Options", "Customize..."}));
}

TEST_F(CommandsTest, CustomizeDialogMovesTheHostBoxAndManagesUserToolbars)
{
    ToolBars &bars = frame().toolBars();
    CustomizeDialog dialog(bars, &frame());
    dialog.show();

    // The host box onto the Log toolbar, after its first button.
    dialog.selectBar(bars.log());
    // The selected row sets where the command goes in: right after it. With row 0 selected, {431,
    // 433, 432} becomes {431, 503, 433, 432}. The host box exists once, so the same step takes 503
    // out of the Hosts toolbar.
    dialog.itemList()->setCurrentRow(0);
    const QList<QListWidgetItem *> hostRows = dialog.commandList()->findItems("Host Combo", Qt::MatchExactly);
    ASSERT_EQ(hostRows.size(), 1);
    dialog.commandList()->setCurrentItem(hostRows.first());
    dialog.addSelectedCommand();
    EXPECT_EQ(bars.log()->items(), QList<int>({431, 503, 433, 432}));
    EXPECT_EQ(bars.hosts()->items(), QList<int>({502, 504}));
    EXPECT_EQ(frame().FindHostCombo()->parentWidget(), bars.log());

    // Reorder and remove.
    dialog.itemList()->setCurrentRow(1);
    // A step of 1 moves the item one place to the right: 503 goes from index 1 to index 2 and
    // changes places with 433. Removing row 0 afterwards takes out 431.
    dialog.moveSelectedItem(1);
    EXPECT_EQ(bars.log()->items(), QList<int>({431, 433, 503, 432}));
    dialog.itemList()->setCurrentRow(0);
    dialog.removeSelectedItem();
    EXPECT_EQ(bars.log()->items(), QList<int>({433, 503, 432}));

    // Hide a bar from the list.
    dialog.barList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(bars.toolkit()->isHidden());

    // A user toolbar gets the Customize... button; delete it again.
    CZtMFCToolBar *mine = dialog.newToolBar(QStringLiteral("Mine"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->items(), QList<int>({CommandId::Customize}));
    // The new toolbar becomes the current one, and deleteToolBar() relies on that, since it takes
    // no argument and works on the current bar.
    EXPECT_EQ(dialog.currentBar(), mine);
    dialog.deleteToolBar();
    EXPECT_TRUE(bars.userBars().isEmpty());

    // The user toolbar is already gone, so this reset asks no question. It has to undo the three
    // changes still in place: the removed button, the moved host box and the hidden toolbar.
    dialog.resetAll();
    EXPECT_EQ(bars.log()->items(), QList<int>({431, 433, 432}));
    EXPECT_EQ(bars.hosts()->items(), QList<int>({502, 503, 504}));
    EXPECT_FALSE(bars.toolkit()->isHidden());
}

// Counts the key presses that reach a window, once each (a press a widget
// ignores goes on to its parents).
class CountingKeys : public QObject {
public:
    explicit CountingKeys(QWidget &window)
        : m_window(window)
    {
        // A filter on the application sees the events of all widgets, so the counter needs no
        // knowledge of which child has the focus. The destructor takes it off again, which ties
        // the counting to the lifetime of this object.
        qApp->installEventFilter(this);
    }
    ~CountingKeys() override { qApp->removeEventFilter(this); }

    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt passes one and the same event object from a widget to its parents, so comparing the
        // address with the last one counts a press once. The widget test leaves out the QWindow
        // that gets the event first.
        if (event->type() == QEvent::KeyPress && event != m_last && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &m_window) {
            m_last = event;
            ++presses;
        }
        // False lets the event go on, so counting does not change what the keys do.
        return false;
    }

private:
    QWidget &m_window;
    // Kept for its address alone and never dereferenced, since the event may be gone by the next
    // call.
    const QEvent *m_last = nullptr;
};

// The menu-bar item of a command: its placement on a popup of the menu bar.
QAction *menuBarItem(CommandTable &commands, int id, KeyedMenu **popup)
{
    // An action can be shown by several objects, toolbars among them; the cast to KeyedMenu picks
    // out a popup. When none matches, the result is null and *popup is left as it was, so callers
    // check the item before they use the popup.
    for (QAction *action : commands.placements(id))
        for (QObject *shownOn : action->associatedObjects())
            if (auto *menu = qobject_cast<KeyedMenu *>(shownOn)) {
                *popup = menu;
                return action;
            }
    return nullptr;
}

TEST_F(CommandsTest, MenuItemsShowTheKeysOfTheAcceleratorTable)
{
    struct Row {
        int command;
        QString shown; // what the item reads: text, tab, key
    };
    const Row rows[] = {
        {CommandId::MenuPing, "&Ping\tCtrl+P"},
        {CommandId::MenuLookup, "&Lookup\tCtrl+L"},
        {CommandId::MenuTrace, "&Trace\tCtrl+T"},
        {CommandId::AppExit, "E&xit\tCtrl+E"},
        {CommandId::MenuShowLog, "&Show Log\tCtrl+W"},
        {CommandId::HelpFinder, "&Help Topics\tF1"},
        // No key reaches these.
        {CommandId::AppAbout, "&About ReRuza"},
        {CommandId::ResetGui, "Reset &GUI"},
    };
    for (const Row &row : rows) {
        KeyedMenu *popup = nullptr;
        QAction *item = menuBarItem(frame().commands(), row.command, &popup);
        ASSERT_NE(item, nullptr) << row.command;
        EXPECT_EQ(KeyedMenu::itemText(item), row.shown);
        // The item is wide enough for its text and its key side by side.
        const QFontMetrics metrics(popup->font());
        // For "&Ping\tCtrl+P" the parts are "&Ping" and "Ctrl+P", and the width needed is that of
        // "Ping" plus that of "Ctrl+P". The & goes because it marks the underlined letter and
        // takes no room. A row without a key has one part.
        const QStringList parts = row.shown.split(QLatin1Char('\t'));
        int needed = metrics.horizontalAdvance(QString(parts[0]).remove(QLatin1Char('&')));
        if (parts.size() > 1)
            needed += metrics.horizontalAdvance(parts[1]);
        EXPECT_GT(popup->actionGeometry(item).width(), needed) << row.shown.toStdString();
    }
    // Items whose commands change their texts keep their keys.
    const Row changing[] = {
        {CommandId::ShowHideAllOptions, "\tCtrl+H"},
        {CommandId::MenuStartLogging, "\tCtrl+O"},
        {CommandId::MenuClearLog, "\tCtrl+G"},
    };
    for (const Row &row : changing) {
        KeyedMenu *popup = nullptr;
        QAction *item = menuBarItem(frame().commands(), row.command, &popup);
        ASSERT_NE(item, nullptr) << row.command;
        EXPECT_TRUE(KeyedMenu::itemText(item).endsWith(row.shown)) << KeyedMenu::itemText(item).toStdString();
    }
}

TEST_F(CommandsTest, AboutsHelpButtonOpensAHelpWindowThatTakesKeysAtOnce)
{
    // Key presses that reach the help window through the window system,
    // which drops those of a window that a modal box blocks.
    int keysAtHelp = 0;
    bool helpShown = false;
    // Queued before OnAppAbout(), which does not return until the box closes. The timer fires in
    // the event loop of the box, when it is the active modal widget.
    QTimer::singleShot(0, &frame(), [&] {
        auto *about = qobject_cast<CHTMLAboutDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        about->pageButton(QStringLiteral("ButtonHelp"))->click();
        HelpWindow *help = helpWindow(frame());
        helpShown = help && help->isVisible();
        if (helpShown) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(help));
            CountingKeys counter(*help);
            // Sends the key to the QWindow and not to the widget; the widget form would hand it
            // over directly and pass even if the box blocked the help window.
            QTest::keyClick(help->windowHandle(), Qt::Key_Down);
            keysAtHelp = counter.presses;
        }
        // Ends the modal loop, so that OnAppAbout() returns and the checks after it can run.
        about->done(CHTMLDialog::ResultOK);
    });
    frame().OnAppAbout();
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(keysAtHelp, 1);
}

TEST_F(CommandsTest, ResetAllAsksBeforeItDeletesUserToolbars)
{
    ToolBars &bars = frame().toolBars();
    ASSERT_NE(bars.createUserToolBar(QStringLiteral("Mine")), nullptr);
    bars.log()->removeItemAt(0);
    // Cancel has to come first: it must leave the user toolbar and the shortened Log toolbar in
    // place, and the OK round needs both to have something to reset.
    for (const ConfirmAnswer answer : {ConfirmAnswer::Cancel, ConfirmAnswer::Ok}) {
        start->answer(answer);
        start->boxes->clear();
        QTimer::singleShot(0, &frame(), [] {
            auto *dialog = qobject_cast<CustomizeDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->resetAll();
            dialog->reject();
        });
        frame().OnCustomize();
        ASSERT_EQ(start->boxes->size(), 1) << int(answer);
        EXPECT_EQ(start->boxes->at(0).caption, "Customize");
        EXPECT_EQ(start->boxes->at(0).text, "Reset All gives every toolbar its original buttons back and deletes "
                                            "the toolbars you created. Continue?");
        // Cancel keeps everything; OK resets.
        const bool cancelled = answer == ConfirmAnswer::Cancel;
        EXPECT_EQ(bars.userBars().size(), cancelled ? 1 : 0);
        EXPECT_EQ(bars.log()->items(), cancelled ? QList<int>({433, 432}) : QList<int>({431, 433, 432}));
    }
    // Without user toolbars there is nothing to lose: no question.
    start->boxes->clear();
    CustomizeDialog dialog(bars, &frame());
    // Replaces the question with one that fails the test when asked, so silence is what passes.
    dialog.setResetConfirmation([](QWidget *) {
        ADD_FAILURE() << "asked without user toolbars";
        return false;
    });
    dialog.resetAll();
}

TEST_F(CommandsTest, CustomizeKeepsTheHostBoxWhereTheProgramFindsIt)
{
    ToolBars &bars = frame().toolBars();
    CustomizeDialog dialog(bars, &frame());
    const QList<QListWidgetItem *> hostRows = dialog.commandList()->findItems("Host Combo", Qt::MatchExactly);
    ASSERT_EQ(hostRows.size(), 1);

    // Not onto a user toolbar.
    CZtMFCToolBar *mine = dialog.newToolBar(QStringLiteral("Mine"));
    ASSERT_NE(mine, nullptr);
    dialog.commandList()->setCurrentItem(hostRows.first());
    EXPECT_FALSE(dialog.canAddSelectedCommand());
    // Called although the command is reported as not addable, to show that the call itself refuses
    // too and does not rely on a disabled button.
    dialog.addSelectedCommand();
    EXPECT_FALSE(mine->containsItem(CommandId::HostCombo));
    EXPECT_EQ(bars.hostComboBar(), bars.hosts());

    // Onto the Log toolbar, then removed: back on Hosts after the label.
    dialog.selectBar(bars.log());
    dialog.commandList()->setCurrentItem(hostRows.first());
    ASSERT_TRUE(dialog.canAddSelectedCommand());
    // With no row selected the command goes to the end, so 503 lands at index 3, the row that is
    // selected for removal below.
    dialog.itemList()->setCurrentRow(-1);
    dialog.addSelectedCommand();
    ASSERT_EQ(bars.log()->items(), QList<int>({431, 433, 432, 503}));
    dialog.itemList()->setCurrentRow(3);
    dialog.removeSelectedItem();
    EXPECT_EQ(bars.log()->items(), QList<int>({431, 433, 432}));
    EXPECT_EQ(bars.hosts()->items(), QList<int>({502, 503, 504}));
    EXPECT_EQ(frame().FindHostCombo()->parentWidget(), bars.hosts());
}

TEST_F(CommandsTest, TrayHidesEveryWindowAndBringsBackThoseThatWereShown)
{
    // Makes the tray count as available whatever the platform says, as the offscreen one need not
    // have any.
    frame().systemTray().setAvailability([] { return true; });
    resultsDock(frame())->setFloating(true);
    resultsDock(frame())->show();
    frame().commands().issue(CommandId::HelpFinder);
    QDockWidget *other = frame().options().otherOptions();
    // Floating makes this pane a window of its own, and hiding it makes it the counterexample: a
    // restore that simply showed all windows would bring it up.
    other->setFloating(true);
    other->hide();
    ASSERT_TRUE(helpWindow(frame()) && helpWindow(frame())->isVisible());

    const auto shownWindows = [] {
        QStringList shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup)
                shown << window->objectName();
        // Qt gives the top-level widgets in no fixed order, so the names are sorted to make the
        // lists before and after comparable. Popups are left out.
        shown.sort();
        return shown;
    };
    const QStringList before = shownWindows();
    // Makes sure that the floating Results pane is among the windows to be hidden; without it the
    // comparison after the restore would prove less.
    ASSERT_TRUE(before.contains("ResultsPane"));

    frame().commands().issue(CommandId::SystemTray);
    EXPECT_TRUE(frame().systemTray().isInTray());
    EXPECT_EQ(shownWindows(), QStringList());

    frame().systemTray().OnTrayRestore();
    EXPECT_EQ(shownWindows(), before);
    EXPECT_TRUE(other->isHidden());
}

} // namespace
