/*
 * Plays hand-made probe events into a ReportRecorder and checks the report it builds from them. A
 * run opens with a target event, which ties the steady clock of the events to the system clock;
 * its echoes or hops follow, then an ending. A new target with another run id starts a new report,
 * while further endings of the same run belong to the old one. A lookup has no target event: its
 * host is announced beforehand and its answer is the whole run. The helpers below build the events
 * with times relative to one fixed start.
 */
#include "output/report/ReportRecorder.h"

#include "platform/IpStatus.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The two addresses differ so that the tests can tell the destination's replies from a router's.
const platform::IpAddress Destination = *platform::IpAddress::parse(QStringLiteral("198.18.3.2"));
const platform::IpAddress Router = *platform::IpAddress::parse(QStringLiteral("198.18.1.1"));

// The steady clock of the events: the run starts at 5 s; the system clock
// was then 2026-12-31 06:04:05 UTC.
constexpr qint64 StartUs = 5'000'000;
// This is in milliseconds while the events count microseconds. An event's system time is this
// value times 1000 plus its distance from StartUs: one done at 5,001,234 us lies 1234 us after the
// start.
constexpr qint64 StartClockMs = 1798697045000;

RunTag runTag(quint64 runId, RunKind kind, quint32 round = 0)
{
    return RunTag{runId, kind, round, Destination, QStringLiteral("far.example")};
}

// Carries both clocks for the same instant, which is what lets the recorder turn later steady
// times into dates.
TargetEvent target(quint64 runId, RunKind kind)
{
    TargetEvent event;
    event.runId = runId;
    event.kind = kind;
    event.host = QStringLiteral("far.example");
    event.address = Destination.toString();
    event.atUs = StartUs;
    event.clockMs = StartClockMs;
    return event;
}

// The round trip and status are the caller's. The TTL is fixed at 61, so a test can look for that
// number in the probe.
platform::EchoResult answer(const platform::IpAddress &from, quint32 status, std::chrono::microseconds roundTrip)
{
    platform::EchoResult result;
    result.outcome = platform::EchoOutcome::Answered;
    result.status = status;
    result.address = from;
    result.ttl = 61;
    result.roundTrip = roundTrip;
    return result;
}

// The last argument counts from the start of the run, not from the sending of this echo.
EchoEvent echo(quint64 runId, quint64 sequence, platform::EchoResult result, qint64 doneAfterUs)
{
    EchoEvent event = makeRunEvent<EchoEvent>(runTag(runId, RunKind::Ping), {});
    event.sequence = sequence;
    event.doneAtUs = StartUs + doneAfterUs;
    event.result = std::move(result);
    return event;
}

// The run id is fixed at 7, so the target and the endings of a trace must use 7 as well. Times
// grow by a second per round and a millisecond per hop: round 2, hop 1 is done at 5,000,000 +
// 2,000,000 + 1,000 = 7,001,000 us.
HopEvent hop(quint32 round, quint32 number, platform::EchoResult result)
{
    HopEvent event = makeRunEvent<HopEvent>(runTag(7, RunKind::Trace, round), {});
    event.hop = number;
    event.doneAtUs = StartUs + round * 1000000 + number * 1000;
    event.result = std::move(result);
    return event;
}

// The count of received replies is kept in step with the flag, so that an ending does not
// contradict itself.
RunEndEvent ending(quint64 runId, RunKind kind, bool reached, RunEndEvent::Ending how = RunEndEvent::Ending::Completed)
{
    RunEndEvent event = makeRunEvent<RunEndEvent>(runTag(runId, kind), {});
    event.ending = how;
    event.reached = reached;
    event.counts.received = reached ? 1 : 0;
    return event;
}

// Uses a fresh recorder for each list and hands the events over in the order given, so a list must
// start with its target.
RunReport recorded(const QList<ProbeEvent> &events)
{
    ReportRecorder recorder;
    for (const ProbeEvent &event : events)
        recorder.record(event);
    return recorder.report();
}

TEST(ReportRecorderTest, APingsEchoesBecomeProbesOnTheSystemClock)
{
    const RunReport report = recorded({target(3, RunKind::Ping),
                                       echo(3, 1, answer(Destination, IpStatus::Success, 1234us), 1234),
                                       echo(3, 2, platform::EchoResult::withOutcome(platform::EchoOutcome::TimedOut), 2000000),
                                       ending(3, RunKind::Ping, true)});
    EXPECT_EQ(report.kind, RunReport::Kind::Ping);
    EXPECT_EQ(report.host, QStringLiteral("far.example"));
    EXPECT_EQ(report.address, QStringLiteral("198.18.3.2"));
    EXPECT_EQ(report.outcome, RunReport::Outcome::Reached);
    EXPECT_EQ(report.start.microsecondsSinceEpoch(), StartClockMs * 1000);
    ASSERT_EQ(report.probes.size(), 2);
    const RunReport::Probe &reply = report.probes[0];
    // The echo was done 1234 us after the start, so its time keeps microseconds although the start
    // was given in milliseconds.
    EXPECT_EQ(reply.time.microsecondsSinceEpoch(), StartClockMs * 1000 + 1234);
    EXPECT_EQ(reply.number, 1u);
    EXPECT_EQ(reply.roundTripUs, 1234);
    EXPECT_EQ(reply.ttl, 61);
    EXPECT_EQ(reply.address, QStringLiteral("198.18.3.2"));
    EXPECT_EQ(reply.statusText, QStringLiteral("SUCCESS"));
    const RunReport::Probe &lost = report.probes[1];
    // A timeout has no answer to take a status from, yet the probe still gets a status and a text
    // for it. The round trip and the TTL stay empty instead of 0, which would read as a measured
    // value.
    EXPECT_EQ(lost.status, IpStatus::TimedOut);
    EXPECT_TRUE(lost.address.isEmpty());
    EXPECT_FALSE(lost.roundTripUs);
    EXPECT_FALSE(lost.ttl);
    EXPECT_FALSE(lost.statusText.isEmpty());
}

// Received counts the destination's echo replies only, as the window's
// statistics do: a router's unreachable answer is a loss with its round trip.
TEST(ReportRecorderTest, PingStatisticsCountTheDestinationsRepliesOnly)
{
    // The two replies of 1000 and 3000 us give an average of 2000 and, from their one difference,
    // a jitter of 2000. The router's 500 us must stay out of the figures: counted, it would become
    // both the best and the last value.
    const RunReport report = recorded({target(3, RunKind::Ping),
                                       echo(3, 1, answer(Destination, IpStatus::Success, 1000us), 1000),
                                       echo(3, 2, answer(Destination, IpStatus::Success, 3000us), 4000),
                                       echo(3, 3, answer(Router, IpStatus::DestHostUnreachable, 500us), 5000),
                                       ending(3, RunKind::Ping, true)});
    ASSERT_TRUE(report.ping);
    const RunReport::Figures &figures = report.ping->figures;
    EXPECT_EQ(figures.sent, 3u);
    EXPECT_EQ(figures.received, 2u);
    EXPECT_EQ(figures.bestUs, 1000);
    EXPECT_EQ(figures.worstUs, 3000);
    EXPECT_EQ(figures.lastUs, 3000);
    EXPECT_DOUBLE_EQ(*figures.averageUs, 2000.0);
    EXPECT_DOUBLE_EQ(*report.ping->jitterUs, 2000.0);
    // The round trip left out of the figures is still kept with the probe itself.
    EXPECT_EQ(report.probes[2].roundTripUs, 500);
    EXPECT_TRUE(report.hops.isEmpty());
}

TEST(ReportRecorderTest, HowTheRunEndedIsItsOutcome)
{
    struct Case {
        const char *what;
        RunKind kind;
        bool reached;
        RunEndEvent::Ending how;
        RunReport::Outcome outcome;
    };
    // No echo is recorded in these runs, so the outcome has to come from the ending alone. A run
    // that was stopped short counts as not reached; the missing handle is what makes it not
    // permitted.
    const Case cases[] = {
        {"a ping answered", RunKind::Ping, true, RunEndEvent::Ending::Completed, RunReport::Outcome::Reached},
        {"a ping unanswered", RunKind::Ping, false, RunEndEvent::Ending::Completed, RunReport::Outcome::NotReached},
        {"a trace to its destination", RunKind::Trace, true, RunEndEvent::Ending::Completed, RunReport::Outcome::Reached},
        {"a trace stopped short", RunKind::Trace, false, RunEndEvent::Ending::Stopped, RunReport::Outcome::NotReached},
        {"no echo handle", RunKind::Ping, false, RunEndEvent::Ending::NoHandle, RunReport::Outcome::NotPermitted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recorded({target(1, c.kind), ending(1, c.kind, c.reached, c.how)}).outcome, c.outcome) << c.what;
}

// A continuous ping's cycles and a repeated trace's rounds are one run; the
// next command's run starts a report of its own.
TEST(ReportRecorderTest, ARunsCyclesMakeOneReportAndTheNextRunAnother)
{
    ReportRecorder recorder;
    recorder.record(target(3, RunKind::ContinuousPing));
    for (quint64 cycle = 0; cycle < 3; ++cycle) {
        recorder.record(echo(3, cycle + 1, answer(Destination, IpStatus::Success, 900us), cycle * 2000000));
        // The first cycle reaches the host and the later two do not. The outcome must stay
        // Reached, so a later ending may not overwrite an earlier success.
        RunEndEvent end = ending(3, RunKind::ContinuousPing, cycle == 0);
        recorder.record(end);
    }
    // Reading the report does not end the recording: the same recorder goes on with the next run
    // below.
    RunReport report = recorder.report();
    EXPECT_EQ(report.probes.size(), 3);
    EXPECT_EQ(report.ping->figures.sent, 3u);
    EXPECT_EQ(report.outcome, RunReport::Outcome::Reached) << "a cycle reached the host";

    // The new run id must clear the probes, the figures and the outcome. Run 4 has no ending yet,
    // and until one says otherwise its outcome is NotReached.
    recorder.record(target(4, RunKind::Ping));
    recorder.record(echo(4, 1, platform::EchoResult::withOutcome(platform::EchoOutcome::TimedOut), 1000));
    report = recorder.report();
    EXPECT_EQ(report.probes.size(), 1);
    EXPECT_EQ(report.ping->figures.received, 0u);
    EXPECT_EQ(report.outcome, RunReport::Outcome::NotReached);
}

// Two rounds of a trace over a router and the destination: its probes carry
// their round and hop; its hops the statistics of the HopTable, and the MTU
// a router named.
TEST(ReportRecorderTest, ATracesRoundsBecomeProbesAndHopStatistics)
{
    // The first round's answer names an MTU and the second round's does not, while the name comes
    // with the second round alone. The hop's statistics must end up with both.
    platform::EchoResult tooBig = answer(Router, IpStatus::TtlExpiredTransit, 400us);
    tooBig.mtu = 1400;
    HopEvent named = hop(2, 1, answer(Router, IpStatus::TtlExpiredTransit, 600us));
    named.named = true;
    named.name = QStringLiteral("r1.example");
    // The events are two rounds of two hops, each followed by its ending, so probes[2] is the
    // second round's first hop. The second ending reports a failure, which must not undo the first
    // round's success.
    const RunReport report = recorded({target(7, RunKind::Trace), hop(1, 1, tooBig),
                                       hop(1, 2, answer(Destination, IpStatus::Success, 800us)),
                                       ending(7, RunKind::Trace, true), named,
                                       hop(2, 2, platform::EchoResult::withOutcome(platform::EchoOutcome::TimedOut)),
                                       ending(7, RunKind::Trace, false)});
    EXPECT_EQ(report.kind, RunReport::Kind::Trace);
    EXPECT_EQ(report.outcome, RunReport::Outcome::Reached);
    ASSERT_EQ(report.probes.size(), 4);
    EXPECT_EQ(report.probes[2].kind, RunReport::ProbeKind::Hop);
    EXPECT_EQ(report.probes[2].round, 2u);
    EXPECT_EQ(report.probes[2].number, 1u);
    EXPECT_EQ(report.probes[2].name, QStringLiteral("r1.example"));
    EXPECT_FALSE(report.ping);
    ASSERT_EQ(report.hops.size(), 2);
    const RunReport::HopStatistics &first = report.hops[0];
    // The router answered in both rounds but is listed once.
    EXPECT_EQ(first.addresses, QStringList{QStringLiteral("198.18.1.1")});
    EXPECT_EQ(first.names, QStringList{QStringLiteral("r1.example")});
    // Unlike in a ping's figures, a router's answer counts as received here, because at its hop
    // the router is the one expected to answer. The best of 400 and 600 us is 400.
    EXPECT_EQ(first.figures.received, 2u);
    EXPECT_EQ(first.figures.bestUs, 400);
    EXPECT_EQ(first.mtu, 1400);
    const RunReport::HopStatistics &last = report.hops[1];
    EXPECT_EQ(last.figures.sent, 2u);
    // The destination answered in round 1 and timed out in round 2: one of two probes lost is 50
    // percent.
    EXPECT_DOUBLE_EQ(last.figures.lossPercent, 50.0);
    EXPECT_FALSE(last.mtu);
}

// A continuous ping of days keeps its last probes one by one; its
// statistics count every probe.
TEST(ReportRecorderTest, ALongRunKeepsItsLastProbesAndCountsThemAll)
{
    ReportRecorder recorder;
    recorder.record(target(3, RunKind::ContinuousPing));
    // Two more than are kept, so exactly the probes 1 and 2 must drop out: the list then runs from
    // 3 to MaxProbes + 2, while the sent figure still includes the dropped ones.
    const quint64 echoes = quint64(ReportRecorder::MaxProbes) + 2;
    for (quint64 sequence = 1; sequence <= echoes; ++sequence)
        recorder.record(echo(3, sequence, answer(Destination, IpStatus::Success, 700us), qint64(sequence) * 1000));
    const RunReport report = recorder.report();
    EXPECT_EQ(report.probes.size(), ReportRecorder::MaxProbes);
    EXPECT_EQ(report.probes.first().number, 3u);
    EXPECT_EQ(report.probes.last().number, quint32(echoes));
    EXPECT_EQ(report.ping->figures.sent, echoes);
}

TEST(ReportRecorderTest, ALookupsAnswerIsItsReport)
{
    ReportRecorder recorder;
    recorder.setOptions({{QStringLiteral("ip"), QStringLiteral("4")}});
    // The host has to be given before the answer arrives, as no target event supplies it.
    recorder.expectLookup(QStringLiteral("far.example"));
    LookupAnswerEvent answer;
    answer.entry.officialName = "far.example";
    answer.entry.aliases = {"www.far.example"};
    answer.entry.addresses = {Destination};
    recorder.record(answer);
    const RunReport report = recorder.report();
    EXPECT_EQ(report.kind, RunReport::Kind::Lookup);
    EXPECT_EQ(report.host, QStringLiteral("far.example"));
    EXPECT_EQ(report.outcome, RunReport::Outcome::Reached);
    ASSERT_TRUE(report.lookup);
    EXPECT_EQ(report.lookup->addresses, QStringList{QStringLiteral("198.18.3.2")});
    EXPECT_EQ(report.lookup->aliases, QStringList{QStringLiteral("www.far.example")});
    ASSERT_EQ(report.options.size(), 1);
    // With no target event there is no clock reading to take over, yet the report must still have
    // a start time.
    EXPECT_TRUE(report.start.isValid());
}

TEST(ReportRecorderTest, NoEchoHandleIsNoPermission)
{
    ReportRecorder recorder;
    recorder.record(target(2, RunKind::Ping));
    // No ending follows, so this event alone must set the outcome; otherwise the run would pass
    // for a host that did not answer.
    recorder.record(EchoHandleFailedEvent{runTag(2, RunKind::Ping), QStringLiteral("no socket\nfix it")});
    EXPECT_EQ(recorder.report().outcome, RunReport::Outcome::NotPermitted);
}

} // namespace
