#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/FakeNameService.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"

#include <gtest/gtest.h>

// The host text checks of a command, up to the point where a worker or a
// name resolution would start. Nothing here sends a packet.
class StartOperationTest : public ::testing::Test {
protected:
    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &ResultLines::fixedNow};
    ResultEventWriter events{writer};
    platform::EchoService echo;
    ProbeController controller{frame, events, echo};
    // Names never reach a real name server here; the answers are never
    // delivered (no event loop runs) and die with the controller.
    std::shared_ptr<FakeNameService> names = FakeNameService::create();

    void SetUp() override { controller.hostResolver().setBackend(names->backend()); }

    void ping(const QString &host)
    {
        frame.host = host;
        controller.OnPing();
    }
    bool anyFlag()
    {
        return controller.state().anyOperation();
    }
};

TEST_F(StartOperationTest, EmptyTextWithoutBalloonTipsShowsWarningBox)
{
    ping("");
    // ASSERT ends the test here on a wrong count, so the indexing below cannot run past the list.
    ASSERT_EQ(frame.messages.size(), 1);
    EXPECT_EQ(frame.messages[0].caption, " Warning");
    EXPECT_EQ(frame.messages[0].text, "Please enter a Host Name or IP Address first.");
    EXPECT_EQ(frame.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(sinks.entries.isEmpty());
    EXPECT_TRUE(frame.history.isEmpty());
    EXPECT_FALSE(anyFlag());
}

TEST_F(StartOperationTest, EmptyTextWithBalloonTipsShowsBalloon)
{
    frame.balloonTipsEnabled = true;
    ping("");
    ASSERT_EQ(frame.balloons.size(), 1);
    EXPECT_EQ(frame.balloons[0].caption, "Input Error");
    EXPECT_TRUE(frame.messages.isEmpty());
    EXPECT_FALSE(anyFlag());
}

TEST_F(StartOperationTest, BalloonThatCannotShowFallsBackToInputErrorBox)
{
    frame.balloonTipsEnabled = true;
    frame.balloonCanShow = false;
    ping("");
    ASSERT_EQ(frame.messages.size(), 1);
    // The fallback box keeps the balloon's caption, not the " Warning" used when balloon tips are
    // off.
    EXPECT_EQ(frame.messages[0].caption, "Input Error");
    EXPECT_EQ(frame.messages[0].text, "Please enter a Host Name or IP Address first.");
}

TEST_F(StartOperationTest, HundredCharactersAreTooLong)
{
    // The shortest rejected length; the next test shows that 99 passes.
    ping(QString(100, QLatin1Char('a')));
    ASSERT_EQ(frame.messages.size(), 1);
    EXPECT_EQ(frame.messages[0].caption, "Input Error");
    EXPECT_EQ(frame.messages[0].text, "The DNS name or IP address is too long.");
    EXPECT_TRUE(frame.history.isEmpty());
    EXPECT_FALSE(anyFlag());
}

TEST_F(StartOperationTest, LengthIsCheckedAfterNormalizing)
{
    // 99 characters once the blanks and "http://" are gone.
    ping("  http://" + QString(99, QLatin1Char('a')) + "  ");
    // The raw text has 2 + 7 + 99 + 2 = 110 characters, so a check before normalizing would have
    // rejected it.
    EXPECT_TRUE(frame.messages.isEmpty());
    ASSERT_EQ(frame.history.size(), 1);
    EXPECT_EQ(frame.history[0], QString(99, QLatin1Char('a')));
}

TEST_F(StartOperationTest, NameIsLookedUpWithEscapedHostAndFocusReturns)
{
    ping("  http://bad{name}\\x  ");
    EXPECT_EQ(frame.history, QStringList{"bad{name}\\x"});
    ASSERT_GE(sinks.entries.size(), 1);
    // Only the RTF fragment is escaped: bad{name}\x becomes bad\{name\}\\x, while the history and
    // the host text keep the plain form.
    EXPECT_EQ(sinks.entries[0].fragment,
              "\\par {Looking up IP Address for 'bad\\{name\\}\\\\x'....}\\par}");
    EXPECT_EQ(sinks.entries[0].style, 0);
    EXPECT_EQ(controller.hostText(), "bad{name}\\x");
    EXPECT_EQ(frame.focusReturns, 1);
}

TEST_F(StartOperationTest, BlanksOnlyPassTheEmptinessTestAndAreLookedUpAsAName)
{
    ping("   ");
    EXPECT_TRUE(frame.messages.isEmpty());
    // Three blanks are not empty as typed, but normalizing leaves nothing, and that empty name is
    // still recorded and looked up.
    EXPECT_EQ(frame.history, QStringList{""});
    ASSERT_GE(sinks.entries.size(), 1);
    EXPECT_EQ(sinks.entries[0].fragment, "\\par {Looking up IP Address for ''....}\\par}");
}

TEST_F(StartOperationTest, AllOnesAddressIsTreatedAsAName)
{
    // These bits equal INADDR_NONE, the value inet_addr also returns for text it cannot parse.
    ping("255.255.255.255");
    ASSERT_GE(sinks.entries.size(), 1);
    EXPECT_EQ(sinks.entries[0].fragment,
              "\\par {Looking up IP Address for '255.255.255.255'....}\\par}");
    EXPECT_FALSE(controller.state().m_destination.has_value());
}

TEST_F(StartOperationTest, NameIsHandedToTheResolverAndThePingWaitsForItsAnswer)
{
    ping("example.test");
    EXPECT_EQ(sinks.entries.size(), 1);
    // The ping already counts as running during the lookup, though no worker exists yet.
    EXPECT_TRUE(controller.state().m_bPinging);
    EXPECT_NE(controller.state().m_hAsyncLookup.load(), 0u);
    EXPECT_EQ(controller.statusText(), "Looking up IP Address for 'example.test'....");
    EXPECT_FALSE(controller.workerAlive());
}
