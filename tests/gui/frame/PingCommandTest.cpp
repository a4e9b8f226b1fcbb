#include "FrameRig.h"

#include "settings/ProbeSettings.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/OptionsContainer.h"
#include "ui/results/ResultsTextView.h"
#include "ui/ToolBars.h"
#include "ui/options/OptionControlIds.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>

namespace {

// The button of `command` on `bar` as the user sees it.
QToolButton *buttonFor(CZtMFCToolBar *bar, int command)
{
    // The result is also null when the action's widget is not a QToolButton, so callers check it
    // before use.
    for (QAction *action : bar->actions())
        if (action->data().toInt() == command)
            return qobject_cast<QToolButton *>(bar->widgetForAction(action));
    return nullptr;
}

// A ping long enough that it is still running whenever the test looks: the
// worker cannot report a row until this thread processes events.
class PingCommandTest : public StartedFrameTest {
protected:
    void SetUp() override
    {
        StartedFrameTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the lines below would go on to use a frame that may not have started.
        if (HasFatalFailure())
            return;
        // Only starting values: a test may overwrite both before it pings, as the IPv6 test does
        // with 2 packets and "::1".
        frame().controller().settings().m_nPackets = 5000;
        frame().FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));
    }

    bool pingEnded()
    {
        // Both conditions must hold, the flag down and the worker gone, within 30000 ms. Callers
        // assert the result so that they do not read the texts of a run still going on.
        return waitUntil([this] { return !frame().controller().state().m_bPinging
                                         && !frame().controller().workerAlive(); },
                         30000);
    }
};

TEST_F(PingCommandTest, RunningPingTurnsPingIntoCancelAndDisablesLookupAndTrace)
{
    SKIP_WITHOUT_ECHO();
    ToolBars &bars = frame().toolBars();
    QToolButton *ping = buttonFor(bars.toolkit(), CommandId::Ping);
    QToolButton *lookup = buttonFor(bars.toolkit(), CommandId::Lookup);
    QToolButton *trace = buttonFor(bars.toolkit(), CommandId::Trace);
    ASSERT_TRUE(ping && lookup && trace);
    // QList::value gives a null pointer for an empty list, where at(0) would be out of range, so a
    // missing menu item fails at the assertion below.
    const QAction *menuPing = frame().commands().placements(CommandId::MenuPing).value(0);
    ASSERT_NE(menuPing, nullptr);

    ping->click();
    ASSERT_TRUE(frame().controller().state().m_bPinging);
    // The padding spaces belong to the label and are compared exactly.
    EXPECT_EQ(ping->text(), "       Cancel       ");
    EXPECT_TRUE(ping->isEnabled());
    EXPECT_EQ(menuPing->text(), "Cancel Ping");
    EXPECT_FALSE(lookup->isEnabled());
    EXPECT_FALSE(trace->isEnabled());
    for (int id : {CommandId::MenuLookup, CommandId::MenuTrace})
        EXPECT_FALSE(frame().commands().placements(id).value(0)->isEnabled()) << id;

    // The same button now cancels. With 5000 packets set, the run is ended by this click and not
    // by reaching its last packet.
    ping->click();
    ASSERT_TRUE(pingEnded());
    frame().RefreshBars();
    EXPECT_EQ(ping->text(), "         Ping         ");
    EXPECT_EQ(menuPing->text(), "&Ping");
    EXPECT_EQ(lookup->text(), "      Lookup      ");
    EXPECT_EQ(trace->text(), "       Trace       ");
    // Lookup and Trace come back as far as their commands exist.
    EXPECT_EQ(lookup->isEnabled(), frame().commands().hasHandler(CommandId::Lookup));
    EXPECT_EQ(trace->isEnabled(), frame().commands().hasHandler(CommandId::Trace));
    EXPECT_TRUE(resultsPane(frame()).plainText().contains("Ping canceled"));
    EXPECT_EQ(statusPanes(frame()).paneText(PaneId::Status), "Status: Ready");
}

TEST_F(PingCommandTest, EnterInTheHostBoxStartsAPingAndASecondEnterCancelsIt)
{
    SKIP_WITHOUT_ECHO();
    QLineEdit *edit = frame().FindHostCombo()->lineEdit();
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(frame().controller().state().m_bPinging);
    EXPECT_TRUE(resultsPane(frame()).plainText().contains("Starting ping to 127.0.0.1"));
    EXPECT_FALSE(frame().controller().state().m_bCancel);

    // Created after the first Enter, so it records only what the second one issues. It counts
    // commands of every kind, so a count of 1 also rules out an extra command beside Ping.
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(issued.count(), 1);
    // Checked before any waiting: the cancel request is visible as soon as the key has been
    // handled, while the end of the run is waited for separately.
    EXPECT_TRUE(frame().controller().state().m_bCancel);
    EXPECT_EQ(frame().controller().statusText(), "Canceling ping...");
    ASSERT_TRUE(pingEnded());
    const QString text = resultsPane(frame()).plainText();
    EXPECT_TRUE(text.contains("Canceling ping..."));
    EXPECT_TRUE(text.contains("Ping canceled"));
    // One run: the key went up twice, each release one Ping command.
    EXPECT_EQ(text.count("Starting ping to"), 1);
}

// Where the Enter key went down, and whether its key-up then issues Ping.
// The key-up reaches the host box in every case, as it does when a box or
// menu that took the key-down has closed: the key-up belongs to whoever
// took the key-down.
struct EnterCase {
    // Also becomes the last part of the generated test's name, so it must be unique and made of
    // letters and digits.
    const char *name;
    // Called inside the running test, after the host box is emptied. It brings the window into the
    // row's situation and returns the widget that gets the key-down; null means the situation was
    // not reached, and fails the row.
    std::function<QWidget *(CMainFrame &, QDialog &)> keyDownAt;
    bool pings;
};

QWidget *optionControl(CMainFrame &frame, int control)
{
    // Brings the pane in front of others tabbed with it, so that the control is on the visible tab
    // when the key arrives.
    frame.options().pingOptions()->raise();
    return frame.options().pingOptions()->findChild<QWidget *>(controlName(control));
}

const EnterCase EnterCases[] = {
    {"HostBox", [](CMainFrame &frame, QDialog &) -> QWidget * { return frame.FindHostCombo(); }, true},
    // Enter takes the completion the box offers, and pings it.
    {"HostBoxTakingItsCompletion",
     [](CMainFrame &frame, QDialog &) -> QWidget * {
         QComboBox *combo = frame.FindHostCombo();
         combo->addItem(QStringLiteral("127.0.0.1"));
         combo->setEditText(QString());
         frame.activateWindow();
         // Keyboard focus takes effect only in an active window, and the completion depends on the
         // edit having it.
         if (!QTest::qWaitForWindowActive(&frame))
             return nullptr;
         combo->setFocus();
         QTest::keyClicks(combo, QStringLiteral("127"));
         return combo->lineEdit()->selectedText() == QStringLiteral(".0.0.1") ? combo : nullptr;
     },
     true},
    {"NumberEdit", [](CMainFrame &frame, QDialog &) { return optionControl(frame, ControlId::Packets); }, true},
    {"ToolbarButton",
     [](CMainFrame &frame, QDialog &) -> QWidget * { return buttonFor(frame.toolBars().toolkit(), CommandId::Lookup); },
     true},
    {"Frame", [](CMainFrame &frame, QDialog &) -> QWidget * { return &frame; }, true},
    // A line break in a text pane.
    {"ResultsPane", [](CMainFrame &frame, QDialog &) -> QWidget * { return resultsPane(frame).textView(); }, false},
    {"PacketData", [](CMainFrame &frame, QDialog &) { return optionControl(frame, ControlId::PacketData); }, false},
    // The box's default button closes it.
    {"MessageBoxButton",
     [](CMainFrame &, QDialog &box) -> QWidget * {
         auto *ok = new QPushButton(QStringLiteral("OK"), &box);
         // A default push button clicks on the key-down, so accept has already closed the box when
         // the test sends the key-up.
         ok->setDefault(true);
         QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
         box.setModal(true);
         // Unlike exec, show returns at once, which lets the test go on to send the keys itself.
         box.show();
         return ok;
     },
     false},
    // Choosing a menu item.
    {"MenuItem",
     [](CMainFrame &frame, QDialog &) -> QWidget * {
         auto *view = frame.findChild<QMenu *>(QStringLiteral("menu_View"));
         const QList<QAction *> statusBar = frame.commands().placements(CommandId::ViewStatusBar);
         if (!view || statusBar.isEmpty())
             return nullptr;
         view->popup(frame.mapToGlobal(QPoint(20, 20)));
         // Return in a menu triggers the active item, so one must be set before the key-down.
         view->setActiveAction(statusBar.first());
         return view;
     },
     false},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the bytes of the struct.
void PrintTo(const EnterCase &row, std::ostream *out)
{
    *out << row.name;
}

class EnterKeyTest : public PingCommandTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKeyTest, KeyUpPingsOnlyWhenNothingTookTheKeyDown)
{
    // An empty host box: Ping only asks for a host.
    frame().FindHostCombo()->setEditText(QString());
    // A child of the frame, but on the stack: it is destroyed at the end of the test body, before
    // the fixture goes, and leaves the frame's list of children by itself.
    QDialog box(&frame());
    QWidget *target = GetParam().keyDownAt(frame(), box);
    ASSERT_NE(target, nullptr);

    // Starts after keyDownAt, so commands issued while the situation was set up are not counted.
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QTest::keyPress(target, Qt::Key_Return);
    QTest::keyRelease(frame().FindHostCombo(), Qt::Key_Return);
    int pings = 0;
    // The first signal argument is the command id. Other commands are let through, since a
    // key-down may issue its own, as the MenuItem row does with ViewStatusBar.
    for (const QList<QVariant> &command : issued)
        pings += command.at(0).toInt() == CommandId::Ping ? 1 : 0;
    EXPECT_EQ(pings, GetParam().pings ? 1 : 0);
    // The command ran: an empty box asks for a host.
    if (GetParam().pings && frame().hostBoxText().isEmpty()) {
        ASSERT_EQ(start->boxes->size(), 1);
        EXPECT_EQ(start->boxes->at(0).text, "Please enter a Host Name or IP Address first.");
    }
}

INSTANTIATE_TEST_SUITE_P(KeyDownPlaces, EnterKeyTest, ::testing::ValuesIn(EnterCases),
                         [](const ::testing::TestParamInfo<EnterCase> &testInfo) { return testInfo.param.name; });

TEST_F(PingCommandTest, MenuItemChosenWithEnterRunsOnlyItsCommand)
{
    auto *view = frame().findChild<QMenu *>(QStringLiteral("menu_View"));
    ASSERT_NE(view, nullptr);
    // isHidden tells whether the bar itself was hidden, whatever the state of its parent window.
    const bool statusBarShown = !frame().statusBar()->isHidden();
    view->popup(frame().mapToGlobal(QPoint(20, 20)));
    view->setActiveAction(frame().commands().placements(CommandId::ViewStatusBar).value(0));
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QTest::keyClick(view, Qt::Key_Return);
    // A second key-up, after the one keyClick sent to the menu. If it counted as Enter in the host
    // box, a Ping would follow and the count below would be 2.
    QTest::keyRelease(frame().FindHostCombo(), Qt::Key_Return);
    ASSERT_EQ(issued.count(), 1);
    EXPECT_EQ(issued.at(0).at(0).toInt(), CommandId::ViewStatusBar);
    EXPECT_NE(!frame().statusBar()->isHidden(), statusBarShown);
}

TEST_F(PingCommandTest, EnterOutsideTheFrameOrHeldDownIssuesNothing)
{
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QWidget stranger;
    stranger.show();
    QTest::keyClick(&stranger, Qt::Key_Return);
    // The last argument marks the event as auto-repeat, as for a key held down. It goes to the
    // host box's edit, where an ordinary Enter does ping, so only the repeat flag makes the
    // difference.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(frame().FindHostCombo()->lineEdit(), &repeat);
    EXPECT_EQ(issued.count(), 0);
}

TEST_F(PingCommandTest, EmptyHostBoxGivesTheWarningBox)
{
    frame().FindHostCombo()->setEditText(QString());
    frame().OnPing();
    ASSERT_EQ(start->boxes->size(), 1);
    EXPECT_EQ(start->boxes->at(0).caption, " Warning");
    EXPECT_EQ(start->boxes->at(0).text, "Please enter a Host Name or IP Address first.");
    EXPECT_EQ(start->boxes->at(0).kind, MessageKind::Error);
    // No run starts without a host, so this test needs neither an echo check nor a wait for the
    // worker.
    EXPECT_FALSE(frame().controller().state().m_bPinging);
}

} // namespace

// IPv6 through the real window: the "IP version" box of the options pane
// sets the option, and "::1" typed in the host box is pinged with Enter;
// its rows stay one line each in the Results pane.
TEST_F(PingCommandTest, Ipv6LoopbackPingedFromTheHostBox)
{
    SKIP_WITHOUT_ECHO();
    frame().options().pingOptions()->raise();
    auto *ipVersion =
        frame().options().pingOptions()->findChild<QComboBox *>(controlName(ControlId::IpVersion));
    ASSERT_NE(ipVersion, nullptr);
    EXPECT_EQ(ipVersion->currentText(), "Automatic");
    ipVersion->setCurrentIndex(ipVersion->findText("IPv6 only"));
    EXPECT_EQ(frame().controller().settings().m_nIpVersion, int(IpVersion::V6Only));

    // Replaces the fixture's 5000, so the run ends by itself and the rows can be counted exactly.
    frame().controller().settings().m_nPackets = 2;
    frame().FindHostCombo()->setEditText(QStringLiteral("::1"));
    QLineEdit *edit = frame().FindHostCombo()->lineEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(pingEnded());

    const QString text = resultsPane(frame()).plainText();
    EXPECT_TRUE(text.contains("Starting ping to ::1")) << text.toStdString();
    // One address cell per reply row (the pane's text has a tab between cells).
    int addressCells = 0;
    // Section 1 is the second cell of a row, and each match adds 1. The line "Starting ping to
    // ::1" has no tab, so its section 1 is empty and adds 0; two replies therefore give 2.
    for (const QString &line : text.split(QLatin1Char('\n')))
        addressCells += line.section(QLatin1Char('\t'), 1, 1).trimmed() == QLatin1String("::1");
    EXPECT_EQ(addressCells, 2) << text.toStdString();
    EXPECT_TRUE(text.contains("2 of 2 packets returned successfully")) << text.toStdString();
}
