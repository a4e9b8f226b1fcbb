#include "FrameRig.h"

#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/CStatusViewPane.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/ToolBars.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The button of `command` on `bar` as the user sees it.
QToolButton *buttonFor(CZtMFCToolBar *bar, int command)
{
    for (QAction *action : bar->actions())
        if (action->data().toInt() == command)
            return qobject_cast<QToolButton *>(bar->widgetForAction(action));
    return nullptr;
}

// A ping long enough that it is still running whenever the test looks: the
// worker cannot report a row until this thread processes events.
class PingCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearSettingsStore();
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
        frame().controller().settings().m_nPackets = 5000;
        frame().FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));
    }

    CMainFrame &frame() { return start->frame(); }
    bool pingEnded()
    {
        return waitUntil([this] { return !frame().controller().state().m_bPinging
                                         && !frame().controller().workerAlive(); },
                         30000);
    }

    std::unique_ptr<AppStart> start;
};

TEST_F(PingCommandTest, RunningPingTurnsPingIntoCancelAndDisablesLookupAndTrace)
{
    SKIP_WITHOUT_ECHO();
    ToolBars &bars = frame().toolBars();
    QToolButton *ping = buttonFor(bars.toolkit(), CommandId::Ping);
    QToolButton *lookup = buttonFor(bars.toolkit(), CommandId::Lookup);
    QToolButton *trace = buttonFor(bars.toolkit(), CommandId::Trace);
    ASSERT_TRUE(ping && lookup && trace);
    const QAction *menuPing = frame().commands().placements(CommandId::MenuPing).value(0);
    ASSERT_NE(menuPing, nullptr);

    ping->click();
    ASSERT_TRUE(frame().controller().state().m_bPinging);
    EXPECT_EQ(ping->text(), "       Cancel       ");
    EXPECT_TRUE(ping->isEnabled());
    EXPECT_EQ(menuPing->text(), "Cancel Ping");
    EXPECT_FALSE(lookup->isEnabled());
    EXPECT_FALSE(trace->isEnabled());
    for (int id : {CommandId::MenuLookup, CommandId::MenuTrace})
        EXPECT_FALSE(frame().commands().placements(id).value(0)->isEnabled()) << id;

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
    EXPECT_TRUE(frame().resultsPane().plainText().contains("Ping canceled"));
    EXPECT_EQ(frame().statusPanes().paneText(PaneId::Status), "Status: Ready");
}

TEST_F(PingCommandTest, EnterInTheHostBoxStartsAPingAndASecondEnterCancelsIt)
{
    SKIP_WITHOUT_ECHO();
    QLineEdit *edit = frame().FindHostCombo()->lineEdit();
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(frame().controller().state().m_bPinging);
    EXPECT_TRUE(frame().resultsPane().plainText().contains("Starting ping to 127.0.0.1"));
    EXPECT_FALSE(frame().controller().state().m_bCancel);

    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(issued.count(), 1);
    EXPECT_TRUE(frame().controller().state().m_bCancel);
    EXPECT_EQ(frame().controller().statusText(), "Canceling ping...");
    ASSERT_TRUE(pingEnded());
    const QString text = frame().resultsPane().plainText();
    EXPECT_TRUE(text.contains("Canceling ping..."));
    EXPECT_TRUE(text.contains("Ping canceled"));
    // One run: the key went up twice, each release one Ping command.
    EXPECT_EQ(text.count("Starting ping to"), 1);
}

TEST_F(PingCommandTest, EnterInAModalDialogOfTheFrameIssuesPing)
{
    frame().FindHostCombo()->setEditText(QString());
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QDialog dialog(&frame());
    dialog.setModal(true);
    dialog.show();
    // The dialog takes the key press; the release reaches the frame's filter.
    QTest::keyRelease(&dialog, Qt::Key_Return);
    ASSERT_EQ(issued.count(), 1);
    EXPECT_EQ(issued.at(0).at(0).toInt(), CommandId::Ping);
    // The Ping command ran: with an empty host box it asks for a host.
    ASSERT_EQ(start->boxes->size(), 1);
    EXPECT_EQ(start->boxes->at(0).text, "Please enter a Host Name or IP Address first.");
}

TEST_F(PingCommandTest, EnterOutsideTheFrameOrHeldDownIssuesNothing)
{
    QSignalSpy issued(&frame().commands(), &CommandTable::commandIssued);
    QWidget stranger;
    stranger.show();
    QTest::keyClick(&stranger, Qt::Key_Return);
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
    EXPECT_FALSE(frame().controller().state().m_bPinging);
}

} // namespace
