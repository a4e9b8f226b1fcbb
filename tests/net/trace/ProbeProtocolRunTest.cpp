#include "tests/net/probes/PacketCapture.h"
#include "tests/net/testbed/TestbedRunTest.h"
#include "tests/support/ResultLines.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

using platform::EchoSocketKind;
using platform::ProbeProtocol;
using namespace ResultLines;

namespace {

// The firewalled host of the testbed in the family under test.
struct Family {
    const char *name;
    const char *firewalledHost;
    const char *ecmpHost;
    const char *ecmpMiddleA;
    const char *ecmpMiddleB;
};

void PrintTo(const Family &family, std::ostream *os)
{
    *os << family.name;
}

const Family V4{"V4", testbed::kFirewalledHost, testbed::kEcmpHost, testbed::kEcmpMiddleA, testbed::kEcmpMiddleB};
const Family V6{"V6", testbed::kFirewalledHost6, testbed::kEcmpHost6, testbed::kEcmpMiddleA6,
                testbed::kEcmpMiddleB6};

// The address cell of hop `hop` in the summary table of a repeated trace.
QString summaryAddress(const QStringList &fragments, quint32 hop)
{
    static const QRegularExpression row(QStringLiteral(R"(\\pard\\intbl  (\d+) \\cell \\pard\\intbl  (.*?) \\cell )"));
    for (const QString &fragment : fragments) {
        const auto m = row.match(fragment);
        if (m.hasMatch() && m.captured(1).toUInt() == hop)
            return m.captured(2);
    }
    return {};
}

} // namespace

// Traces and pings through the controller with each probe protocol, to the
// testbed's host whose firewall drops ICMP echo requests and UDP and lets
// TCP in (a listener on one port, nothing on another, a third dropped).
class ProbeProtocolRunTest : public TestbedRunTest<Family> {
protected:
    ProbeProtocolRunTest() : TestbedRunTest(EchoSocketKind::Datagram) {}

    void SetUp() override
    {
        TestbedRunTest::SetUp();
        if (IsSkipped())
            return;
        settings().m_nHops = testbed::kFirewalledHops + 2;
        rig.frame.host = GetParam().firewalledHost;
    }

    QString dump() const { return rig.sinks.fragments().join('\n'); }
    bool written(const QString &fragment) const { return rig.indexOf(fragment) >= 0; }

    void use(ProbeProtocol protocol, int port)
    {
        rig.sinks.entries.clear();
        settings().m_nProbeProtocol = int(protocol);
        settings().m_nProbePort = port;
    }

};

TEST_P(ProbeProtocolRunTest, OnlyTheTcpTraceReachesTheFirewalledHost)
{
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        bool fast;
        bool reached;
        const char *target; // in the start line, after the host
    };
    const Case cases[] = {
        {"ICMP echo, dropped", ProbeProtocol::Icmp, true, false, ""},
        {"UDP, dropped", ProbeProtocol::Udp, true, false, " (UDP port 33434)"},
        {"TCP 443, one hop after the other", ProbeProtocol::Tcp, false, true, " (TCP port 443)"},
        {"TCP 443, fast trace", ProbeProtocol::Tcp, true, true, " (TCP port 443)"},
    };
    const QString host = GetParam().firewalledHost;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(c.protocol, testbed::kOpenPort);
        settings().m_fastTrace = c.fast;
        controller->OnTrace();
        ASSERT_TRUE(rig.waitIdle(120000)) << "trace did not end";
        const QStringList f = rig.sinks.fragments();
        ASSERT_FALSE(f.isEmpty());
        EXPECT_TRUE(f[0].startsWith(QStringLiteral(" \\par {Starting trace to %1%2 - ").arg(host, c.target)))
            << f[0].toStdString();
        EXPECT_EQ(f.last(), c.reached ? HostReached : HostNotReached) << dump().toStdString();
        const qsizetype destinationRows = f.filter(QStringLiteral("{ %1}\\cell").arg(host)).size();
        EXPECT_EQ(destinationRows, c.reached ? 1 : 0) << dump().toStdString();
        if (c.reached) {
            EXPECT_TRUE(f.filter(QStringLiteral("{ %1}\\cell").arg(host))[0].contains(
                QStringLiteral("{ %1}\\cell").arg(testbed::kFirewalledHops)));
        }
    }
}

TEST_P(ProbeProtocolRunTest, TcpPingAnswersBySynAckOrResetAndTimesOutWhereDropped)
{
    struct Case {
        const char *name;
        int port;
        bool successful;
    };
    const Case cases[] = {
        {"listening: SYN-ACK", testbed::kOpenPort, true},
        {"closed: RST", testbed::kClosedPort, true},
        {"dropped: time-out", testbed::kDroppedPort, false},
    };
    settings().m_nPackets = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use(ProbeProtocol::Tcp, c.port);
        controller->OnPing();
        ASSERT_TRUE(rig.waitIdle(30000)) << "ping did not end";
        EXPECT_TRUE(written(c.successful ? Successful : Unsuccessful)) << dump().toStdString();
        EXPECT_TRUE(written(lossLine(c.successful ? 2 : 0, 2, c.successful ? "0.0" : "100.0")))
            << dump().toStdString();
    }
}

TEST_P(ProbeProtocolRunTest, PingWithUdpSendsIcmpEchoes)
{
    // The firewall drops ICMP echo requests: the ping's requests are echoes.
    use(ProbeProtocol::Udp, testbed::kOpenPort);
    settings().m_nPackets = 1;
    controller->OnPing();
    ASSERT_TRUE(rig.waitIdle(30000)) << "ping did not end";
    EXPECT_TRUE(written(Unsuccessful)) << dump().toStdString();
}

// 20 rounds of a repeated UDP trace with varying flows through the router
// that balances over two equal-cost paths meet both routers of the middle
// hop, each with its share of the answers.
TEST_P(ProbeProtocolRunTest, VaryingFlowsShowBothPathsOfTheBalancedHop)
{
    constexpr quint32 Rounds = 20;
    QList<ProbeSample> samples;
    QObject::connect(controller, &ProbeController::probeSamples,
                     [&samples](const QList<ProbeSample> &batch) { samples += batch; });
    const auto latestRound = [&samples] { return samples.isEmpty() ? 0u : samples.back().round; };
    settings().m_bTraceContinuous = true;
    settings().m_nContInterval = 1;
    rig.frame.host = GetParam().ecmpHost;
    const QString a = GetParam().ecmpMiddleA;
    const QString b = GetParam().ecmpMiddleB;
    const QRegularExpression bothShares(QStringLiteral("^(%1 \\d+ %, %2|%2 \\d+ %, %1) \\d+ %$")
                                            .arg(QRegularExpression::escape(a), QRegularExpression::escape(b)));
    use(ProbeProtocol::Udp, testbed::kOpenPort);
    settings().m_bStableFlows = false;

    controller->OnTrace();
    const auto waitingAfterLastRound = [&] {
        return latestRound() == Rounds && controller->statusText() == " Continuous trace...1 seconds until next trace.";
    };
    ASSERT_TRUE(waitUntil(waitingAfterLastRound, 120000)) << dump().toStdString();
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));

    const QString cell = summaryAddress(rig.sinks.fragments(), testbed::kEcmpMiddleHop);
    EXPECT_TRUE(bothShares.match(cell).hasMatch()) << cell.toStdString() << "\n" << dump().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, ProbeProtocolRunTest, ::testing::Values(V4, V6),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Repeated traces with a stable flow through the router that balances over
// two equal-cost paths, rounds back to back: the probes of every round take
// the one path, so the balanced hop answers from the same router in every
// round, and every probe that reaches the destination, from the first
// round to the last, carries the same fields a load balancer hashes.
class StableFlowRunTest : public TestbedRunTest<std::tuple<Family, EchoSocketKind>> {
protected:
    StableFlowRunTest() : TestbedRunTest(std::get<1>(GetParam())) {}

    void SetUp() override
    {
        TestbedRunTest::SetUp();
        if (IsSkipped())
            return;
        if (!testbed::mayChangeTheTestbed())
            GTEST_SKIP() << "a packet socket in the destination's namespace needs root";
        settings().m_nContInterval = 0;
        settings().m_bStableFlows = true;
        settings().m_nProbePort = testbed::kOpenPort;
        rig.frame.host = family().ecmpHost;
        QObject::connect(controller, &ProbeController::probeSamples, [this](const QList<ProbeSample> &batch) {
            for (const ProbeSample &sample : batch) {
                if (sample.kind != ProbeSample::Kind::Trace)
                    continue;
                latestRound = std::max(latestRound, sample.round);
                if (sample.number == quint32(testbed::kEcmpMiddleHop) && sample.answered())
                    middleHop[sample.round].insert(sample.address);
            }
        });
    }

    const Family &family() const { return std::get<0>(GetParam()); }
    EchoSocketKind kind() const { return std::get<1>(GetParam()); }

    // Traces `rounds` rounds (and the one running when the repetition is
    // switched off) with the protocol.
    void traceRounds(ProbeProtocol protocol, quint32 rounds)
    {
        rig.sinks.entries.clear();
        latestRound = 0;
        middleHop.clear();
        settings().m_nProbeProtocol = int(protocol);
        settings().m_bTraceContinuous = true;
        controller->OnTrace();
        ASSERT_TRUE(waitUntil([&] { return latestRound >= rounds; }, 120000)) << dump().toStdString();
        settings().m_bTraceContinuous = false;
        ASSERT_TRUE(rig.waitIdle(20000)) << dump().toStdString();
    }

    QString dump() const { return rig.sinks.fragments().join('\n'); }

    quint32 latestRound = 0;
    std::map<quint32, std::set<QString>> middleHop; // by round: who answered at the balanced hop
};

TEST_P(StableFlowRunTest, EveryRoundTakesOnePathWithTheSameHashedFields)
{
    constexpr quint32 Rounds = 20;
    // UDP and TCP probes go from sockets of this process whatever the
    // socket kind: only ICMP echo comes from the probe helper.
    std::vector<ProbeProtocol> protocols{ProbeProtocol::Icmp};
    if (kind() == EchoSocketKind::Datagram)
        protocols.insert(protocols.end(), {ProbeProtocol::Udp, ProbeProtocol::Tcp});
    const char *prefix = std::getenv("RERUZA_TESTBED_PREFIX");
    ASSERT_NE(prefix, nullptr);
    const auto destination = platform::IpAddress::parse(QString::fromLatin1(family().ecmpHost)).value();
    for (const ProbeProtocol protocol : protocols) {
        const char *names[] = {"ICMP echo", "UDP", "TCP"};
        SCOPED_TRACE(names[int(protocol)]);
        std::string why;
        PacketCapture capture(std::string(prefix) + "h6", destination, &why);
        ASSERT_TRUE(capture.isOpen()) << why;
        traceRounds(protocol, Rounds);

        std::set<QString> routers;
        for (quint32 round = 1; round <= Rounds; ++round) {
            EXPECT_EQ(middleHop[round].size(), 1u) << "round " << round;
            routers.insert(middleHop[round].begin(), middleHop[round].end());
        }
        EXPECT_EQ(routers.size(), 1u) << QStringList(routers.begin(), routers.end()).join(", ").toStdString();

        const std::vector<PacketCapture::Flow> flows = capture.takeFlows();
        ASSERT_GE(flows.size(), std::size_t(Rounds)) << "probes of every round reach the destination";
        std::vector<PacketCapture::Flow> distinct;
        for (const PacketCapture::Flow &flow : flows) {
            if (std::find(distinct.begin(), distinct.end(), flow) == distinct.end())
                distinct.push_back(flow);
        }
        EXPECT_EQ(distinct.size(), 1u) << distinct.size() << " flows over " << flows.size() << " probes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FamiliesAndSocketKinds, StableFlowRunTest,
    ::testing::Combine(::testing::Values(V4, V6), ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Helper)),
    [](const auto &testInfo) {
        return std::string(std::get<0>(testInfo.param).name) + socketKindName(std::get<1>(testInfo.param));
    });
