#include "tests/net/names/DnsTestbed.h"
#include "tests/net/testbed/TestbedRunTest.h"
#include "tests/support/ResultLines.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

using platform::EchoSocketKind;
using namespace ResultLines;

namespace {

struct HopRow {
    quint32 hop;
    QString address;
    quint32 rttMs;
};

// Hop, address and round trip of a reply row (with or without the DNS
// column; either family).
std::optional<HopRow> parseHopRow(const QString &fragment)
{
    static const QRegularExpression row(
        QStringLiteral(R"(\\pard\\intbl \{ (\d+)\}\\cell \{ ([\d.a-f:]+)\}\\cell \{ (\d+)\}\\cell )"));
    const auto m = row.match(fragment);
    if (!m.hasMatch())
        return std::nullopt;
    return HopRow{m.captured(1).toUInt(), m.captured(2), m.captured(3).toUInt()};
}

// Hop number and text of a red failed-hop row.
std::optional<std::pair<quint32, QString>> parseFailedHop(const QString &fragment)
{
    // Here the cells are bare text and the row must end after the second one: "\pard\intbl  2
    // \cell  TIMED OUT \cell \row" gives 2 and "TIMED OUT". The double spaces are part of the
    // match.
    static const QRegularExpression row(
        QStringLiteral(R"(\\pard\\intbl  (\d+) \\cell  (.*) \\cell \\row)"));
    const auto m = row.match(fragment);
    if (!m.hasMatch())
        return std::nullopt;
    return std::make_pair(m.captured(1).toUInt(), m.captured(2));
}

// The hop addresses iputils' traceroute finds from the same namespace.
QStringList tracerouteHops(const QString &host)
{
    QProcess traceroute;
    // One ICMP probe per hop, numeric output, one second of waiting and at most ten hops: a run of
    // silent hops takes about ten seconds, well inside the limit below. A program that is missing
    // or too slow gives an empty list.
    traceroute.start("traceroute", {"-I", "-n", "-q", "1", "-w", "1", "-m", "10", host});
    if (!traceroute.waitForFinished(30000))
        return {};
    QStringList hops;
    // The heading line does not start with a number and is skipped. A silent hop prints "*", which
    // is kept so that a position in the list still tells the hop number.
    static const QRegularExpression line(QStringLiteral(R"(^\s*\d+\s+([\d.]+|\*))"));
    for (const QString &text : QString::fromLocal8Bit(traceroute.readAllStandardOutput()).split('\n')) {
        const auto m = line.match(text);
        if (m.hasMatch())
            hops.append(m.captured(1));
    }
    return hops;
}

// A packet filter rule in one of the testbed's namespaces, removed again
// when the test ends.
class NamespaceFilter {
public:
    NamespaceFilter(const QString &role, const QString &chainRule)
        : m_namespace(qEnvironmentVariable("RERUZA_TESTBED_PREFIX") + role)
    {
        // The caller's text fills the whole chain body, so it must hold the hook line as well as
        // the rule, each ended by a semicolon. The table name is fixed, and the destructor deletes
        // the table by that name.
        const QString script = QStringLiteral(
            "table ip rztest { chain c { %1 }; }").arg(chainRule);
        QProcess nft;
        nft.start("ip", {"netns", "exec", m_namespace, "nft", "-f", "-"});
        nft.waitForStarted(5000);
        nft.write(script.toUtf8());
        // With "-f -" nft reads its rules up to the end of its input. Without closing the channel
        // it would go on waiting for more and the wait below would run out.
        nft.closeWriteChannel();
        nft.waitForFinished(10000);
        m_ok = nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
    }
    // Runs on an early return from a failed ASSERT too, so the rule does not leak into the next
    // test. It waits for the deletion to finish.
    ~NamespaceFilter()
    {
        QProcess::execute("ip", {"netns", "exec", m_namespace, "nft", "delete", "table", "ip", "rztest"});
    }
    bool ok() const { return m_ok; }

private:
    QString m_namespace;
    bool m_ok = false;
};

} // namespace

// Whole traces through the controller and the real echo service, inside the
// namespace testbed, for each socket kind, with the fast trace off (one hop
// after the other) and on (hops in parallel): the rows must be the same.
class TraceRunTest : public TestbedRunTest<std::tuple<EchoSocketKind, bool>> {
protected:
    TraceRunTest() : TestbedRunTest(std::get<0>(GetParam())) {}

    void SetUp() override
    {
        TestbedRunTest::SetUp();
        if (IsSkipped())
            return;
        settings().m_fastTrace = fast();
    }

    bool fast() const { return std::get<1>(GetParam()); }

    // Returns while the trace is still running. OnTrace also serves as the cancel command when a
    // trace is under way, so call this only when the rig is idle.
    void startTrace(const QString &host)
    {
        rig.frame.host = host;
        controller->OnTrace();
    }

    // The ASSERT leaves only this helper: after a time-out the failure is recorded, but the
    // calling test goes on to its own checks.
    void runTrace(const QString &host)
    {
        startTrace(host);
        ASSERT_TRUE(rig.waitIdle(120000)) << "trace did not end";
    }

    // Rows come in the order they were written, not sorted, so comparisons with this list also
    // check the order. Headers, failed hops and messages are passed over.
    QList<HopRow> hopRows() const
    {
        QList<HopRow> rows;
        for (const auto &entry : rig.sinks.entries)
            if (auto row = parseHopRow(entry.fragment))
                rows.append(*row);
        return rows;
    }

    QStringList hopAddresses() const
    {
        QStringList addresses;
        for (const HopRow &row : hopRows())
            addresses.append(row.address);
        return addresses;
    }

    // Both the style number and the text must fit, so a failed hop written in another style is not
    // counted.
    QList<std::pair<quint32, QString>> failedHops() const
    {
        QList<std::pair<quint32, QString>> rows;
        for (const auto &entry : rig.sinks.entries)
            if (entry.style == 9)
                if (auto row = parseFailedHop(entry.fragment))
                    rows.append(*row);
        return rows;
    }

    QString dump() const { return rig.sinks.fragments().join('\n'); }
    QStringList fragments() const { return rig.sinks.fragments(); }

    // Traces the chain until the status says the next row waits for its
    // name (waitingStatus), then cancels or closes: the run must end at
    // once, and no row may come after the stop (the row waiting for its
    // name is abandoned, and every row behind it).
    void stopWhileTheRowWaitsForItsName(const char *waitingStatus, bool closing)
    {
        SCOPED_TRACE(closing ? "close" : "cancel");
        rig.sinks.entries.clear();
        startTrace(testbed::kChainHost);
        ASSERT_TRUE(rig.waitStatus(waitingStatus, 20000)) << dump().toStdString();
        const qsizetype written = rig.sinks.entries.size();

        QElapsedTimer sinceStop;
        sinceStop.start();
        if (closing)
            controller->closeRunningOperations();
        else
            controller->OnTrace();
        ASSERT_TRUE(rig.waitIdle(10000));
        std::cout << (closing ? "close" : "cancel") << " while \"" << waitingStatus << "\" took "
                  << sinceStop.elapsed() << " ms\n";
        EXPECT_LT(sinceStop.elapsed(), 1000);
        for (qsizetype i = written; i < rig.sinks.entries.size(); ++i)
            EXPECT_FALSE(parseHopRow(rig.sinks.entries[i].fragment))
                << "a row after the stop: " << rig.sinks.entries[i].fragment.toStdString();
    }

    // The fragments with the round-trip times left out: they differ from
    // run to run.
    QStringList rowsWithoutTimes() const
    {
        // The group keeps the address cell and the opening of the time cell, and only the digits
        // after it are replaced: times of 3 and 12 both become "#". The hop number has no cell
        // before it and stays, so a wrong number still shows as a difference.
        static const QRegularExpression time(QStringLiteral(R"((\\cell \{ [\d.]+\}\\cell \{ )\d+\})"));
        QStringList rows = fragments();
        for (QString &row : rows)
            row.replace(time, QStringLiteral("\\1#}"));
        return rows;
    }

};

TEST_P(TraceRunTest, ChainOfFourRoutersMatchesTraceroute)
{
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    runTrace(testbed::kChainHost);

    const QStringList expected = tracerouteHops(testbed::kChainHost);
    ASSERT_EQ(expected, (QStringList{testbed::kRouter1, testbed::kRouter2, testbed::kRouter3,
                                     testbed::kRouter4, testbed::kChainHost}));
    EXPECT_EQ(hopAddresses(), expected) << dump().toStdString();
    const QList<HopRow> rows = hopRows();
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].hop, quint32(i + 1));

    const QStringList f = fragments();
    EXPECT_TRUE(f[0].startsWith(" \\par {Starting trace to 198.18.11.2 - Mar 05, 2026  07:08:09}"));
    EXPECT_TRUE(f[1].contains("{\\b  Hops}\\cell"));
    EXPECT_EQ(rig.sinks.entries[1].style, 5);
    EXPECT_EQ(f.last(), HostReached);
    EXPECT_EQ(rig.sinks.entries.last().style, 2);
    EXPECT_EQ(f.indexOf(HostNotReached), -1);
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(TraceRunTest, HopLimitOneListsTheFirstRouterOnly)
{
    // The host lies five hops away, so the limit ends the trace at the first router and the
    // closing line must say that the host was not reached.
    settings().m_nHops = 1;
    runTrace(testbed::kChainHost);

    EXPECT_EQ(hopAddresses(), QStringList{testbed::kRouter1}) << dump().toStdString();
    EXPECT_EQ(fragments().last(), HostNotReached);
}

TEST_P(TraceRunTest, SilentRouterGivesRedRowOnlyWhenVerbose)
{
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    // r2 answers nothing when the time-to-live runs out.
    NamespaceFilter silent("r2", "type filter hook output priority 0; icmp type time-exceeded drop;");
    ASSERT_TRUE(silent.ok());

    runTrace(testbed::kFarHost);
    EXPECT_EQ(hopAddresses(), (QStringList{testbed::kRouter1, testbed::kRouter3, testbed::kFarHost}));
    const auto failed = failedHops();
    ASSERT_EQ(failed.size(), 1) << dump().toStdString();
    EXPECT_EQ(failed[0].first, 2u);
    EXPECT_EQ(failed[0].second, "TIMED OUT");

    rig.sinks.entries.clear();
    settings().m_bVerbose = false;
    runTrace(testbed::kFarHost);
    EXPECT_TRUE(failedHops().isEmpty());
    QList<quint32> hops;
    for (const HopRow &row : hopRows())
        hops.append(row.hop);
    EXPECT_EQ(hops, (QList<quint32>{1, 3, 4})) << "hop 2 is missing from the table";
}

TEST_P(TraceRunTest, DestinationDroppingEchoRequestsIsStillTraced)
{
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    NamespaceFilter deaf("h4", "type filter hook input priority 0; icmp type echo-request drop;");
    ASSERT_TRUE(deaf.ok());
    settings().m_nHops = 5;
    runTrace(testbed::kChainHost);

    const QStringList f = fragments();
    const int notContacted = f.indexOf("{198.18.11.2 could not be contacted.} \\par }");
    ASSERT_EQ(notContacted, 1) << dump().toStdString();
    EXPECT_EQ(rig.sinks.entries[1].style, 1);
    EXPECT_EQ(f[2], " \\par }");
    EXPECT_TRUE(f[3].contains("{\\b  Hops}\\cell"));
    EXPECT_EQ(hopAddresses(), (QStringList{testbed::kRouter1, testbed::kRouter2, testbed::kRouter3,
                                           testbed::kRouter4}));
    const auto failed = failedHops();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].first, 5u);
    EXPECT_EQ(f.last(), HostNotReached);
}

TEST_P(TraceRunTest, CancelWhileContactingWritesOnlyTheCancelLine)
{
    // The beep is switched on so that the count of zero at the end proves that a cancel at this
    // stage stays quiet.
    settings().m_bBeep = 1;
    startTrace(testbed::kBlackholeAddr);
    ASSERT_TRUE(rig.waitStatus("Contacting host", 5000));

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    // The second call while the trace runs is the cancel.
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));
    std::cout << "cancel while contacting took " << sinceCancel.elapsed() << " ms\n";
    EXPECT_LT(sinceCancel.elapsed(), 1000);

    const QStringList f = fragments();
    // Starting line, cancel request and cancel result: a fourth fragment would mean that the hop
    // table had been begun.
    ASSERT_EQ(f.size(), 3) << dump().toStdString();
    EXPECT_EQ(f[1], "{Canceling trace...} \\par }");
    EXPECT_EQ(f[2], TraceCanceled);
    EXPECT_EQ(rig.sinks.entries[2].style, 3);
    // Gives a beep that is still queued the chance to arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.frame.beeps, 0);
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(TraceRunTest, CancelDuringHopsWithLongTimeOut)
{
    // With so long a time-out, an end within a second can only come from waking the waiting echo,
    // not from the echo running out by itself.
    settings().m_nTimeout = 99;
    settings().m_bBeep = 1;
    startTrace(testbed::kBlackholeAddr);
    // Hop 3 is the router that drops the packets silently.
    ASSERT_TRUE(rig.waitStatus("Tracing: Pinging hop 3...", 20000)) << dump().toStdString();
    pumpEvents(300); // the worker is now waiting in its echo

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    controller->OnTrace();
    // Read before any events are processed, so OnTrace itself must set this text.
    EXPECT_EQ(controller->statusText(), "Cancelling trace...");
    ASSERT_TRUE(rig.waitIdle(10000));
    std::cout << "cancel during the hops took " << sinceCancel.elapsed() << " ms\n";
    EXPECT_LT(sinceCancel.elapsed(), 1000);

    const QStringList f = fragments();
    ASSERT_GE(f.size(), 2);
    EXPECT_EQ(f.mid(f.size() - 2), (QStringList{TraceCanceled, HostNotReached})) << dump().toStdString();
    EXPECT_EQ(hopAddresses(), (QStringList{testbed::kRouter1, testbed::kRouter2}));
    EXPECT_TRUE(failedHops().isEmpty()) << "a cancelled hop gets no row";
    QCoreApplication::processEvents();
    // Unlike a cancel while contacting the host, one during the hops does beep, and exactly once.
    EXPECT_EQ(rig.frame.beeps, 1);
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(TraceRunTest, CloseDuringTraceWritesTheSameLinesWithoutReady)
{
    settings().m_nTimeout = 99;
    startTrace(testbed::kBlackholeAddr);
    ASSERT_TRUE(rig.waitStatus("Tracing: Pinging hop 3...", 20000));
    pumpEvents(300); // the worker is now waiting in its echo

    controller->closeRunningOperations();
    // Checked without waiting: closeRunningOperations must not return before the worker has ended.
    // The rig's destructor calls it again, so it must also cope with an idle controller.
    EXPECT_TRUE(rig.idle());
    const QStringList f = fragments();
    const int exiting = f.indexOf("Exiting...Shutting down trace operation first...\\par }");
    ASSERT_GE(exiting, 0) << dump().toStdString();
    EXPECT_EQ(f.mid(exiting + 1), (QStringList{TraceCanceled, HostNotReached}));
    EXPECT_EQ(controller->statusText(), "Exiting...Shutting down trace operation first...");
}

// The fourth hop's reverse name goes to a name server that never answers
// (the testbed's server passes it on to a silent one); cancel and close
// answer at once all the same.
TEST_P(TraceRunTest, SilentNameServerHoldsNeitherCancelNorClose)
{
    if (!dnsbed::isActive())
        GTEST_SKIP() << "needs the testbed's name server";
    settings().m_bTraceDNS = true;
    for (const bool closing : {false, true})
        stopWhileTheRowWaitsForItsName("Looking up DNS name for hop 4", closing);
}

// No name server answers at all: the look-ups of every hop are pending at
// once when the first row waits for its name. Cancel and close abandon
// them all at once.
TEST_P(TraceRunTest, NoNameServerAnsweringHoldsNeitherCancelNorClose)
{
    if (!dnsbed::isActive())
        GTEST_SKIP() << "needs the testbed's resolver configuration";
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    dnsbed::SilentNameServer silent;
    ASSERT_TRUE(silent.ok());
    settings().m_bTraceDNS = true;
    for (const bool closing : {false, true})
        stopWhileTheRowWaitsForItsName("Looking up DNS name for hop 1", closing);
}

TEST_P(TraceRunTest, DnsNamesOfRoutersWithAndWithoutReverseRecords)
{
    if (!dnsbed::isActive())
        GTEST_SKIP() << "needs the testbed's name server (dnsmasq)";
    settings().m_bTraceDNS = true;
    runTrace(testbed::kFarHost);

    const QStringList f = fragments();
    EXPECT_TRUE(f[1].contains("{\\b  DNS Name} \\cell")) << "the header with the DNS column";
    QStringList names;
    for (const QString &fragment : f) {
        // Both patterns are tied to the end of the row, so only the last cell counts. A name
        // follows "{ " directly, while the placeholder starts with a colour code, so no cell fits
        // both. The "grey:" prefix keeps the placeholder apart from a real name in the list.
        static const QRegularExpression named(QStringLiteral(R"(\\cell \{ ([^{}]+)\}\\cell \\row)"));
        static const QRegularExpression unnamed(QStringLiteral(R"(\\cell \{\\cf1  (.+)\}\\cell \\row)"));
        if (const auto grey = unnamed.match(fragment); grey.hasMatch())
            names.append("grey:" + grey.captured(1));
        else if (const auto name = named.match(fragment); name.hasMatch())
            names.append(name.captured(1));
    }
    EXPECT_EQ(names, (QStringList{dnsbed::kRouter1Name, "grey:No DNS Name Found", dnsbed::kRouter3Name,
                                  dnsbed::kFarName}))
        << dump().toStdString();
    EXPECT_EQ(f.last(), HostReached);
}

// Every hop's reverse look-up waits out the time-out of a name server that
// does not answer. The look-ups run side by side, so the trace takes about
// one time-out, not one per hop, and every round trip is the network's,
// not the time the hop's row waited for its name.
TEST_P(TraceRunTest, SilentNameServerCostsOneTimeOutAndNoRoundTrip)
{
    if (!dnsbed::isActive())
        GTEST_SKIP() << "needs the testbed's resolver configuration";
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    dnsbed::SilentNameServer silent;
    ASSERT_TRUE(silent.ok());
    settings().m_bTraceDNS = true;
    for (const char *host : {testbed::kChainHost, testbed::kChainHost6}) {
        SCOPED_TRACE(host);
        rig.sinks.entries.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        runTrace(host);
        const qint64 tookMs = elapsed.elapsed();

        const QList<HopRow> rows = hopRows();
        QStringList rtts;
        for (const HopRow &row : rows)
            rtts.append(QString::number(row.rttMs));
        std::cout << host << ": trace took " << tookMs << " ms, round trips " << rtts.join(' ').toStdString()
                  << " ms\n";
        ASSERT_EQ(rows.size(), 5) << dump().toStdString();
        for (const HopRow &row : rows)
            EXPECT_LT(row.rttMs, 100u) << "hop " << row.hop << "\n" << dump().toStdString();
        EXPECT_LT(tookMs, 2 * std::chrono::milliseconds(dnsbed::kLookupTimeout).count())
            << "the look-ups did not run side by side";
        EXPECT_EQ(fragments().last(), HostReached);
    }
}

// A silent router, and a destination that drops echo requests: the fast
// trace writes what the trace one hop after the other writes.
TEST_P(TraceRunTest, FastTraceWritesTheRowsOfTheOneByOneTrace)
{
    if (!fast())
        GTEST_SKIP() << "compares both ways itself";
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    struct Case {
        const char *name;
        const char *role;
        const char *rule;
        const char *host;
    } const cases[] = {
        {"SilentRouter", "r3", "type filter hook output priority 0; icmp type time-exceeded drop;",
         testbed::kChainHost},
        {"SilentDestination", "h4", "type filter hook input priority 0; icmp type echo-request drop;",
         testbed::kChainHost},
    };
    settings().m_nHops = 6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NamespaceFilter filter(c.role, c.rule);
        ASSERT_TRUE(filter.ok());
        QStringList written[2];
        for (const bool parallel : {false, true}) {
            rig.sinks.entries.clear();
            settings().m_fastTrace = parallel;
            runTrace(c.host);
            written[parallel] = rowsWithoutTimes();
        }
        EXPECT_EQ(written[1], written[0]) << dump().toStdString();
        EXPECT_FALSE(failedHops().isEmpty()) << "the silent hop has its red row";
    }
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, TraceRunTest,
                         ::testing::Combine(::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                                            ::testing::Bool()),
                         [](const auto &testInfo) {
                             return socketKindName(std::get<0>(testInfo.param))
                                 + (std::get<1>(testInfo.param) ? "Fast" : "OneByOne");
                         });
