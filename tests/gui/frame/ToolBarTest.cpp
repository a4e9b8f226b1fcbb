/*
 * Checks the tool bars and the status bar of a started main window: their items and order, the
 * button menus, the host label's colours, the host box as it moves between bars, and the texts and
 * clicks of the panes. The fixture clears the settings store and each test starts its own program,
 * so all begin from the default layout. shownItems() turns a bar into a list of texts that is
 * compared as a whole, and buttonFor() finds a button by its command number. Changes that arrive
 * through the event loop are waited for, while others are brought in by calling RefreshBars().
 */
#include "FrameRig.h"

#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/OptionsContainer.h"
#include "ui/ToolBars.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// What a bar shows, left to right: a button's text, "|" for a separator,
// "[combo]" for the host box, a label's text.
QStringList shownItems(CZtMFCToolBar *bar)
{
    QStringList shown;
    for (QAction *action : bar->actions()) {
        QWidget *widget = bar->widgetForAction(action);
        // Separators are tested first because a QToolBar creates a widget for them too, which the
        // last branch would list by its class name. That branch makes an unexpected widget visible
        // in the comparison, and an action without a widget adds nothing.
        if (action->isSeparator())
            shown << QStringLiteral("|");
        else if (auto *button = qobject_cast<QToolButton *>(widget))
            shown << button->text();
        else if (qobject_cast<QComboBox *>(widget))
            shown << QStringLiteral("[combo]");
        else if (auto *label = qobject_cast<QLabel *>(widget))
            shown << label->text();
        else if (widget)
            shown << QString::fromLatin1(widget->metaObject()->className());
    }
    return shown;
}

// Finds a button by the command number stored in its action's data; the first match decides. The
// result is null both when no action has the number and when the match is not shown as a
// QToolButton, so callers check it. Actions without data count as 0, which makes 0 unsuitable as a
// search value.
QToolButton *buttonFor(CZtMFCToolBar *bar, int command)
{
    for (QAction *action : bar->actions())
        if (action->data().toInt() == command)
            return qobject_cast<QToolButton *>(bar->widgetForAction(action));
    return nullptr;
}

// A saved layout or remembered hosts would change which items the bars show, so the store is
// emptied before a test starts its program.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettingsStore(); }
};

TEST_F(ToolBarTest, BarsShowTheirTextButtonsInOrderAfterStart)
{
    AppStart start;
    ASSERT_TRUE(start.started);
    ToolBars &bars = start.frame().toolBars();

    // The spaces around the texts are part of the button labels and are compared with them.
    EXPECT_EQ(shownItems(bars.toolkit()),
              QStringList({"         Ping         ", "      Lookup      ", "       Trace       ", "|",
                           "      Options      ", "|", "           Exit            "}));
    // With no host remembered the button offers to delete all (and is disabled).
    EXPECT_EQ(shownItems(bars.hosts()), QStringList({"Host:", "[combo]", "Delete All Hosts"}));
    EXPECT_EQ(shownItems(bars.log()),
              QStringList({"      Start Logging       ", "      Show Log      ", "      Clear Log       "}));
    EXPECT_EQ(bars.toolkit()->windowTitle(), "Toolkit");
    EXPECT_EQ(bars.hosts()->windowTitle(), "Hosts");
    EXPECT_EQ(bars.log()->windowTitle(), "Log");

    // Docked at the top, one row each, in the order menu bar, Toolkit, Hosts, Log.
    int previousTop = -1;
    // Starting from -1 lets the first bar sit at 0. The comparison is strict, so two bars sharing
    // a row would fail.
    for (CZtMFCToolBar *bar : {bars.menuBarToolBar(), bars.toolkit(), bars.hosts(), bars.log()}) {
        EXPECT_EQ(start.frame().toolBarArea(bar), Qt::TopToolBarArea) << bar->objectName().toStdString();
        EXPECT_GT(bar->y(), previousTop) << bar->objectName().toStdString();
        previousTop = bar->y();
    }
}

TEST_F(ToolBarTest, HostBoxIsOneEditable250PixelDropDown)
{
    AppStart start;
    QComboBox *combo = start.frame().FindHostCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->width(), 250);
    EXPECT_EQ(combo->parentWidget(), start.frame().toolBars().hosts());
    // The search covers the whole window, so a second box left behind on another bar would be
    // counted.
    EXPECT_EQ(start.frame().findChildren<QComboBox *>(QStringLiteral("HostCombo")).size(), 1);
}

TEST_F(ToolBarTest, OptionsButtonRunsItsCommandAndDeleteHostOnlyOpensItsMenu)
{
    AppStart start;
    ToolBars &bars = start.frame().toolBars();

    QToolButton *options = buttonFor(bars.toolkit(), CommandId::OptionsButton);
    ASSERT_NE(options, nullptr);
    // In this mode only the arrow part opens the menu, and a click on the face triggers the
    // default action. That is why trigger() below can stand in for such a click.
    EXPECT_EQ(options->popupMode(), QToolButton::MenuButtonPopup);
    QMenu *optionsMenu = options->defaultAction()->menu();
    ASSERT_NE(optionsMenu, nullptr);
    QStringList optionItems;
    for (QAction *action : optionsMenu->actions())
        optionItems << (action->isSeparator() ? QStringLiteral("|") : QString::number(action->data().toInt()));
    EXPECT_EQ(optionItems, QStringList({"11016", "|", "314", "319", "316"}));

    // A click on the face hides the open option panes: command 405.
    ASSERT_TRUE(start.frame().options().anyOpen());
    options->defaultAction()->trigger();
    EXPECT_FALSE(start.frame().options().anyOpen());
    // The same command works in both directions: with no pane open it brings the ping options
    // back.
    options->defaultAction()->trigger();
    EXPECT_TRUE(OptionsContainer::isOpen(start.frame().options().pingOptions()));

    QToolButton *deleteHost = buttonFor(bars.hosts(), CommandId::DeleteHost);
    ASSERT_NE(deleteHost, nullptr);
    // With InstantPopup a press opens the menu at once and the button's own action is not
    // triggered, so nothing is deleted before an entry is chosen.
    EXPECT_EQ(deleteHost->popupMode(), QToolButton::InstantPopup);
    QMenu *deleteMenu = deleteHost->defaultAction()->menu();
    ASSERT_NE(deleteMenu, nullptr);
    QStringList deleteItems;
    for (QAction *action : deleteMenu->actions())
        deleteItems << action->text();
    EXPECT_EQ(deleteItems, QStringList({"Delete This Host", "Delete All Hosts"}));
}

TEST_F(ToolBarTest, HostLabelIsNeverGreyed)
{
    AppStart start;
    auto *label = start.frame().toolBars().hosts()->findChild<QLabel *>(QStringLiteral("HostLabel"));
    ASSERT_NE(label, nullptr);
    // color() with a role alone reads the palette's current group, which is Active unless set
    // otherwise. The disabled label is thus compared with normal button text.
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), buttonText);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), buttonText);
}

TEST_F(ToolBarTest, HostLabelFollowsTheLook)
{
    AppStart start;
    auto *label = start.frame().toolBars().hosts()->findChild<QLabel *>(QStringLiteral("HostLabel"));
    ASSERT_NE(label, nullptr);
    // Black's white text must not stay on a light look, nor the reverse.
    for (int look : {216, 214, 216, 210}) {
        // The sequence 216, 214, 216, 210 crosses between looks in both directions, so a colour
        // kept from the previous look would be noticed either way.
        start.frame().OnApplicationLook(look);
        // The new palette reaches the widgets through the event loop.
        QApplication::processEvents();
        // Read again in each round, because the palette of the application changes with the look.
        const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
        EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), buttonText) << look;
        EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), buttonText) << look;
    }
    // The loop would also pass if no look changed any colour. This last part shows that the label
    // really differs between 216 and 214.
    start.frame().OnApplicationLook(216);
    QApplication::processEvents();
    const QColor onBlack = label->palette().color(QPalette::Disabled, QPalette::WindowText);
    start.frame().OnApplicationLook(214);
    QApplication::processEvents();
    EXPECT_NE(label->palette().color(QPalette::Disabled, QPalette::WindowText), onBlack);
}

TEST_F(ToolBarTest, StatusBarPanesInOrderWithStatusReady)
{
    AppStart start;
    CMFCFriendlyStatusbar &status = statusPanes(start.frame());
    EXPECT_EQ(CMFCFriendlyStatusbar::paneIds(), QList<int>({900, 904, 903, 905}));
    // Ready once the start-up lookup of the local host has answered.
    EXPECT_TRUE(runUntil([&] { return status.paneText(PaneId::Status) == "Status: Ready"; }, 20000))
        << status.paneText(PaneId::Status).toStdString();
    // The widths are lower limits, so a pane that needs more room for its font still passes.
    EXPECT_GE(status.pane(PaneId::Status)->width(), 200);
    EXPECT_GE(status.pane(PaneId::TextSize)->width(), 115);
    EXPECT_GE(status.pane(PaneId::LogIndicator)->width(), 34);
    EXPECT_GE(status.pane(PaneId::LogSize)->width(), 115);
    // Left to right in that order.
    EXPECT_LT(status.pane(PaneId::Status)->x(), status.pane(PaneId::TextSize)->x());
    EXPECT_LT(status.pane(PaneId::TextSize)->x(), status.pane(PaneId::LogIndicator)->x());
    EXPECT_LT(status.pane(PaneId::LogIndicator)->x(), status.pane(PaneId::LogSize)->x());
    // The banner is in the Results pane, so the size pane shows it on green.
    EXPECT_TRUE(status.paneText(PaneId::TextSize).startsWith("Text Size: "));
    EXPECT_EQ(status.paneBackground(PaneId::TextSize), QColor(0, 255, 0));
}

TEST_F(ToolBarTest, StatusPaneFollowsTheStatusTextWhenTheEventLoopRunsDry)
{
    AppStart start;
    // The start-up lookup sets the status itself. Waiting for its "Ready" keeps it from
    // overwriting the text set next.
    ASSERT_TRUE(runUntil([&] { return start.frame().controller().statusText() == "Ready"; }, 20000));
    start.frame().controller().setStatus(QStringLiteral("Testing the idle refresh"));
    // RefreshBars() is deliberately not called here: the pane has to pick up the new text while
    // the event loop runs.
    EXPECT_TRUE(runUntil([&] {
        return statusPanes(start.frame()).paneText(PaneId::Status) == "Status: Testing the idle refresh";
    }, 5000));
}

TEST_F(ToolBarTest, DoubleClickOnSizePaneClearsTheResultsAndOnStatusPaneDoesNothing)
{
    AppStart start;
    CMFCFriendlyStatusbar &status = statusPanes(start.frame());
    CStatusViewPane &results = resultsPane(start.frame());
    // Both double clicks are judged by this size, so there must be some text to begin with.
    ASSERT_GT(results.resultsTextSize(), 0);

    // The status pane comes first, since after the other double click the results are empty and a
    // wrong clearing could no longer be seen.
    QTest::mouseDClick(status.pane(PaneId::Status), Qt::LeftButton);
    EXPECT_GT(results.resultsTextSize(), 0);

    QTest::mouseDClick(status.pane(PaneId::TextSize), Qt::LeftButton);
    EXPECT_EQ(results.resultsTextSize(), 0);
    start.frame().RefreshBars();
    EXPECT_EQ(status.paneText(PaneId::TextSize), "Text Size: 0 Bytes");
}

TEST_F(ToolBarTest, HostBoxMovedToTheLogToolbarIsStillReadByPing)
{
    AppStart start;
    CMainFrame &frame = start.frame();
    ToolBars &bars = frame.toolBars();
    // Position 1 puts the box behind the first button, which the list below confirms.
    bars.placeItem(bars.log(), 1, CommandId::HostCombo);
    ASSERT_FALSE(bars.hosts()->containsItem(CommandId::HostCombo));
    EXPECT_EQ(shownItems(bars.log()),
              QStringList({"      Start Logging       ", "[combo]", "      Show Log      ", "      Clear Log       "}));

    QComboBox *combo = frame.FindHostCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->parentWidget(), bars.log());
    combo->setEditText(QStringLiteral("127.0.0.1"));
    frame.OnPing();
    // Checked without waiting, so the opening line must be in the results by the time OnPing()
    // returns.
    EXPECT_TRUE(resultsPane(frame).plainText().contains("Starting ping to 127.0.0.1"));
    // The host box did not move back: Ping found it where it was.
    EXPECT_EQ(combo->parentWidget(), bars.log());
    // Lets the ping finish before `start` goes out of scope and takes the window down.
    EXPECT_TRUE(waitUntil([&] { return !frame.controller().state().m_bPinging; }, 30000));
}

TEST_F(ToolBarTest, HostBoxTakenOffEveryBarGoesBackToTheHostsToolbar)
{
    AppStart start;
    ToolBars &bars = start.frame().toolBars();
    CZtMFCToolBar *user = bars.createUserToolBar(QStringLiteral("Mine"));
    ASSERT_NE(user, nullptr);
    bars.placeItem(user, 0, CommandId::HostCombo);
    EXPECT_EQ(bars.hostComboBar(), user);

    // FindHostCombo() does more than look up. The box was on the user bar just before, and after
    // this call it is back on the Hosts bar, whereas in the preceding test a box on the Log bar
    // stayed where it was. The checks below depend on this call having been made.
    QComboBox *combo = start.frame().FindHostCombo();
    EXPECT_EQ(bars.hostComboBar(), bars.hosts());
    EXPECT_EQ(combo->parentWidget(), bars.hosts());
    // With no host remembered the button offers to delete all (and is disabled).
    EXPECT_EQ(shownItems(bars.hosts()), QStringList({"Host:", "[combo]", "Delete All Hosts"}));
    EXPECT_FALSE(user->containsItem(CommandId::HostCombo));
}

TEST_F(ToolBarTest, UserToolbarsStartWithCustomizeAndStopAtTen)
{
    AppStart start;
    ToolBars &bars = start.frame().toolBars();
    for (int i = 0; i < 10; ++i) {
        CZtMFCToolBar *bar = bars.createUserToolBar(QString());
        ASSERT_NE(bar, nullptr) << i;
        EXPECT_EQ(shownItems(bar), QStringList({"Customize..."}));
        // The numbers run without gaps from 0xE828 for the first bar to 0xE831 for the tenth. An
        // empty name gives the titles "Custom 1" to "Custom 10".
        EXPECT_EQ(bar->barId(), 0xE828 + i);
        EXPECT_EQ(bar->windowTitle(), QStringLiteral("Custom %1").arg(i + 1));
    }
    // The eleventh request is answered with a null pointer, so callers must check the result
    // before using it.
    EXPECT_EQ(bars.createUserToolBar(QString()), nullptr);
}

} // namespace
