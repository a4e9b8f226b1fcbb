// Traces with "Find path MTU" through the controller and the real echo
// service in the namespace testbed (topology.sh: build_path_mtu), for each
// socket kind and both families: the lines name the MTU of the 1400 and
// 1280 links at the hops behind them, the black hole between the right
// hops, the rows stay those of a trace without the option, and a cancel
// during the search answers at once. Skips outside the testbed.

#include "tests/support/ResultLines.h"
#include "tests/net/testbed/TestbedRunTest.h"
#include "tests/support/EventWait.h"

#include "stats/HopTable.h"
#include "stats/StatisticsText.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <tuple>

using platform::EchoSocketKind;

namespace {

using ResultLines::summaryCells;

QString fromHop(int mtu, int hop, const char *address)
{
    return QStringLiteral("{Path MTU %1 from hop %2 (%3)} \\par }").arg(mtu).arg(hop).arg(address);
}

QString blackHole(int lastHop, const char *lastAddress, int firstHop, const char *firstAddress, int largest)
{
    return QStringLiteral("{PMTU black hole between hop %1 (%2) and hop %3 (%4): packets over %5 bytes vanish} "
                          "\\par }")
        .arg(lastHop)
        .arg(lastAddress)
        .arg(firstHop)
        .arg(firstAddress)
        .arg(largest);
}

bool isPathMtuLine(const QString &fragment)
{
    return fragment.startsWith("{Path MTU ") || fragment.startsWith("{PMTU black hole ");
}

// The sysctl that makes a Linux router append interface information
// (recent kernels only).
bool kernelAppendsInterfaceInformation(bool v6)
{
    return std::filesystem::exists(v6 ? "/proc/sys/net/ipv6/icmp/errors_extension_mask"
                                      : "/proc/sys/net/ipv4/icmp_errors_extension_mask");
}

using Param = std::tuple<EchoSocketKind, bool>; // socket kind, IPv6

} // namespace

class PathMtuTraceTest : public TestbedRunTest<Param> {
protected:
    PathMtuTraceTest() : TestbedRunTest(std::get<0>(GetParam())) {}

    void SetUp() override
    {
        TestbedRunTest::SetUp();
        if (IsSkipped())
            return;
        settings().m_findPathMtu = true;
    }

    bool v6() const { return std::get<1>(GetParam()); }
    const char *pick(const char *v4, const char *v6address) const { return v6() ? v6address : v4; }

    void startTrace(const char *host)
    {
        rig.sinks.entries.clear();
        rig.frame.host = QString::fromLatin1(host);
        controller->OnTrace();
    }

    // A new path's first IPv6 packets may wait for neighbour discovery (the
    // routers' addresses become usable a moment after the testbed is up):
    // the destination answers once before a case traces it.
    void expectReachable(const char *host)
    {
        const auto destination = platform::IpAddress::parse(QString::fromLatin1(host)).value();
        const int handle = rig.echo->createHandle(destination.family());
        ASSERT_NE(handle, platform::EchoService::InvalidHandle);
        platform::EchoRequest request;
        request.destination = destination;
        request.data = QByteArrayLiteral("Vel");
        request.timeout = std::chrono::seconds(1);
        bool reached = false;
        for (int attempt = 0; attempt < 5 && !reached; ++attempt)
            reached = rig.echo->echo(handle, request).isReplyFrom(destination);
        rig.echo->closeHandle(handle);
        ASSERT_TRUE(reached) << host << " never answered";
    }

    void runTrace(const char *host)
    {
        expectReachable(host);
        if (HasFatalFailure())
            return;
        startTrace(host);
        ASSERT_TRUE(rig.waitIdle(120000)) << "trace did not end";
    }

    QStringList pathMtuLines() const
    {
        QStringList lines;
        for (const QString &fragment : rig.sinks.fragments())
            if (isPathMtuLine(fragment))
                lines.append(fragment);
        return lines;
    }

    // The rows and lines with the round trips left out: they differ from
    // run to run.
    QStringList withoutTimes(QStringList fragments) const
    {
        static const QRegularExpression time(QStringLiteral(R"((\\cell \{ [\d.a-f:]+\}\\cell \{ )\d+\})"));
        for (QString &fragment : fragments)
            fragment.replace(time, QStringLiteral("\\1#}"));
        return fragments;
    }

    QString dump() const { return rig.sinks.fragments().join('\n'); }

};

TEST_P(PathMtuTraceTest, NamesTheMtuOfEachSmallerLinkAtTheHopBehindIt)
{
    runTrace(pick(testbed::kMtuHost, testbed::kMtuHost6));
    EXPECT_EQ(pathMtuLines(),
              (QStringList{fromHop(testbed::kMtuLink1, 3, pick(testbed::kMtuRouter2, testbed::kMtuRouter2_6)),
                           fromHop(testbed::kMtuLink2, 4, pick(testbed::kMtuRouter3, testbed::kMtuRouter3_6))}))
        << dump().toStdString();
    EXPECT_NE(rig.sinks.fragments().indexOf(ResultLines::HostReached), -1) << dump().toStdString();
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(PathMtuTraceTest, BlackHoleLiesBetweenTheRouterThatKeepsQuietAndTheHopBehindIt)
{
    runTrace(pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6));
    const char *router = pick(testbed::kBlackHoleRouter, testbed::kBlackHoleRouter6);
    const char *host = pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6);
    EXPECT_EQ(pathMtuLines(),
              (QStringList{fromHop(testbed::kMtuLink2, 4, host), blackHole(3, router, 4, host, testbed::kMtuLink2)}))
        << dump().toStdString();
}

// The option adds its lines after the rows (and the line that the host was
// reached); everything else is what the trace without it writes.
TEST_P(PathMtuTraceTest, RowsAreThoseOfTheTraceWithoutTheOption)
{
    const char *host = pick(testbed::kMtuHost, testbed::kMtuHost6);
    settings().m_findPathMtu = false;
    runTrace(host);
    const QStringList without = withoutTimes(rig.sinks.fragments());
    ASSERT_TRUE(pathMtuLines().isEmpty()) << dump().toStdString();

    settings().m_findPathMtu = true;
    runTrace(host);
    QStringList with = withoutTimes(rig.sinks.fragments());
    ASSERT_FALSE(pathMtuLines().isEmpty()) << dump().toStdString();
    with.removeIf(isPathMtuLine);
    EXPECT_EQ(with, without);
}

// Large probes vanish at the black hole for the whole time-out: a cancel
// while the search waits ends the trace at once, without its lines.
TEST_P(PathMtuTraceTest, CancelDuringTheSearchAnswersAtOnce)
{
    settings().m_nTimeout = 99;
    expectReachable(pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6));
    startTrace(pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6));
    ASSERT_TRUE(rig.waitStatus("Tracing: Finding the path MTU at hop 4", 60000)) << dump().toStdString();
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));
    std::cout << "cancel during the path MTU search took " << sinceCancel.elapsed() << " ms\n";
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(pathMtuLines().isEmpty()) << dump().toStdString();
    EXPECT_NE(rig.sinks.fragments().indexOf(ResultLines::TraceCanceled), -1) << dump().toStdString();
}

// A repeated trace with the option: the Graph pane's per-hop table (the
// same StatisticsText over the samples the pane gets) and the summary show
// each hop's MTU and the interface its router named, as the last columns.
TEST_P(PathMtuTraceTest, PerHopTableAndSummaryShowMtuAndInterfaceNames)
{
    if (!kernelAppendsInterfaceInformation(v6()))
        GTEST_SKIP() << "this kernel appends no interface information to ICMP errors";
    const char *host = pick(testbed::kMtuHost, testbed::kMtuHost6);
    expectReachable(host);
    settings().m_bTraceContinuous = true;
    settings().m_nContInterval = 1;
    HopTable paneTable;
    QObject::connect(controller, &ProbeController::probeSamples, [&](const QList<ProbeSample> &batch) {
        for (const ProbeSample &sample : batch)
            paneTable.add(sample);
    });
    startTrace(host);
    ASSERT_TRUE(waitUntil([&] { return paneTable.rounds() >= 2
                                     && controller->statusText().startsWith(" Continuous trace..."); },
                          60000))
        << dump().toStdString();
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));

    const QStringList expectedTitles{"Hop", "Address", "Loss %", "Sent", "Last", "Avg", "Best", "Worst", "StDev",
                                     "MTU", "Interface"};
    // Hop, address, MTU, interface: r1 (hop 1) appends nothing.
    const QList<QStringList> expected{
        {"2", pick(testbed::kMtuRouter1, testbed::kMtuRouter1_6), "1500", "to-r1"},
        {"3", pick(testbed::kMtuRouter2, testbed::kMtuRouter2_6), "1400", "to-mtu1"},
    };
    const auto pathOf = [](const QStringList &cells) {
        return QStringList{cells[0], cells[1], cells[9], cells[10]};
    };

    const QList<HopTable::Hop> hops = paneTable.hops();
    EXPECT_EQ(StatisticsText::hopTableTitles(hops), expectedTitles);
    const QList<QStringList> paneRows = StatisticsText::hopTableRows(hops);
    ASSERT_GE(paneRows.size(), 5) << dump().toStdString();
    EXPECT_EQ(pathOf(paneRows[1]), expected[0]);
    EXPECT_EQ(pathOf(paneRows[2]), expected[1]);
    EXPECT_EQ(paneRows[3][9], "1280");
    EXPECT_EQ(paneRows[3][10], "") << "r3 appends nothing";

    const QStringList f = rig.sinks.fragments();
    const auto summary = std::find_if(f.begin(), f.end(),
                                      [](const QString &line) { return line.startsWith("{\\b Trace statistics of "); });
    const qsizetype title = summary == f.end() ? -1 : summary - f.begin();
    ASSERT_GE(title, 0) << dump().toStdString();
    ASSERT_GE(f.size(), title + 5) << dump().toStdString();
    // The summary ends with each hop's verdict.
    EXPECT_EQ(summaryCells(f[title + 1]), expectedTitles + QStringList{QStringLiteral("Verdict")});
    EXPECT_EQ(pathOf(summaryCells(f[title + 3])), expected[0]) << f[title + 3].toStdString();
    EXPECT_EQ(pathOf(summaryCells(f[title + 4])), expected[1]) << f[title + 4].toStdString();
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, PathMtuTraceTest,
                         ::testing::Combine(::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw,
                                                              EchoSocketKind::Helper),
                                            ::testing::Bool()),
                         [](const auto &testInfo) {
                             return socketKindName(std::get<0>(testInfo.param))
                                 + (std::get<1>(testInfo.param) ? "6" : "4");
                         });
