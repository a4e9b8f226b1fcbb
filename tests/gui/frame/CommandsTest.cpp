#include "FrameRig.h"

#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/CustomizeDialog.h"
#include "ui/HelpWindow.h"
#include "ui/OptionsContainer.h"
#include "ui/ToolBars.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>

namespace {

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearSettingsStore();
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
    }

    CMainFrame &frame() { return start->frame(); }
    QAction *placement(int id) { return frame().commands().placements(id).value(0); }

    std::unique_ptr<AppStart> start;
};

// Menu 128: each popup's title and its items (command ids, 0 for a
// separator, -1 for a sub-menu).
QList<int> itemIds(const QMenu *menu)
{
    QList<int> ids;
    for (QAction *action : menu->actions())
        ids << (action->isSeparator() ? 0 : action->menu() ? -1 : action->data().toInt());
    return ids;
}

TEST_F(CommandsTest, MainMenuHasEveryPopupAndItemInOrder)
{
    QMenuBar *bar = frame().toolBars().menuBarToolBar()->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    struct Popup {
        QString title;
        QList<int> items;
    };
    const QList<Popup> expected = {
        {"&Toolkit", {11000, 11001, 11002, 0, 11016, 0, 57665}},
        {"&Log", {11011, 0, 11012, 11013}},
        {"&Options", {11016, 0, 314, 319, 316}},
        {"&View", {-1, 59393, -1}},
        {"&Help", {57667, 0, 57664, 11019, 0, 11020, 11021, 0, 1003}},
    };
    const QList<QAction *> popups = bar->actions();
    ASSERT_EQ(popups.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(popups[i]->text(), expected[i].title);
        EXPECT_EQ(itemIds(popups[i]->menu()), expected[i].items) << expected[i].title.toStdString();
    }
    QMenu *view = popups[3]->menu();
    EXPECT_EQ(view->actions()[0]->text(), "&Toolbars and Docking Windows");
    QMenu *looks = view->actions()[2]->menu();
    EXPECT_EQ(looks->title(), "&Application Look");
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
    for (const LookCase &look : {LookCase{210, "windows"}, LookCase{212, ""}, LookCase{217, "fusion"},
                                 LookCase{218, "fusion"}, LookCase{214, "fusion"}}) {
        placement(look.id)->trigger();
        frame().RefreshBars();
        for (int id = CommandId::AppLookFirst; id <= CommandId::AppLookLast; ++id)
            EXPECT_EQ(placement(id)->isChecked(), id == look.id) << look.id << " item " << id;
        EXPECT_EQ(WorkspaceStore::openSettings()->value("Workspace/ApplicationLook").toInt(), look.id);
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
        if (frame().helpWindow())
            frame().helpWindow()->close();
        frame().commands().issue(id);
        HelpWindow *help = frame().helpWindow();
        ASSERT_NE(help, nullptr) << id;
        EXPECT_TRUE(help->isVisible()) << id;
        EXPECT_EQ(help->browser()->source(), QUrl("qrc:/help/index.html")) << id;
        EXPECT_TRUE(help->browser()->toPlainText().contains("Ping")) << id;
    }
    // The contents page leads to every page of the manual.
    QTextBrowser *browser = frame().helpWindow()->browser();
    for (const char *page : {"ping.html", "trace.html", "lookup.html", "options.html", "window.html"}) {
        browser->setSource(QUrl(QStringLiteral("qrc:/help/") + QLatin1String(page)));
        EXPECT_GT(browser->toPlainText().size(), 200) << page;
    }
}

TEST_F(CommandsTest, HomepageAndEmailOpenTheMakersAddresses)
{
    frame().commands().issue(CommandId::Homepage);
    frame().commands().issue(CommandId::SendEmail);
    ASSERT_EQ(start->openedUrls.size(), 2);
    EXPECT_EQ(start->openedUrls[0].toString(), "http://www.ondrel.example/");
    EXPECT_EQ(start->openedUrls[1].scheme(), "mailto");
    EXPECT_EQ(start->openedUrls[1].path(), "tavi@ondrel.example");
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
    QMenu *menu = frame().createPopupMenu();
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    delete menu;
    EXPECT_EQ(texts, QStringList({"Menu Bar", "Toolkit", "Hosts", "Log", "Results", "Ping/TraceRoute Options",
                                  "Log Options", "Other Options", "Customize..."}));
}

TEST_F(CommandsTest, CustomizeDialogMovesTheHostBoxAndManagesUserToolbars)
{
    ToolBars &bars = frame().toolBars();
    CustomizeDialog dialog(bars, &frame());
    dialog.show();

    // The host box onto the Log toolbar, after its first button.
    dialog.selectBar(bars.log());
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
    EXPECT_EQ(dialog.currentBar(), mine);
    dialog.deleteToolBar();
    EXPECT_TRUE(bars.userBars().isEmpty());

    dialog.resetAll();
    EXPECT_EQ(bars.log()->items(), QList<int>({431, 433, 432}));
    EXPECT_EQ(bars.hosts()->items(), QList<int>({502, 503, 504}));
    EXPECT_FALSE(bars.toolkit()->isHidden());
}

} // namespace
