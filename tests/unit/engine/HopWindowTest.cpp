// The fast trace's bookkeeping, step by step on a clock of the test's own:
// the window, the order of the verdicts, the silence rule and the end of
// the path.

#include "tests/unit/engine/HopWindowAnswers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace hopwindowtest;
using platform::EchoOutcome;
using platform::EchoResult;

namespace {

// A window whose hops 1..count went out at T0 with a 5 s time-out; probe
// sequences are the hop numbers.
struct Sent {
    explicit Sent(quint32 count, quint32 limit = 30)
    {
        for (quint32 hop = 1; hop <= count; ++hop) {
            EXPECT_EQ(window.nextToSend(limit), hop);
            window.sent(hop, {Destination, quint16(hop), T0}, 5s);
        }
    }
    void answered(quint32 hop, const EchoResult &result) { window.answered({quint16(hop), result}); }
    // The hops taken, "hop:status" (TimedOut for silence).
    std::vector<std::string> take(quint32 limit = 30)
    {
        std::vector<std::string> taken;
        while (const auto verdict = window.takeNext(limit)) {
            const auto &result = verdict->result;
            taken.push_back(std::to_string(verdict->hop) + ":"
                            + (result.answered() ? std::to_string(result.status) : "silent"));
        }
        return taken;
    }
    HopWindow window{Destination};
};

} // namespace

TEST(HopWindowTest, SixteenInFlightThenOneMoreForEachVerdict)
{
    Sent sent(HopWindow::MaxInFlight);
    EXPECT_FALSE(sent.window.nextToSend(30));
    sent.answered(5, transit(1ms));
    EXPECT_EQ(sent.window.nextToSend(30), 17u);
    EXPECT_TRUE(sent.take().empty()) << "hop 1 comes first";
}

TEST(HopWindowTest, NeverBeyondTheHopLimit)
{
    Sent sent(3, 3);
    EXPECT_FALSE(sent.window.nextToSend(3));
    for (quint32 hop = 1; hop <= 3; ++hop)
        sent.answered(hop, transit(1ms));
    EXPECT_EQ(sent.take(3).size(), 3u);
    EXPECT_TRUE(sent.window.done(3));
}

// Hop 1 stays silent; hop 2 answers with the given round trip. Hop 1 is
// given up NearFactor times that round trip after its send, but never
// before SilenceFloor, and never later than its time-out.
struct SilenceCase {
    const char *name;
    Clock::duration laterRoundTrip;
    Clock::duration givenUpAfter;
};

class SilenceRuleTest : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilenceRuleTest, SilentHopGivenUpOnTime)
{
    Sent sent(2);
    sent.answered(2, transit(GetParam().laterRoundTrip));
    const Clock::time_point verdictAt = T0 + GetParam().givenUpAfter;
    EXPECT_EQ(sent.window.nextDeadline(), verdictAt);

    sent.window.expire(verdictAt - 1us);
    EXPECT_TRUE(sent.take().empty());
    sent.window.expire(verdictAt);
    EXPECT_EQ(sent.take(), (std::vector<std::string>{"1:silent", "2:11013"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, SilenceRuleTest,
    ::testing::Values(SilenceCase{"ShortRoundTripWaitsTheFloor", 100us, HopWindow::SilenceFloor},
                      SilenceCase{"TenTimesTheLaterRoundTrip", 20ms, 200ms},
                      SilenceCase{"NeverBeyondTheTimeOut", 2s, 5s}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(HopWindowTest, WithoutALaterAnswerOnlyTheTimeOutCounts)
{
    Sent sent(2);
    EXPECT_EQ(sent.window.nextDeadline(), T0 + 5s);
    sent.window.expire(T0 + 4s);
    EXPECT_TRUE(sent.take().empty());
    sent.answered(1, transit(4s)); // late, but before its time-out
    sent.window.expire(T0 + 5s);
    EXPECT_EQ(sent.take(), (std::vector<std::string>{"1:11013", "2:silent"}));
}

// Hops 1..16 went out together; hops 1 and 2 answer with the given round
// trip, and their places go to hops 17 and 18 at once; the hops beyond 2
// stay silent. They give their places up NearFactor times that round trip
// after their send, but never before SilenceFloor, and hop 19 may go out;
// at their time-out at the latest, which ends them.
struct SilentBeyondCase {
    const char *name;
    Clock::duration roundTrip;
    Clock::duration placesGivenUpAfter;
};

class SilentBeyondTest : public ::testing::TestWithParam<SilentBeyondCase> {};

TEST_P(SilentBeyondTest, PlacesGivenUpOnTime)
{
    Sent sent(HopWindow::MaxInFlight);
    sent.answered(1, transit(GetParam().roundTrip));
    sent.answered(2, transit(GetParam().roundTrip));
    for (quint32 hop = 17; hop <= 18; ++hop) {
        EXPECT_EQ(sent.window.nextToSend(30), hop);
        sent.window.sent(hop, {Destination, quint16(hop), T0}, 5s);
    }
    const Clock::time_point givenUpAt = T0 + GetParam().placesGivenUpAfter;
    EXPECT_EQ(sent.window.nextDeadline(), givenUpAt);

    sent.window.expire(givenUpAt - 1us);
    EXPECT_FALSE(sent.window.nextToSend(30));
    sent.window.expire(givenUpAt);
    EXPECT_EQ(sent.window.nextToSend(30), 19u);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, SilentBeyondTest,
    ::testing::Values(SilentBeyondCase{"ShortRoundTripWaitsTheFloor", 100us, HopWindow::SilenceFloor},
                      SilentBeyondCase{"TenTimesTheFarthestRoundTrip", 20ms, 200ms},
                      SilentBeyondCase{"NeverBeyondTheTimeOut", 2s, 5s}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(HopWindowTest, AHopThatGaveItsPlaceUpIsStillAwaitedAndWrittenInTurn)
{
    Sent sent(HopWindow::MaxInFlight);
    sent.answered(1, transit(1ms));
    sent.answered(2, transit(1ms));
    sent.window.expire(T0 + HopWindow::SilenceFloor);
    for (quint32 hop = 17; hop <= 20; ++hop) {
        EXPECT_EQ(sent.window.nextToSend(20), hop);
        sent.window.sent(hop, {Destination, quint16(hop), T0 + HopWindow::SilenceFloor}, 5s);
    }
    EXPECT_EQ(sent.window.waiting().size(), 18u) << "hops 3..20";
    sent.answered(3, transit(1s)); // a slow router, past the others' time

    sent.window.expire(T0 + 5s);
    std::vector<std::string> expected{"1:11013", "2:11013", "3:11013"};
    for (quint32 hop = 4; hop <= 16; ++hop)
        expected.push_back(std::to_string(hop) + ":silent");
    EXPECT_EQ(sent.take(20), expected) << "hops 17..20 time out later";
}

TEST(HopWindowTest, NoPlaceGivenUpBeforeAFirstAnswer)
{
    Sent sent(HopWindow::MaxInFlight);
    EXPECT_EQ(sent.window.nextDeadline(), T0 + 5s);
    sent.window.expire(T0 + 4s);
    EXPECT_FALSE(sent.window.nextToSend(30));
}

// An end of the path at hop 3: nothing beyond it is sent, awaited or
// written, and an answer from beyond it changes nothing.
struct EndCase {
    const char *name;
    EchoResult end;
};

class PathEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(PathEndTest, NothingBeyondTheEnd)
{
    Sent sent(6);
    sent.answered(5, answer(Destination, IpStatus::Success, 1ms));
    sent.answered(3, GetParam().end);
    sent.answered(4, answer(Destination, IpStatus::Success, 1ms));
    EXPECT_FALSE(sent.window.nextToSend(30));
    EXPECT_EQ(sent.window.waiting().size(), 2u) << "hops 1 and 2";
    sent.answered(1, transit(1ms));
    sent.answered(2, transit(1ms));
    const auto taken = sent.take();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[2], "3:" + std::to_string(GetParam().end.status));
    EXPECT_TRUE(sent.window.done(30));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PathEndTest,
    ::testing::Values(EndCase{"EchoReply", answer(Destination, IpStatus::Success, 1ms)},
                      EndCase{"NetUnreachable", answer(Router, IpStatus::DestNetUnreachable, 1ms)},
                      EndCase{"HostUnreachable", answer(Router, IpStatus::DestHostUnreachable, 1ms)},
                      EndCase{"PortUnreachable", answer(Destination, IpStatus::DestPortUnreachable, 1ms)}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(HopWindowTest, AnEchoReplyFromAnotherHostDoesNotEndThePath)
{
    Sent sent(2);
    sent.answered(1, answer(Router, IpStatus::Success, 1ms));
    EXPECT_EQ(sent.window.nextToSend(30), 3u);
}
