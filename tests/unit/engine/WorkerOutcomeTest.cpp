// Ping and trace runs through the controller over a scripted echo back-end:
// what each kind of answer writes and how it is counted, and the stop paths
// whose timing used to leave gaps (each step is held where the gap was).
// No packet leaves the machine; no root needed.

#include "engine/HopWindow.h"
#include "engine/ProbeController.h"
#include "output/LookupReport.h"
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeEchoBackend.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/FakeNameService.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

using platform::EchoResult;
using namespace ResultLines;

namespace {

quint32 address(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

const char *const Destination = "198.18.4.2";
const char *const Router = "198.18.1.1";

const QString DontFragmentHint =
    QStringLiteral("ERROR - PACKET MAY NEED TO FRAGMENT - UNCHECK THE \"DON'T FRAGMENT\" OPTION");

// The status text in a red ping or trace failure row.
QString failureText(const QString &fragment)
{
    static const QRegularExpression row(QStringLiteral(R"(\\cell  \{?([^}\\]*)\}? \\cell \\row)"));
    return row.match(fragment).captured(1);
}

bool isReplyRow(const QString &fragment)
{
    return fragment.contains(QStringLiteral("\\pard\\intbl  1 \\cell \\pard\\intbl 198.18.4.2  \\cell"));
}

} // namespace

class WorkerOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller.hostResolver().setBackend(names->backend());
        controller.settings().m_nPackets = 1;
        controller.settings().m_nTimeout = 99;
        frame.host = QString::fromLatin1(Destination);
    }
    void TearDown() override { controller.closeRunningOperations(); }

    bool idle() { return !controller.state().anyOperation() && !controller.workerAlive(); }
    bool waitIdle(int limitMs = 10000)
    {
        return waitUntil([this] { return idle(); }, limitMs);
    }
    // Runs one ping to its end.
    void ping()
    {
        controller.OnPing();
        ASSERT_TRUE(waitIdle());
    }
    void trace()
    {
        controller.OnTrace();
        ASSERT_TRUE(waitIdle());
    }
    bool contains(const QString &fragment) const { return sinks.fragments().contains(fragment); }
    int count(const QString &fragment) const { return int(sinks.fragments().count(fragment)); }
    QStringList failureTexts() const
    {
        QStringList texts;
        for (const QString &fragment : sinks.fragments())
            if (const QString text = failureText(fragment); !text.isEmpty())
                texts.append(text);
        return texts;
    }

    FakeFrame frame;
    RecordingSinks sinks;
    ResultWriter writer{sinks, &sinks, &fixedNow};
    ResultEventWriter events{writer};
    std::shared_ptr<FakeEchoBackend> backend = FakeEchoBackend::create();
    platform::EchoService echo{backend};
    ProbeController controller{frame, events, echo};
    std::shared_ptr<FakeNameService> names = FakeNameService::create();
};

// --- One request, each kind of answer ---

struct PingOutcomeCase {
    const char *name;
    EchoResult result;
    bool dontFragment;
    bool received;
    QString failure;     // the red row's text; empty: none
    bool routerLine;     // "ERROR - HOST ... RESPONDED"
};

void PrintTo(const PingOutcomeCase &row, std::ostream *os)
{
    *os << row.name;
}

class PingOutcomeTest : public WorkerOutcomeTest, public ::testing::WithParamInterface<PingOutcomeCase> {};

TEST_P(PingOutcomeTest, RowsCountsAndFinalLines)
{
    const PingOutcomeCase &row = GetParam();
    controller.settings().m_bDontFragment = row.dontFragment;
    backend->add(row.result);
    ping();

    EXPECT_EQ(failureTexts(), row.failure.isEmpty() ? QStringList() : QStringList{row.failure});
    EXPECT_EQ(contains(QStringLiteral("{ERROR - HOST 198.18.1.1 RESPONDED} \\par }")), row.routerLine);
    const bool replyRow = std::any_of(sinks.entries.begin(), sinks.entries.end(),
                                      [](const auto &e) { return isReplyRow(e.fragment); });
    EXPECT_EQ(replyRow, row.received);
    EXPECT_TRUE(contains(row.received ? Successful : Unsuccessful));
    EXPECT_TRUE(contains(row.received ? lossLine(1, 1, "0.0") : lossLine(0, 1, "100.0")));
    EXPECT_EQ(controller.statusText(), "Ready");
    EXPECT_EQ(echo.openHandles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PingOutcomeTest,
    ::testing::Values(
        PingOutcomeCase{"ReplyFromTheDestination", FakeEchoBackend::reply(address(Destination)), false,
                        true, "", false},
        PingOutcomeCase{"TimeOut", FakeEchoBackend::timedOut(), false, false, "TIMED OUT", false},
        // The destination's own firewall answers: a rejection, not a reply.
        PingOutcomeCase{"PortUnreachableFromTheDestination",
                        FakeEchoBackend::error(address(Destination), IpStatus::DestPortUnreachable),
                        false, false, "ERROR - IP DESTINATION PORT UNREACHABLE", false},
        PingOutcomeCase{"ProhibitedByTheDestination",
                        FakeEchoBackend::error(address(Destination), IpStatus::DestHostUnreachable),
                        true, false, "ERROR - IP DESTINATION HOST UNREACHABLE", false},
        PingOutcomeCase{"RouterSaysUnreachable",
                        FakeEchoBackend::error(address(Router), IpStatus::DestHostUnreachable), false,
                        false, "", true},
        PingOutcomeCase{"RouterSaysTtlExpired",
                        FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false,
                        false, "", true},
        // The kernel refused to send: each refusal says what happened.
        PingOutcomeCase{"TooBigWithDontFragment", FakeEchoBackend::sendFailed(EMSGSIZE), true, false,
                        DontFragmentHint, false},
        PingOutcomeCase{"TooBigWithoutDontFragment", FakeEchoBackend::sendFailed(EMSGSIZE), false,
                        false, "ERROR - IP PACKET TOO BIG", false},
        PingOutcomeCase{"NoRouteWithDontFragment", FakeEchoBackend::sendFailed(ENETUNREACH), true,
                        false, "ERROR - IP DESTINATION NET UNREACHABLE", false},
        PingOutcomeCase{"UnreachableRoute", FakeEchoBackend::sendFailed(EHOSTUNREACH), false, false,
                        "ERROR - IP DESTINATION HOST UNREACHABLE", false},
        PingOutcomeCase{"Broadcast", FakeEchoBackend::sendFailed(EACCES), false, false,
                        "ERROR - IP BAD DESTINATION", false},
        PingOutcomeCase{"BlackholeRoute", FakeEchoBackend::sendFailed(EINVAL), false, false,
                        "ERROR - IP BAD DESTINATION", false},
        PingOutcomeCase{"NoSuchLocalAddress", FakeEchoBackend::sendFailed(EADDRNOTAVAIL), false, false,
                        "ERROR - IP BAD DESTINATION", false},
        PingOutcomeCase{"FirewallDrop", FakeEchoBackend::sendFailed(EPERM), true, false,
                        "ERROR - IP GENERAL FAILURE", false},
        PingOutcomeCase{"QueueFull", FakeEchoBackend::sendFailed(ENOBUFS), false, false,
                        "ERROR - IP GENERAL FAILURE", false}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A TCP ping: the destination's SYN-ACK and its RST are replies, a dropped
// SYN times out. Ping has no UDP probes: Protocol UDP pings with ICMP echo.
TEST_F(WorkerOutcomeTest, EachProtocolsPingAnswers)
{
    using platform::ProbeProtocol;
    struct Case {
        const char *name;
        ProbeProtocol chosen;
        ProbeProtocol sent;
        EchoResult answer;
        bool received;
        QString failure;
    };
    const EchoResult portUnreachable = FakeEchoBackend::error(address(Destination), IpStatus::DestPortUnreachable);
    const Case cases[] = {
        {"TCP: SYN-ACK", ProbeProtocol::Tcp, ProbeProtocol::Tcp, FakeEchoBackend::reply(address(Destination)), true, ""},
        {"TCP: RST", ProbeProtocol::Tcp, ProbeProtocol::Tcp, portUnreachable, true, ""},
        {"TCP: dropped", ProbeProtocol::Tcp, ProbeProtocol::Tcp, FakeEchoBackend::timedOut(), false, "TIMED OUT"},
        {"UDP chosen: an ICMP echo reply", ProbeProtocol::Udp, ProbeProtocol::Icmp,
         FakeEchoBackend::reply(address(Destination)), true, ""},
        {"UDP chosen: port unreachable is no reply", ProbeProtocol::Udp, ProbeProtocol::Icmp, portUnreachable,
         false, "ERROR - IP DESTINATION PORT UNREACHABLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sinks.entries.clear();
        controller.settings().m_nProbeProtocol = int(c.chosen);
        controller.settings().m_nProbePort = 8443;
        backend->add(c.answer);
        ping();

        EXPECT_EQ(backend->openedFlow().protocol, c.sent);
        if (c.sent == ProbeProtocol::Tcp) {
            EXPECT_EQ(backend->openedFlow().destinationPort(), 8443);
        }
        EXPECT_EQ(failureTexts(), c.failure.isEmpty() ? QStringList() : QStringList{c.failure});
        const bool replyRow = std::any_of(sinks.entries.begin(), sinks.entries.end(),
                                          [](const auto &e) { return isReplyRow(e.fragment); });
        EXPECT_EQ(replyRow, c.received);
        EXPECT_TRUE(contains(c.received ? Successful : Unsuccessful));
        EXPECT_TRUE(contains(c.received ? lossLine(1, 1, "0.0") : lossLine(0, 1, "100.0")));
    }
}

TEST_F(WorkerOutcomeTest, ReplyWithOtherDataCountsAndShowsWhatCameBack)
{
    controller.settings().m_bShowReturnedData = true;
    EchoResult changed = FakeEchoBackend::reply(address(Destination));
    changed.data = QByteArray("xyz\0\0\0\0", 7);
    backend->add(changed);
    ping();

    EXPECT_TRUE(contains(Successful));
    EXPECT_TRUE(contains(lossLine(1, 1, "0.0")));
    // Five bytes received (seven less the two zero bytes), and the text "xyz".
    const QStringList fragments = sinks.fragments();
    EXPECT_TRUE(std::any_of(fragments.begin(), fragments.end(), [](const QString &f) {
        return isReplyRow(f) && f.contains(QStringLiteral("\\pard\\intbl  5 \\cell \\row"));
    }));
    EXPECT_TRUE(std::any_of(fragments.begin(), fragments.end(),
                            [](const QString &f) { return f.contains(QStringLiteral("\\cf1 xyz}")); }));
}

// --- Trace hops ---

// Each trace case runs with the fast trace off (one hop after the other)
// and on (a window of hops in flight): the rows must be the same.
class TraceOutcomeTest : public WorkerOutcomeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        WorkerOutcomeTest::SetUp();
        controller.settings().m_fastTrace = GetParam();
    }
    // Hop number and address of every reply row, in the order written.
    QStringList hopRows() const
    {
        static const QRegularExpression row(QStringLiteral(R"(\\pard\\intbl \{ (\d+)\}\\cell \{ ([\d.]+)\})"));
        QStringList rows;
        for (const QString &fragment : sinks.fragments())
            if (const auto m = row.match(fragment); m.hasMatch())
                rows.append(m.captured(1) + ' ' + m.captured(2));
        return rows;
    }
    // Hop numbers of the red rows, in the order written.
    QStringList failedHops() const
    {
        static const QRegularExpression row(QStringLiteral(R"(\\pard\\intbl  (\d+) \\cell  )"));
        QStringList hops;
        for (const QString &fragment : sinks.fragments())
            if (const auto m = row.match(fragment); m.hasMatch())
                hops.append(m.captured(1));
        return hops;
    }
};

TEST_P(TraceOutcomeTest, RowsPerHopAndNoDontFragmentHint)
{
    controller.settings().m_bDontFragment = true; // a trace never sets it
    backend->script({
        {FakeEchoBackend::reply(address(Destination)), false},                         // contact
        {FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false}, // hop 1
        {FakeEchoBackend::timedOut(), false},                                          // hop 2
        {FakeEchoBackend::sendFailed(EMSGSIZE), false},                                // hop 3
        {FakeEchoBackend::reply(address(Destination)), false},                         // hop 4
    });
    trace();

    EXPECT_EQ(failureTexts(), (QStringList{"TIMED OUT", "ERROR - IP PACKET TOO BIG"}));
    EXPECT_EQ(failedHops(), (QStringList{"2", "3"}));
    EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "4 198.18.4.2"}));
    EXPECT_EQ(sinks.fragments().last(), HostReached);
    EXPECT_FALSE(contains(HostNotReached));
    // Every hop is probed once, in order. One after the other: nothing after
    // the destination's answer. In parallel: the window may have sent more
    // before that answer was read, but never a window beyond it.
    const auto requests = backend->requests();
    const std::size_t probes = requests.size() - 1;
    if (GetParam()) {
        EXPECT_GE(probes, 4u);
        EXPECT_LE(probes, 4u + HopWindow::MaxInFlight);
    } else {
        EXPECT_EQ(probes, 4u);
    }
    for (std::size_t hop = 1; hop < requests.size(); ++hop) {
        EXPECT_EQ(requests[hop].ttl, int(hop));
        EXPECT_FALSE(requests[hop].dontFragment);
    }
}

// The Graph pane's samples name the run's target first, then carry each
// echo's own round trip, to the microsecond, and where its answer puts the
// sender on the path; the rows keep their whole milliseconds.
TEST_P(TraceOutcomeTest, SamplesCarryTheEchosOwnMicroseconds)
{
    QList<ProbeSample> samples;
    QObject::connect(&controller, &ProbeController::probeSamples,
                     [&](const QList<ProbeSample> &batch) { samples += batch; });
    EchoResult router = FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit);
    router.roundTrip = std::chrono::microseconds(52);
    EchoResult destination = FakeEchoBackend::reply(address(Destination));
    destination.roundTrip = std::chrono::microseconds(1527);
    backend->script({{FakeEchoBackend::reply(address(Destination)), false}, {router, false}, {destination, false}});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    trace();
    ASSERT_TRUE(waitUntil([&] { return samples.size() >= 3; }, 5000));

    ASSERT_EQ(samples.size(), 3);
    const ProbeSample target = samples.takeFirst();
    EXPECT_EQ(target.kind, ProbeSample::Kind::Target);
    EXPECT_EQ(target.name, Destination);
    EXPECT_EQ(target.address, Destination);
    EXPECT_EQ(target.outcome, ProbeSample::Outcome::Answered);
    EXPECT_EQ(target.runId, samples[0].runId);
    EXPECT_GE(target.clockMs, before);
    EXPECT_LE(target.timeMs, samples[0].timeMs);
    EXPECT_EQ(samples[0].number, 1u);
    EXPECT_EQ(samples[0].roundTrip, std::chrono::microseconds(52));
    EXPECT_EQ(samples[0].place, ProbeSample::PathPlace::Transit);
    EXPECT_EQ(samples[1].number, 2u);
    EXPECT_EQ(samples[1].roundTrip, std::chrono::microseconds(1527));
    EXPECT_EQ(samples[1].place, ProbeSample::PathPlace::End);
    static const QRegularExpression rttCell(QStringLiteral(R"(\{ (\d+)\}\\cell \\row)"));
    QStringList rtts;
    for (const QString &fragment : sinks.fragments())
        if (const auto m = rttCell.match(fragment); m.hasMatch())
            rtts.append(m.captured(1));
    EXPECT_EQ(rtts, (QStringList{"0", "1"}));
}

// Answers overtake each other (within what the silence rule allows: ten
// times the round trip of the first later hop to answer); the rows still
// come in hop order.
TEST_P(TraceOutcomeTest, RowsInHopOrderWhateverOrderTheAnswersCome)
{
    backend->script({
        {FakeEchoBackend::reply(address(Destination)), false},
        {FakeEchoBackend::error(address("198.18.1.1"), IpStatus::TtlExpiredTransit, 30), false},
        {FakeEchoBackend::error(address("198.18.2.2"), IpStatus::TtlExpiredTransit, 15), false},
        {FakeEchoBackend::error(address("198.18.3.2"), IpStatus::TtlExpiredTransit, 5), false},
        {FakeEchoBackend::reply(address(Destination), 10), false},
    });
    trace();

    EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "2 198.18.2.2", "3 198.18.3.2", "4 198.18.4.2"}));
    EXPECT_EQ(sinks.fragments().last(), HostReached);
}

// A silent router with the 99 s time-out: the fast trace gives it up once
// the next hop has answered, with the same red row the time-out gives.
TEST_P(TraceOutcomeTest, SilentRouterBeforeAnAnsweringHop)
{
    if (!GetParam())
        GTEST_SKIP() << "one hop after the other waits out the time-out";
    backend->script({
        {FakeEchoBackend::reply(address(Destination)), false},
        {FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false},
        {FakeEchoBackend::timedOut(), /*hold: silent*/ true},
        {FakeEchoBackend::reply(address(Destination), 2), false},
    });
    trace();

    EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "3 198.18.4.2"}));
    EXPECT_EQ(failedHops(), QStringList{"2"});
    EXPECT_EQ(failureTexts(), QStringList{"TIMED OUT"});
    EXPECT_EQ(sinks.fragments().last(), HostReached);
    backend->release();
}

// The destination does not answer the first contact: its line and the
// empty line come before the table, as the contact comes first, although
// the fast trace sends its two echoes alongside the hops. (The script is in
// the order the echoes are sent.)
TEST_P(TraceOutcomeTest, NotContactedLinesComeBeforeTheTable)
{
    controller.settings().m_nTimeout = 1;
    controller.settings().m_nHops = 3;
    const FakeEchoBackend::Step contact{FakeEchoBackend::timedOut(), false};
    QList<FakeEchoBackend::Step> hops{
        {FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false},
        {FakeEchoBackend::error(address("198.18.2.2"), IpStatus::TtlExpiredTransit), false},
        {FakeEchoBackend::timedOut(), false},
    };
    if (GetParam())
        backend->script(QList{contact} + hops + QList{contact});
    else
        backend->script(QList{contact, contact} + hops);
    trace();

    QStringList f = sinks.fragments();
    ASSERT_GE(f.size(), 7) << f.join('\n').toStdString();
    f = f.mid(f.size() - 7);
    EXPECT_EQ(f[0], "{198.18.4.2 could not be contacted.} \\par }");
    EXPECT_EQ(f[1], " \\par }");
    EXPECT_TRUE(f[2].contains("{\\b  Hops}\\cell"));
    EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "2 198.18.2.2"}));
    EXPECT_EQ(failedHops(), QStringList{"3"});
    EXPECT_EQ(f[6], HostNotReached);
}

// A router that says the destination cannot be reached ends the trace at
// its hop, instead of being listed again for every further hop.
struct UnreachableCase {
    const char *name;
    quint32 status;
};

TEST_P(TraceOutcomeTest, DestinationUnreachableEndsTheTraceAtItsHop)
{
    for (const UnreachableCase &c : {UnreachableCase{"net", IpStatus::DestNetUnreachable},
                                     UnreachableCase{"host", IpStatus::DestHostUnreachable},
                                     UnreachableCase{"protocol", IpStatus::DestProtocolUnreachable},
                                     UnreachableCase{"port", IpStatus::DestPortUnreachable}}) {
        SCOPED_TRACE(c.name);
        sinks.entries.clear();
        backend->script({
            {FakeEchoBackend::reply(address(Destination)), false},
            {FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false},
            {FakeEchoBackend::error(address("198.18.2.2"), c.status), false},
            {FakeEchoBackend::error(address("198.18.2.2"), c.status), false},
            {FakeEchoBackend::error(address("198.18.2.2"), c.status), false},
        });
        trace();

        EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "2 198.18.2.2"}));
        EXPECT_TRUE(failedHops().isEmpty());
        EXPECT_EQ(sinks.fragments().last(), HostNotReached);
        EXPECT_FALSE(contains(HostReached));
    }
}

TEST_P(TraceOutcomeTest, CancelWhileHopsAreSilent)
{
    controller.settings().m_bBeep = 1;
    backend->add(FakeEchoBackend::reply(address(Destination)));
    backend->add(FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit));
    for (int hop = 2; hop <= 30; ++hop)
        backend->add(FakeEchoBackend::timedOut(), /*hold: silent*/ true);
    controller.OnTrace();
    ASSERT_TRUE(waitUntil([this] { return backend->held() && hopRows().size() == 1; }, 5000));

    QElapsedTimer clock;
    clock.start();
    controller.OnTrace(); // cancel
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(clock.elapsed(), 1000);

    EXPECT_EQ(hopRows(), QStringList{"1 198.18.1.1"});
    EXPECT_TRUE(failedHops().isEmpty()) << "a cancelled hop gets no row";
    const QStringList f = sinks.fragments();
    EXPECT_EQ(f.mid(f.size() - 2), (QStringList{TraceCanceled, HostNotReached}));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.beeps, 1);
    EXPECT_EQ(controller.statusText(), "Ready");
}

// What ends a trace of each probe protocol at the destination: UDP the
// destination's port unreachable, TCP its SYN-ACK or RST; for ICMP a port
// unreachable is the end of the path but not the destination reached.
TEST_P(TraceOutcomeTest, EachProtocolsAnswerFromTheDestination)
{
    using platform::ProbeProtocol;
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        bool stable;
        EchoResult answer; // the destination's, to the contact and to hop 2
        bool reached;
    };
    const EchoResult portUnreachable = FakeEchoBackend::error(address(Destination), IpStatus::DestPortUnreachable);
    const Case cases[] = {
        {"UDP: port unreachable", ProbeProtocol::Udp, true, portUnreachable, true},
        {"UDP varying: port unreachable", ProbeProtocol::Udp, false, portUnreachable, true},
        {"TCP: SYN-ACK, one probe at a time", ProbeProtocol::Tcp, true, FakeEchoBackend::reply(address(Destination)), true},
        {"TCP varying: RST", ProbeProtocol::Tcp, false, portUnreachable, true},
        {"ICMP: port unreachable is no reply", ProbeProtocol::Icmp, true, portUnreachable, false},
    };
    controller.settings().m_nHops = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sinks.entries.clear();
        controller.settings().m_nProbeProtocol = int(c.protocol);
        controller.settings().m_bStableFlows = c.stable;
        backend->script({
            // An ICMP contact takes an echo reply.
            {c.reached ? c.answer : FakeEchoBackend::reply(address(Destination)), false}, // contact
            {FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit), false}, // hop 1
            {c.answer, false},                                                             // hop 2
            {c.answer, false},                                                             // hop 3
        });
        trace();

        EXPECT_EQ(backend->openedFlow().protocol, c.protocol);
        EXPECT_EQ(backend->openedFlow().stable, c.stable);
        EXPECT_EQ(hopRows(), (QStringList{"1 198.18.1.1", "2 198.18.4.2"}));
        EXPECT_TRUE(failedHops().isEmpty());
        EXPECT_EQ(sinks.fragments().last(), c.reached ? HostReached : HostNotReached);
        EXPECT_EQ(controller.statusText(), "Ready");
    }
}

// A destination behind a firewall that drops the probes: every hop past
// the routers is silent, for each protocol.
TEST_P(TraceOutcomeTest, FilteredProbesOfEachProtocolAreSilentHops)
{
    using platform::ProbeProtocol;
    controller.settings().m_nHops = 2;
    controller.settings().m_nTimeout = 1;
    for (const ProbeProtocol protocol : {ProbeProtocol::Icmp, ProbeProtocol::Udp, ProbeProtocol::Tcp}) {
        SCOPED_TRACE(int(protocol));
        sinks.entries.clear();
        controller.settings().m_nProbeProtocol = int(protocol);
        QList<FakeEchoBackend::Step> silence;
        for (int probe = 0; probe < 4; ++probe)
            silence.append({FakeEchoBackend::timedOut(), false});
        backend->script(silence);
        trace();

        EXPECT_TRUE(hopRows().isEmpty());
        EXPECT_EQ(failedHops(), (QStringList{"1", "2"}));
        EXPECT_EQ(failureTexts(), (QStringList{"TIMED OUT", "TIMED OUT"}));
        EXPECT_EQ(sinks.fragments().last(), HostNotReached);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TraceOutcomeTest, ::testing::Values(false, true),
                         [](const auto &testInfo) { return std::string(testInfo.param ? "Fast" : "OneByOne"); });

// --- Stops, each in the gap where it used to go wrong ---

TEST_F(WorkerOutcomeTest, CancelAfterThreeRepliesLosesNothing)
{
    controller.settings().m_nPackets = 10;
    for (int i = 0; i < 3; ++i)
        backend->add(FakeEchoBackend::reply(address(Destination)));
    backend->add(FakeEchoBackend::timedOut(), /*hold*/ true);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 5000));
    controller.OnPing(); // cancel
    ASSERT_TRUE(waitIdle());

    EXPECT_TRUE(contains(PingCanceled));
    EXPECT_TRUE(contains(Successful));
    EXPECT_TRUE(contains(lossLine(3, 3, "0.0")));
    EXPECT_TRUE(failureTexts().isEmpty());
    EXPECT_EQ(controller.statusText(), "Ready");
}

// A press while the rows of a run that has ended are still on their way to
// the pane (a fast ping outruns the pane): the run is over with its end,
// and the press cancels nothing: no cancel line after the summary.
TEST_F(WorkerOutcomeTest, APressAfterTheWorkerEndedCancelsNothing)
{
    controller.settings().m_nPackets = 3;
    controller.settings().m_nHops = 2;
    for (const bool ping : {true, false}) {
        SCOPED_TRACE(ping ? "ping" : "trace");
        sinks.entries.clear();
        const std::size_t before = backend->requests().size();
        ping ? controller.OnPing() : controller.OnTrace();
        // No event is handled meanwhile: the worker makes its probes and
        // waits at its last report.
        for (int wait = 0; wait < 100 && backend->requests().size() < before + 3; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ping ? controller.OnPing() : controller.OnTrace();
        ASSERT_TRUE(waitIdle());

        const QStringList f = sinks.fragments();
        EXPECT_FALSE(f.contains(QStringLiteral("{Canceling ping...} \\par }"))) << f.join('\n').toStdString();
        EXPECT_FALSE(f.contains(QStringLiteral("{Canceling trace...} \\par }"))) << f.join('\n').toStdString();
        EXPECT_FALSE(f.contains(ping ? PingCanceled : TraceCanceled));
        if (ping)
            EXPECT_TRUE(contains(lossLine(3, 3, "0.0")));
        else
            EXPECT_EQ(f.last(), HostReached);
        EXPECT_EQ(controller.statusText(), "Ready");
    }
}

TEST_F(WorkerOutcomeTest, CancelBeforeTheWorkerHasItsHandleIsHonouredAtOnce)
{
    backend->holdOpen(true);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 5000));
    controller.OnPing(); // cancel while the handle is being made
    backend->release();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(clock.elapsed(), 5000); // not the 99 s time-out
    EXPECT_TRUE(backend->requests().empty());
    EXPECT_TRUE(contains(PingCanceled));
    EXPECT_EQ(echo.openHandles(), 0u);
}

TEST_F(WorkerOutcomeTest, PressesDuringTheCancelGiveOneSummary)
{
    controller.settings().m_nPackets = 5;
    backend->add(FakeEchoBackend::reply(address(Destination)));
    backend->add(FakeEchoBackend::timedOut(), /*hold*/ true);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 5000));
    // Cancel, then press again and again while the worker is winding down:
    // the run stays the one operation until its last report, so each press
    // is one more cancel, never a second run. The second press comes before
    // this thread handles anything: the worker's last report waits for it.
    controller.OnPing();
    controller.OnPing();
    int presses = 2;
    while (controller.state().m_bPinging && presses < 10000) {
        controller.OnPing();
        ++presses;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(presses, 1);

    EXPECT_EQ(count(Successful) + count(Unsuccessful), 1);
    EXPECT_EQ(count(lossLine(1, 1, "0.0")), 1);
    EXPECT_EQ(backend->opened(), 1); // never a second worker or handle
}

TEST_F(WorkerOutcomeTest, ContinuousCancelDuringAnEchoCountsOnlyWhatWasSent)
{
    controller.settings().m_bContinuous = true;
    controller.settings().m_nPackets = 4;
    backend->add(FakeEchoBackend::reply(address(Destination)));
    backend->add(FakeEchoBackend::reply(address(Destination)));
    backend->add(FakeEchoBackend::timedOut(), /*hold*/ true);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 5000));
    controller.OnPing();
    ASSERT_TRUE(waitIdle());

    EXPECT_TRUE(contains(PingCanceled));
    EXPECT_EQ(count(lossLine(2, 2, "0.0")), 1);
    EXPECT_EQ(controller.statusText(), "Ready");
}

TEST_F(WorkerOutcomeTest, CloseDuringTheWaitBetweenCyclesStopsTheTimers)
{
    controller.settings().m_bContinuous = true;
    controller.settings().m_nContInterval = 1;
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return controller.statusText().startsWith(" Continuous ping..."); }, 10000))
        << controller.statusText().toStdString();
    const std::size_t sent = backend->requests().size();
    controller.closeRunningOperations();
    EXPECT_TRUE(idle());
    pumpEvents(1500); // past the interval: no further cycle starts
    EXPECT_EQ(backend->requests().size(), sent);
    EXPECT_FALSE(controller.state().anyOperation());
}

// A continuous ping's cycles are one run: a stable flow's second cycle
// pings on the first one's handle; varying flows open one per cycle.
TEST_F(WorkerOutcomeTest, StableFlowPingsEveryCycleOnOneHandle)
{
    controller.settings().m_bContinuous = true;
    controller.settings().m_nContInterval = 1;
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable ? "stable flow" : "varying flows");
        controller.settings().m_bStableFlows = stable;
        const int openedBefore = backend->opened();
        const std::size_t sentBefore = backend->requests().size();
        controller.OnPing();
        ASSERT_TRUE(waitUntil([&] { return backend->requests().size() >= sentBefore + 2; }, 10000));
        controller.OnPing(); // cancel during the second cycle or the wait after it
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(backend->opened() - openedBefore, stable ? 1 : 2);
        EXPECT_EQ(echo.openHandles(), 0u);
    }
}

TEST_F(WorkerOutcomeTest, CancelWhileResolvingEndsWithReady)
{
    auto gated = FakeNameService::create(/*gated*/ true);
    controller.hostResolver().setBackend(gated->backend());
    frame.host = "silent.example";
    for (auto command : {&ProbeController::OnPing, &ProbeController::OnTrace}) {
        (controller.*command)();
        ASSERT_TRUE(controller.state().m_hAsyncLookup != 0);
        (controller.*command)(); // cancel
        EXPECT_FALSE(controller.state().anyOperation());
        EXPECT_EQ(controller.statusText(), "Ready");
    }
    gated->release();
}

// A Lookup given while a continuous cycle runs (its button is disabled
// then, but the controller takes it): the cycle's end leaves the lookup
// alone, and the lookup's answer leaves the run waiting for its next cycle.
// Both once shared flags that the other's end cleared.
TEST_F(WorkerOutcomeTest, ALookupDuringAContinuousCycleOutlivesTheCycle)
{
    auto gated = FakeNameService::create(/*gated*/ true);
    gated->fallback = {0, {"one.rz.test", {}, {address(Destination)}}};
    controller.hostResolver().setBackend(gated->backend());
    controller.settings().m_bContinuous = true;
    controller.settings().m_nPackets = 1;
    controller.settings().m_nContInterval = 60;
    backend->add(FakeEchoBackend::reply(address(Destination)));
    controller.OnPing();
    // The cycle's last report waits for this thread: the lookup comes first.
    frame.host = "one.rz.test";
    controller.OnLookup();
    ASSERT_TRUE(waitUntil([this] { return !controller.workerAlive(); }, 5000));
    EXPECT_TRUE(controller.state().m_bContinuousActive);
    EXPECT_TRUE(controller.state().m_bLookingUp);

    gated->release();
    ASSERT_TRUE(waitUntil([this] { return !controller.state().m_bLookingUp; }, 5000));
    EXPECT_TRUE(controller.state().m_bContinuousActive);
    EXPECT_TRUE(contains(lookupReportRows(gated->fallback.entry).first()));

    controller.OnPing(); // the cancel, between cycles: the run's summary
    EXPECT_FALSE(controller.state().anyOperation());
    EXPECT_EQ(count(Successful), 1);
}

// A trace's hop name comes from a name server that never answers: cancel
// and close both answer at once and write nothing more for that hop.
class HopNameStopTest : public WorkerOutcomeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HopNameStopTest, AbandonsTheLookup)
{
    const bool closing = GetParam();
    auto silent = FakeNameService::create(/*gated*/ true);
    controller.hostResolver().setBackend(silent->backend());
    controller.settings().m_bTraceDNS = true;
    backend->add(FakeEchoBackend::reply(address(Destination)));                         // contact
    backend->add(FakeEchoBackend::error(address(Router), IpStatus::TtlExpiredTransit)); // hop 1
    controller.OnTrace();
    ASSERT_TRUE(waitUntil([&] { return !silent->addresses().isEmpty(); }, 5000));
    const qsizetype written = sinks.entries.size();

    QElapsedTimer clock;
    clock.start();
    if (closing)
        controller.closeRunningOperations();
    else
        controller.OnTrace();
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(clock.elapsed(), 1000);

    // No row for hop 1 after the stop, named or not.
    for (qsizetype i = written; i < sinks.entries.size(); ++i)
        EXPECT_FALSE(sinks.entries[i].fragment.contains(QStringLiteral("198.18.1.1")));
    silent->release();
}

INSTANTIATE_TEST_SUITE_P(CancelAndClose, HopNameStopTest, ::testing::Values(false, true),
                         [](const auto &testInfo) { return std::string(testInfo.param ? "Close" : "Cancel"); });

// Hop names from a name server that holds every look-up until the test
// lets it go, while the later hops' answers come in: each answer is taken
// as it comes, not after a name, and each row shows the answer's round
// trip, from its receive stamp (read whenever) or, without one, from when
// it was taken.
struct BlockedNameCase {
    const char *name;
    bool fast;
    bool stamped;
};

void PrintTo(const BlockedNameCase &row, std::ostream *os)
{
    *os << row.name;
}

class BlockedNameTest : public WorkerOutcomeTest, public ::testing::WithParamInterface<BlockedNameCase> {};

TEST_P(BlockedNameTest, RowsShowTheAnswersRoundTrips)
{
    const BlockedNameCase &c = GetParam();
    auto blocked = FakeNameService::create(/*gated*/ true);
    controller.hostResolver().setBackend(blocked->backend());
    controller.settings().m_bTraceDNS = true;
    controller.settings().m_fastTrace = c.fast;
    // Nothing beyond: the fast trace would give the slower hops up as
    // silent once a further one answered at once.
    controller.settings().m_nHops = 4;
    const quint32 rtts[] = {3, 40, 60, 80};
    backend->script({
        {FakeEchoBackend::reply(address(Destination)), false, true}, // contact
        {FakeEchoBackend::error(address("198.18.1.1"), IpStatus::TtlExpiredTransit, rtts[0]), false, c.stamped},
        {FakeEchoBackend::error(address("198.18.2.2"), IpStatus::TtlExpiredTransit, rtts[1]), false, c.stamped},
        {FakeEchoBackend::error(address("198.18.3.2"), IpStatus::TtlExpiredTransit, rtts[2]), false, c.stamped},
        {FakeEchoBackend::reply(address(Destination), rtts[3]), false, c.stamped},
    });
    controller.OnTrace();
    const bool takenWhileBlocked = waitUntil([this] { return backend->answersTaken() == 5; }, 5000);
    EXPECT_TRUE(takenWhileBlocked) << "the answers waited for a name: " << backend->answersTaken() << " taken";
    EXPECT_EQ(blocked->finishedCount(), 0);
    blocked->release();
    ASSERT_TRUE(waitIdle());

    static const QRegularExpression row(
        QStringLiteral(R"(\\pard\\intbl \{ (\d+)\}\\cell \{ [\d.]+\}\\cell \{ (\d+)\}\\cell \{\\cf1  No DNS)"));
    QList<quint32> shown;
    for (const QString &fragment : sinks.fragments())
        if (const auto m = row.match(fragment); m.hasMatch())
            shown.append(m.captured(2).toUInt());
    ASSERT_EQ(shown.size(), 4) << sinks.fragments().join('\n').toStdString();
    for (int hop = 0; hop < 4; ++hop) {
        SCOPED_TRACE(hop + 1);
        if (c.stamped) {
            EXPECT_EQ(shown[hop], rtts[hop]);
        } else {
            // Taken a moment after it came; far from the look-up's wait.
            EXPECT_GE(shown[hop], rtts[hop]);
            EXPECT_LT(shown[hop], rtts[hop] + 1000);
        }
    }
    EXPECT_EQ(sinks.fragments().last(), HostReached);
}

INSTANTIATE_TEST_SUITE_P(Answers, BlockedNameTest,
                         ::testing::Values(BlockedNameCase{"FastStamped", true, true},
                                           BlockedNameCase{"FastUnstamped", true, false},
                                           BlockedNameCase{"OneByOneStamped", false, true},
                                           BlockedNameCase{"OneByOneUnstamped", false, false}),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// The local host's addresses arrive late, while a command's run has begun:
// the run keeps the address it was started with.
TEST_F(WorkerOutcomeTest, LateLocalHostAnswerLeavesTheRunsAddressAlone)
{
    auto gated = FakeNameService::create(/*gated*/ true);
    gated->byName["far.rz.test"] = {0, {"far.rz.test", {}, {address(Destination)}}};
    gated->fallback = {0, {"rzlocal", {}, {address("198.18.1.2"), address("198.18.1.3")}}};
    controller.hostResolver().setBackend(gated->backend());
    controller.StartNetworking();
    frame.host = "far.rz.test";
    backend->add(FakeEchoBackend::timedOut(), /*hold*/ true);
    controller.OnPing();
    gated->release(); // both answers, in whatever order the resolver threads finish

    ASSERT_TRUE(waitUntil([this] { return backend->held() && !frame.titles.isEmpty(); }, 5000));
    EXPECT_EQ(controller.state().m_currentAddress, platform::IpAddress(address(Destination)));
    EXPECT_EQ(backend->requests().front().destination, address(Destination));
    EXPECT_TRUE(waitUntil([this] { return controller.statusText() == "Pinging  far.rz.test  [198.18.4.2]...."; },
                          5000))
        << controller.statusText().toStdString();
    controller.OnPing();
    ASSERT_TRUE(waitIdle());
}

// --- No echo handle: the box and the Results pane say why and how to fix it ---

struct HandleFailureCase {
    const char *name;
    bool trace;
    int error;
    bool permission;      // the fix (sysctl, setcap +p on the probe helper) is named
    bool helperMissing = false; // the helper's path and the sysctl fix are named
};

void PrintTo(const HandleFailureCase &row, std::ostream *os)
{
    *os << row.name;
}

class EchoHandleFailureTest : public WorkerOutcomeTest,
                              public ::testing::WithParamInterface<HandleFailureCase> {};

TEST_P(EchoHandleFailureTest, NamesTheCauseAndTheFixInTheBoxAndTheResults)
{
    const HandleFailureCase &row = GetParam();
    backend->setOpenError(row.error);
    row.trace ? trace() : ping();

    ASSERT_EQ(frame.plainMessages.size(), 1);
    const QString box = frame.plainMessages.first();
    EXPECT_TRUE(box.startsWith(QStringLiteral(
        "Ping - IcmpCreateFile() couldn't create handle m_hICMPHandle for IcmpSendEcho()\n\n")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QString::fromLocal8Bit(std::strerror(row.error))));
    const QString sysctlFix = QStringLiteral("sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"");
    // The capability goes on the probe helper, never on the program.
    const QString helper = QString::fromStdString(echo.probeHelperPath());
    const QString setcapFix = QStringLiteral("setcap cap_net_raw+p ") + helper;
    EXPECT_EQ(box.contains(sysctlFix), row.permission || row.helperMissing);
    EXPECT_EQ(box.contains(setcapFix), row.permission);
    EXPECT_FALSE(box.contains(QStringLiteral("setcap cap_net_raw+p ") + QCoreApplication::applicationFilePath()));
    EXPECT_EQ(box.contains(helper), row.permission || row.helperMissing);
    EXPECT_FALSE(box.contains(QStringLiteral("+ep")));

    // Every line of the box is a red line of the Results pane too.
    for (const QString &line : box.split(QLatin1Char('\n'))) {
        const QString fragment = QStringLiteral("{%1} \\par }").arg(line);
        const auto entry = std::find_if(sinks.entries.cbegin(), sinks.entries.cend(),
                                        [&](const auto &e) { return e.fragment == fragment; });
        ASSERT_NE(entry, sinks.entries.cend()) << line.toStdString();
        EXPECT_EQ(entry->style, 1) << line.toStdString();
    }
    EXPECT_EQ(backend->opened(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, EchoHandleFailureTest,
    ::testing::Values(
        HandleFailureCase{"PingOutsidePingGroupRange", false, EACCES, true},
        HandleFailureCase{"PingWithoutCapability", false, EPERM, true},
        HandleFailureCase{"TraceWithoutCapability", true, EPERM, true},
        HandleFailureCase{"PingOutOfDescriptors", false, EMFILE, false},
        HandleFailureCase{"PingWithoutTheProbeHelper", false, ENOENT, false, true}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// --- A repeated trace: verdicts, route changes and alerts ---

namespace {

const char *const SecondRouter = "198.18.2.1";
const char *const OtherSecondRouter = "198.18.9.1";

// A line that starts with the date and time, then `text`.
bool isTimedLine(const QString &fragment, const QString &text)
{
    static const QRegularExpression stamp(QStringLiteral(R"(^\{[A-Z][a-z]{2} \d\d, \d{4}  \d\d:\d\d:\d\d  )"));
    const auto match = stamp.match(fragment);
    return match.hasMatch() && fragment.mid(match.capturedLength()).startsWith(text);
}

} // namespace

// Rounds back to back (no wait between them), one hop after the other,
// over the scripted path Router, a second router, Destination: each round
// is its contact and one probe per hop. A lost destination meets the next
// hop's probe, as it does on a real path.
class RepeatedTraceWatchTest : public WorkerOutcomeTest {
protected:
    // One round: the second router's address, and which hops lose their
    // probe (2: the second router, 3: the destination).
    struct Round {
        const char *second = SecondRouter;
        QList<int> lost;
    };

    void SetUp() override
    {
        WorkerOutcomeTest::SetUp();
        controller.settings().m_fastTrace = false;
        controller.settings().m_bTraceContinuous = true;
        controller.settings().m_nContInterval = 0;
    }

    static QList<FakeEchoBackend::Step> stepsOf(const Round &round)
    {
        const char *const path[] = {Router, round.second, Destination};
        QList<FakeEchoBackend::Step> steps{{FakeEchoBackend::reply(address(Destination)), false}};
        for (int hop = 1; hop <= 3; ++hop) {
            if (round.lost.contains(hop))
                steps.append({FakeEchoBackend::timedOut(), false});
            else if (hop == 3)
                steps.append({FakeEchoBackend::reply(address(Destination)), false});
            else
                steps.append({FakeEchoBackend::error(address(path[hop - 1]), IpStatus::TtlExpiredTransit), false});
        }
        if (round.lost.contains(3))
            steps.append({FakeEchoBackend::reply(address(Destination)), false});
        return steps;
    }

    // Runs the rounds, the trace switched off during the last one, which
    // ends it with its summary.
    void traceRounds(const QList<Round> &rounds)
    {
        QList<FakeEchoBackend::Step> steps;
        for (const Round &round : rounds)
            steps += stepsOf(round);
        traceSteps(std::move(steps));
    }

    // Runs the scripted rounds' steps, as traceRounds() does.
    void traceSteps(QList<FakeEchoBackend::Step> steps)
    {
        steps.last().hold = true;
        backend->script(steps);
        controller.OnTrace();
        ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 10000));
        controller.settings().m_bTraceContinuous = false;
        backend->release();
        ASSERT_TRUE(waitIdle());
    }

    // `count` rounds, of which those from `from` (from 1) to `to` lose the
    // hops `lost`.
    static QList<Round> rounds(int count, QList<int> lost = {}, int from = 1, int to = 0)
    {
        QList<Round> list(count);
        for (int round = from; round <= to; ++round)
            list[round - 1].lost = lost;
        return list;
    }

    // The summary's hop rows' verdicts and its closing sentence.
    QStringList verdictColumn(int rounds) const
    {
        const QStringList f = sinks.fragments();
        const int title = int(f.indexOf(QStringLiteral("{\\b Trace statistics of %1 rounds:} \\par }").arg(rounds)));
        if (title < 0)
            return {};
        QStringList column;
        for (int row = title + 1; row < f.size(); ++row) {
            const QStringList cells = summaryCells(f[row]);
            if (cells.size() != 10)
                break;
            column.append(cells.last());
        }
        return column;
    }
    QString lastFragment() const { return sinks.fragments().last(); }
    QStringList timedLines(const QString &text) const
    {
        QStringList lines;
        for (const QString &fragment : sinks.fragments())
            if (isTimedLine(fragment, text))
                lines.append(fragment);
        return lines;
    }
};

struct VerdictCase {
    const char *name;
    QList<int> lost; // hops lost in the first `lostRounds` of 20 rounds
    int lostRounds;
    QStringList verdicts; // Verdict, then Router, second router, Destination
    const char *sentence;
};

void PrintTo(const VerdictCase &row, std::ostream *out)
{
    *out << row.name;
}

class SummaryVerdictTest : public RepeatedTraceWatchTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(SummaryVerdictTest, ColumnAndClosingSentence)
{
    const VerdictCase &row = GetParam();
    traceRounds(rounds(20, row.lost, 1, row.lostRounds));
    EXPECT_EQ(verdictColumn(20), row.verdicts);
    EXPECT_EQ(lastFragment(), QStringLiteral("{\\b %1} \\par }").arg(row.sentence));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SummaryVerdictTest,
    ::testing::Values(
        VerdictCase{"NoLoss", {}, 0, {"Verdict", "OK", "OK", "OK"}, "No loss to the destination."},
        VerdictCase{"RouterLimitsItsAnswers",
                    {2},
                    10,
                    {"Verdict", "OK", "Answers limited (not real loss)", "OK"},
                    "No loss to the destination; hop 2 (198.18.2.1) limits its answers, its loss is not real."},
        VerdictCase{"LossFromTheSecondRouter",
                    {2, 3},
                    5,
                    {"Verdict", "OK", "Loss starts here (25 % end to end)", "Carries the loss from hop 2"},
                    "25 % loss begins at hop 2 (198.18.2.1) and continues to the destination."},
        VerdictCase{"FilteredRouter",
                    {2},
                    20,
                    {"Verdict", "OK", "No answer (filtered, harmless)", "OK"},
                    "No loss to the destination."}),
    [](const auto &paramInfo) { return std::string(paramInfo.param.name); });

// The second router is replaced from round 4 on: one line, stamped, in the
// Results pane although later rounds write no rows; the Graph pane is told
// the hop.
TEST_F(RepeatedTraceWatchTest, RouteChangeIsOneStampedLine)
{
    QList<std::pair<quint32, quint32>> marked;
    QObject::connect(&controller, &ProbeController::routeChanged,
                     [&](quint64, quint32 hop, quint32 round) { marked.append({hop, round}); });
    QList<Round> list = rounds(6);
    for (int round = 4; round <= 6; ++round)
        list[round - 1].second = OtherSecondRouter;
    traceRounds(list);

    const QStringList changes = timedLines(QStringLiteral("Route change"));
    ASSERT_EQ(changes.size(), 1) << sinks.fragments().join('\n').toStdString();
    EXPECT_TRUE(isTimedLine(changes[0], QStringLiteral("Route change at hop 2: 198.18.2.1 ")));
    EXPECT_TRUE(changes[0].endsWith(QStringLiteral(" 198.18.9.1} \\par }"))) << changes[0].toStdString();
    EXPECT_EQ(marked, (QList<std::pair<quint32, quint32>>{{2, 4}}));
}

// Every round of a stable flow probes on the handle the first round opened
// (one source port or ICMP identifier: one path through load balancers),
// closed when the trace ends; varying flows open one per round.
TEST_F(RepeatedTraceWatchTest, StableFlowProbesEveryRoundOnOneHandle)
{
    constexpr int Rounds = 4;
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable ? "stable flow" : "varying flows");
        const int openedBefore = backend->opened();
        controller.settings().m_bStableFlows = stable;
        controller.settings().m_bTraceContinuous = true;
        traceRounds(rounds(Rounds));
        EXPECT_EQ(backend->opened() - openedBefore, stable ? 1 : Rounds);
        EXPECT_EQ(echo.openHandles(), 0u);
    }
}

// A UDP destination answers with ICMP errors, which Linux limits to one a
// second after a short burst: a later round whose round before reached the
// destination makes no contact, so the one answer goes to the destination's
// hop. ICMP echo replies are not limited so: every round contacts.
TEST_F(RepeatedTraceWatchTest, LaterUdpRoundsMakeNoContact)
{
    using platform::ProbeProtocol;
    constexpr int Rounds = 4;
    const EchoResult portUnreachable = FakeEchoBackend::error(address(Destination), IpStatus::DestPortUnreachable);
    for (const ProbeProtocol protocol : {ProbeProtocol::Udp, ProbeProtocol::Icmp}) {
        SCOPED_TRACE(int(protocol));
        sinks.entries.clear();
        controller.settings().m_nProbeProtocol = int(protocol);
        controller.settings().m_bTraceContinuous = true;
        const std::size_t requestsBefore = backend->requests().size();
        QList<FakeEchoBackend::Step> steps;
        for (int round = 1; round <= Rounds; ++round) {
            QList<FakeEchoBackend::Step> roundSteps = stepsOf({});
            if (protocol == ProbeProtocol::Udp) {
                roundSteps.last() = {portUnreachable, false};
                if (round == 1)
                    roundSteps.first() = {portUnreachable, false};
                else
                    roundSteps.removeFirst();
            }
            steps += roundSteps;
        }
        traceSteps(steps);

        const std::vector<platform::EchoRequest> requests = backend->requests();
        const auto contacts = std::count_if(requests.begin() + qsizetype(requestsBefore), requests.end(),
                                            [](const platform::EchoRequest &request) { return request.ttl == -1; });
        EXPECT_EQ(contacts, protocol == ProbeProtocol::Udp ? 1 : Rounds);
        // The destination's summary row: every round answered.
        const QStringList f = sinks.fragments();
        const QStringList destination =
            summaryCells(f.value(f.indexOf(QStringLiteral("{\\b Trace statistics of %1 rounds:} \\par }").arg(Rounds)) + 4));
        ASSERT_EQ(destination.size(), 10) << f.join('\n').toStdString();
        EXPECT_EQ(destination.mid(0, 4), (QStringList{"3", "198.18.4.2", "0.0", QString::number(Rounds)}));
    }
}

// Kept while the trace waits for its next round, the stable flow's handle
// closes when a cancel or the close ends the trace there.
TEST_F(RepeatedTraceWatchTest, StableFlowHandleClosesWhenTheTraceEndsBetweenRounds)
{
    controller.settings().m_nContInterval = 60;
    // The close comes last: nothing starts after it.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "cancel");
        controller.OnTrace();
        ASSERT_TRUE(waitUntil([this] { return controller.statusText().startsWith(" Continuous trace..."); }, 10000))
            << controller.statusText().toStdString();
        EXPECT_EQ(echo.openHandles(), 1u);
        if (close)
            controller.closeRunningOperations();
        else
            controller.OnTrace();
        EXPECT_EQ(echo.openHandles(), 0u);
    }
}

// Loss over 20 % in the last 10 rounds: rounds 11-13 lose the second
// router and the destination. The alert starts at round 13 (3 of 10),
// in red, naming the hop where the loss begins, with a balloon tip; it
// ends at round 21, when the window holds 2 of them.
TEST_F(RepeatedTraceWatchTest, AlertStartsAndEndsOnce)
{
    frame.balloonTipsEnabled = true;
    controller.settings().m_alertCheck = true;
    controller.settings().m_alertLossPercent = 20;
    controller.settings().m_alertRttMs = 1000;
    controller.settings().m_alertProbes = 10;
    traceRounds(rounds(22, {2, 3}, 11, 13));

    const QStringList started = timedLines(QStringLiteral("Alert: "));
    const QStringList ended = timedLines(QStringLiteral("Alert over: "));
    ASSERT_EQ(started.size(), 1) << sinks.fragments().join('\n').toStdString();
    ASSERT_EQ(ended.size(), 1) << sinks.fragments().join('\n').toStdString();
    EXPECT_TRUE(isTimedLine(started[0], QStringLiteral("Alert: 30 % loss, average 1.00 ms in the last 10 probes; "
                                                       "loss begins at hop 2 (198.18.2.1)} \\par }")))
        << started[0].toStdString();
    EXPECT_TRUE(isTimedLine(ended[0], QStringLiteral("Alert over: 20 % loss, average 1.00 ms in the last 10 probes} "
                                                     "\\par }")))
        << ended[0].toStdString();
    const QStringList f = sinks.fragments();
    EXPECT_LT(f.indexOf(started[0]), f.indexOf(ended[0]));
    EXPECT_EQ(sinks.entries[f.indexOf(started[0])].style, int(TextStyle::Failure));
    ASSERT_EQ(frame.balloons.size(), 1);
    EXPECT_EQ(frame.balloons[0].caption, "ReRuza alert");
    EXPECT_TRUE(frame.balloons[0].text.startsWith("Alert: 30 % loss")) << frame.balloons[0].text.toStdString();
}


// A continuous ping's alert judges its echoes: over 20 % lost in the last
// five from echo 7 (the 6th and 7th lost) to echo 11, when one of the five
// is lost. Without a path it names no hop.
TEST_F(WorkerOutcomeTest, ContinuousPingAlertStartsAndEndsWithTheEchoes)
{
    controller.settings().m_bContinuous = true;
    controller.settings().m_nPackets = 15;
    controller.settings().m_alertCheck = true;
    controller.settings().m_alertLossPercent = 20;
    controller.settings().m_alertRttMs = 1000;
    controller.settings().m_alertProbes = 5;
    QList<FakeEchoBackend::Step> steps;
    for (int n = 1; n <= 15; ++n)
        steps.append({n == 6 || n == 7 ? FakeEchoBackend::timedOut() : FakeEchoBackend::reply(address(Destination)),
                      n == 15});
    backend->script(steps);
    controller.OnPing();
    ASSERT_TRUE(waitUntil([this] { return backend->held(); }, 10000));
    controller.settings().m_bContinuous = false;
    backend->release();
    ASSERT_TRUE(waitIdle());

    static const QRegularExpression alert(QStringLiteral(R"(^\{[A-Z][a-z]{2} \d\d, \d{4}  \d\d:\d\d:\d\d  (Alert.*)\} \\par \}$)"));
    QStringList alerts;
    for (const QString &fragment : sinks.fragments())
        if (const auto m = alert.match(fragment); m.hasMatch())
            alerts.append(m.captured(1));
    EXPECT_EQ(alerts, (QStringList{"Alert: 40 % loss, average 1.00 ms in the last 5 probes",
                                   "Alert over: 20 % loss, average 1.00 ms in the last 5 probes"}));
}
