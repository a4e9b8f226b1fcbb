#include "output/RtfLogFile.h"
#include "tests/support/ResultLines.h"
#include "tests/gui/log/LogChecks.h"
#include "tests/net/testbed/Topology.h"
#include "tests/support/ControllerRigTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using platform::EchoSocketKind;

namespace {

using ResultLines::summaryCells;

// %1 takes the number of rounds, so finding the title also proves how many rounds the summary
// counted.
const QString SummaryTitle = QStringLiteral("{\\b Trace statistics of %1 rounds:} \\par }");
const QString StartLine = QStringLiteral("{Starting trace to ");
const QString HostReached = QStringLiteral("{Host reached} \\par }");

// A packet filter rule in one of the testbed's routers, removed when the
// test ends.
class RouterFilter {
public:
    // `family`: nft's "ip" or "ip6".
    RouterFilter(const QString &role, const QString &chainRule, const QString &family = QStringLiteral("ip"))
        : m_namespace(qEnvironmentVariable("RERUZA_TESTBED_PREFIX") + role), m_family(family)
    {
        QProcess nft;
        nft.start("ip", {"netns", "exec", m_namespace, "nft", "-f", "-"});
        nft.waitForStarted(5000);
        nft.write(QStringLiteral("table %1 rzrepeat { chain c { %2 }; }").arg(family, chainRule).toUtf8());
        nft.closeWriteChannel();
        nft.waitForFinished(10000);
        m_ok = nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
    }
    ~RouterFilter()
    {
        QProcess::execute("ip", {"netns", "exec", m_namespace, "nft", "delete", "table", m_family, "rzrepeat"});
    }
    bool ok() const { return m_ok; }

private:
    QString m_namespace;
    QString m_family;
    bool m_ok = false;
};

// A change inside one of the testbed's routers (a sysctl, a route), undone
// when the test ends or the change is reverted.
class RouterChange {
public:
    RouterChange(const QString &role, const QStringList &change, const QStringList &undo)
        : m_namespace(qEnvironmentVariable("RERUZA_TESTBED_PREFIX") + role), m_undo(undo)
    {
        m_ok = QProcess::execute("ip", QStringList{"netns", "exec", m_namespace} + change) == 0;
    }
    ~RouterChange() { revert(); }
    void revert()
    {
        if (std::exchange(m_ok, false))
            QProcess::execute("ip", QStringList{"netns", "exec", m_namespace} + m_undo);
    }
    bool ok() const { return m_ok; }

private:
    QString m_namespace;
    QStringList m_undo;
    bool m_ok = false;
};

} // namespace

// "Trace continuously": rounds an interval apart until cancelled, the first
// round's rows in the Results pane, one summary table at the end.
class RepeatedTraceTest : public ControllerRigTest<EchoSocketKind> {
protected:
    RepeatedTraceTest() : ControllerRigTest(GetParam()) {}

    void SetUp() override
    {
        ControllerRigTest::SetUp();
        if (IsSkipped())
            return;
        settings().m_bTraceContinuous = true;
        settings().m_nContInterval = 1;
        settings().m_nTimeout = 1;
        QObject::connect(controller, &ProbeController::probeSamples,
                         [this](const QList<ProbeSample> &batch) { samples += batch; });
    }

    // Starts a repeated trace and waits for the wait after round `rounds`.
    void traceRounds(const QString &host, int rounds)
    {
        rig.frame.host = host;
        controller->OnTrace();
        for (int round = 1; round <= rounds; ++round) {
            // The status text is the same in every wait, so only the round of the latest sample
            // tells one wait from the next.
            const auto waitingAfter = [&] {
                return latestRound() == quint32(round)
                    && controller->statusText() == " Continuous trace...1 seconds until next trace.";
            };
            ASSERT_TRUE(waitUntil(waitingAfter, 60000)) << "round " << round << ":\n" << dump();
        }
    }

    // 0 before the first sample; rounds count from 1, so it matches none of them.
    quint32 latestRound() const { return samples.isEmpty() ? 0 : samples.back().round; }

    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &fragment : rig.sinks.fragments())
            n += fragment.contains(prefix) ? 1 : 0;
        return n;
    }

    std::string dump() const { return rig.sinks.fragments().join('\n').toStdString(); }
    QList<ProbeSample> samples;
};

TEST_P(RepeatedTraceTest, CancelDuringTheWaitWritesTheFirstRoundAndOneSummary)
{
    traceRounds(QStringLiteral("127.0.0.1"), 3);
    EXPECT_TRUE(controller->state().m_bTracing) << "the trace goes on between rounds";
    controller->OnTrace();
    // No round runs: the trace ends at once (the last round's thread may
    // still be on its way out).
    EXPECT_FALSE(controller->state().m_bTracing);
    EXPECT_TRUE(rig.waitIdle(5000));
    EXPECT_EQ(controller->statusText(), "Ready");

    // The first round's lines only.
    EXPECT_EQ(count(StartLine), 1) << dump();
    EXPECT_EQ(count(HostReached), 1) << dump();
    const QStringList f = rig.sinks.fragments();
    const int title = f.indexOf(SummaryTitle.arg(3));
    ASSERT_GE(title, 0) << dump();
    ASSERT_EQ(f.size(), title + 4) << "title, header, one hop and the closing sentence:\n" << dump();
    EXPECT_EQ(summaryCells(f[title + 1]),
              QStringList({"Hop", "Address", "Loss %", "Sent", "Last", "Avg", "Best", "Worst", "StDev", "Verdict"}));
    EXPECT_EQ(rig.sinks.entries[title + 1].style, 5);
    const QStringList hop = summaryCells(f[title + 2]);
    ASSERT_EQ(hop.size(), 10) << f[title + 2].toStdString();
    EXPECT_EQ(hop.mid(0, 4), QStringList({"1", "127.0.0.1", "0.0", "3"}));
    EXPECT_EQ(hop[9], "Too few rounds");
    EXPECT_EQ(f[title + 3], "{\\b Too few rounds to judge the path yet (3 of 10).} \\par }");

    // The Graph pane saw every round; the pane's samples carry them, after
    // the run's target, named once for all rounds.
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples[0].kind, ProbeSample::Kind::Target);
    EXPECT_EQ(samples[0].address, "127.0.0.1");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(samples[i].kind, ProbeSample::Kind::Trace);
        EXPECT_EQ(samples[i].round, quint32(i));
        EXPECT_EQ(samples[i].number, 1u);
        EXPECT_TRUE(samples[i].answered());
    }
}

TEST_P(RepeatedTraceTest, SwitchedOffDuringTheWaitEndsWithTheSummary)
{
    traceRounds(QStringLiteral("127.0.0.1"), 1);
    // Unlike a continuous ping, the trace runs no further round: the summary still counts 1.
    settings().m_bTraceContinuous = false;
    ASSERT_TRUE(rig.waitIdle(5000));
    EXPECT_GE(rig.indexOf(SummaryTitle.arg(1)), 0) << dump();
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(RepeatedTraceTest, CloseDuringTheWaitWritesNoSummary)
{
    traceRounds(QStringLiteral("127.0.0.1"), 2);
    // The rig is idle straight after this call, with no events pumped, and the exit line is the
    // last fragment.
    controller->closeRunningOperations();
    EXPECT_TRUE(rig.idle());
    EXPECT_TRUE(rig.sinks.fragments().last().startsWith("Exiting...Shutting down trace")) << dump();
    EXPECT_EQ(count(QStringLiteral("Trace statistics")), 0);
}

// Hop 1's router answers every second probe: over four rounds, half of
// them. (Three rounds of one probe each could only give a third or two
// thirds.) The table, in the log, is read back by LibreOffice.
TEST_P(RepeatedTraceTest, RouterDroppingEverySecondProbeShowsHalfLostInTheLog)
{
    if (!testbed::isActive())
        GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    RouterFilter halfSilent(QStringLiteral("r1"),
                            QStringLiteral("type filter hook output priority 0; "
                                           "icmp type time-exceeded numgen inc mod 2 == 0 drop;"));
    ASSERT_TRUE(halfSilent.ok());
    traceRounds(testbed::kFarHost, 4);
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));

    const QStringList f = rig.sinks.fragments();
    const int title = f.indexOf(SummaryTitle.arg(4));
    ASSERT_GE(title, 0) << dump();
    ASSERT_EQ(f.size(), title + 3 + testbed::kFarHostHops) << dump();
    EXPECT_EQ(summaryCells(f[title + 2]).mid(0, 4), QStringList({"1", testbed::kRouter1, "50.0", "4"}));
    EXPECT_EQ(summaryCells(f[title + 3]).mid(0, 4), QStringList({"2", testbed::kRouter2, "0.0", "4"}));
    EXPECT_EQ(summaryCells(f[title + 5]).mid(0, 4), QStringList({"4", testbed::kFarHost, "0.0", "4"}));

    QTemporaryDir dir;
    RtfLogFile log;
    const QString path = dir.filePath("trace.rtf");
    ASSERT_EQ(log.open(path), RtfLogFile::OpenResult::Opened);
    for (const QString &fragment : f)
        ASSERT_TRUE(log.appendEntry(fragment));
    log.close();
    const QString profile = QUrl::fromLocalFile(dir.filePath("lo")).toString();
    const LogChecks::ToolRun run = LogChecks::runTool(
        "soffice",
        {"--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "txt:Text", "--outdir",
         dir.path(), path},
        180'000);
    ASSERT_EQ(run.error, QString());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile text(dir.filePath("trace.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString words = LogChecks::wordsOf(QString::fromUtf8(text.readAll()));
    EXPECT_TRUE(words.contains("Trace statistics of 4 rounds:")) << words.toStdString();
    EXPECT_TRUE(words.contains("Hop Address Loss % Sent Last Avg Best Worst StDev")) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("1 %1 50.0 4").arg(testbed::kRouter1))) << words.toStdString();
}

// r3, the router before the far host, drops one in ten of the probes it
// would hand to the far host with their last hop to go: those of hop 4,
// the far host's. (Counting only them, not every echo request it forwards,
// fixes which rounds lose it: rounds 1, 11 and 21.) Those rounds take the
// far host's answer to the probe of hop 5 for their end. The summary still
// has the far host at hop 4 alone, with 3 of its 25 probes lost, and
// nothing beyond it; every hop's times, a fraction of a millisecond on
// these links, are not rounded down to 0.
TEST_P(RepeatedTraceTest, LossBeforeTheDestinationKeepsItAtItsOneHop)
{
    if (!testbed::isActive())
        GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    constexpr int Rounds = 25;
    RouterFilter lossy(QStringLiteral("r3"),
                       QStringLiteral("type filter hook forward priority 0; "
                                      "icmp type echo-request ip ttl 1 numgen inc mod 10 == 0 drop;"));
    ASSERT_TRUE(lossy.ok());
    traceRounds(testbed::kFarHost, Rounds);
    controller->OnTrace();
    ASSERT_TRUE(rig.waitIdle(10000));

    // The rounds that lost hop 4's probe reached the far host at hop 5.
    const auto farHostAt5 = std::count_if(samples.begin(), samples.end(), [](const ProbeSample &sample) {
        return sample.number == 5 && sample.address == testbed::kFarHost;
    });
    EXPECT_EQ(farHostAt5, 3) << "the filter's premise";

    const QStringList f = rig.sinks.fragments();
    const int title = f.indexOf(SummaryTitle.arg(Rounds));
    ASSERT_GE(title, 0) << dump();
    ASSERT_EQ(f.size(), title + 3 + testbed::kFarHostHops) << "nothing beyond the far host, then the sentence:\n"
                                                            << dump();
    const QStringList addresses{testbed::kRouter1, testbed::kRouter2, testbed::kRouter3, testbed::kFarHost};
    for (int hop = 1; hop <= testbed::kFarHostHops; ++hop) {
        const QStringList cells = summaryCells(f[title + 1 + hop]);
        ASSERT_EQ(cells.size(), 10) << f[title + 1 + hop].toStdString();
        const QString loss = hop == testbed::kFarHostHops ? QStringLiteral("12.0") : QStringLiteral("0.0");
        EXPECT_EQ(cells.mid(0, 4), QStringList({QString::number(hop), addresses[hop - 1], loss,
                                                QString::number(Rounds)}));
        // Last, Avg, Best and Worst.
        for (int column : {4, 5, 6, 7})
            EXPECT_GT(cells[column].toDouble(), 0.0) << "hop " << hop << ": " << cells.join(' ').toStdString();
    }
}

// --- Where the problem is: the summary's verdicts, route changes, alerts ---

// Rounds back to back (no wait between them), so that the dozens of rounds
// a verdict needs take seconds; the alert judges the last 10 rounds' probe
// of the destination, over 5 % loss.
class PathVerdictTest : public RepeatedTraceTest {
protected:
    void SetUp() override
    {
        RepeatedTraceTest::SetUp();
        if (IsSkipped())
            return;
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
        if (!testbed::mayChangeTheTestbed())
            GTEST_SKIP() << testbed::kNeedsRoot;
        settings().m_nContInterval = 0;
        settings().m_alertCheck = true;
        settings().m_alertLossPercent = 5;
        settings().m_alertRttMs = 1000;
        settings().m_alertProbes = 10;
    }

    void start(const QString &host)
    {
        rig.frame.host = host;
        controller->OnTrace();
    }
    bool reachRound(quint32 round)
    {
        return waitUntil([&] { return latestRound() >= round; }, 60000);
    }
    // Switched off, the running round is the last.
    void finish()
    {
        settings().m_bTraceContinuous = false;
        ASSERT_TRUE(rig.waitIdle(20000)) << dump();
    }

    // The summary's hop rows (their cells) and its closing sentence.
    struct Summary {
        QList<QStringList> rows;
        QString sentence;
    };
    Summary summary() const
    {
        static const QRegularExpression title(QStringLiteral(R"(^\{\\b Trace statistics of \d+ rounds:\} \\par \}$)"));
        static const QRegularExpression sentence(QStringLiteral(R"(^\{\\b (.*)\} \\par \}$)"));
        const QStringList f = rig.sinks.fragments();
        Summary table;
        const qsizetype at = f.indexOf(title);
        if (at < 0)
            return table;
        qsizetype row = at + 2;
        for (; row < f.size() && summaryCells(f[row]).size() == 10; ++row)
            table.rows.append(summaryCells(f[row]));
        if (row < f.size())
            table.sentence = sentence.match(f[row]).captured(1);
        return table;
    }
    static QStringList verdicts(const Summary &table)
    {
        QStringList column;
        for (const QStringList &row : table.rows)
            column.append(row.last());
        return column;
    }
};

// r2 answers ten time-exceeded a second after a burst of six (the
// kernel's token bucket per destination), fewer than the rounds back to
// back ask for: its own answers lose probes, the traffic through it none.
// (A slower bucket, emptied by the previous socket kind's run, would leave
// r2 silent throughout, which reads as a filter.)
TEST_P(PathVerdictTest, RateLimitedRouterOnlyLimitsItsAnswers)
{
    RouterChange limited(QStringLiteral("r2"),
                         {"sysctl", "-q", "-w", "net.ipv4.icmp_ratelimit=100", "net.ipv4.icmp_ratemask=2048"},
                         {"sysctl", "-q", "-w", "net.ipv4.icmp_ratelimit=0", "net.ipv4.icmp_ratemask=0"});
    ASSERT_TRUE(limited.ok());
    start(testbed::kFarHost);
    ASSERT_TRUE(reachRound(25)) << dump();
    finish();

    const Summary table = summary();
    ASSERT_EQ(table.rows.size(), testbed::kFarHostHops) << dump();
    EXPECT_EQ(verdicts(table), QStringList({"OK", "Answers limited (not real loss)", "OK", "OK"})) << dump();
    EXPECT_GT(table.rows[1][2].toDouble(), 0.0);
    EXPECT_EQ(table.rows[3][2], "0.0");
    EXPECT_EQ(table.sentence,
              "No loss to the destination; hop 2 (198.18.2.2) limits its answers, its loss is not real.");
    EXPECT_EQ(count(QStringLiteral("Alert")), 0) << dump();
}

// r2 drops one in ten of the probes it forwards to hops 3 and 4 (their time
// to live, already lowered, is 1 and 2 there): counted for each hop, so
// that the same rounds (1, 11, 21 ...) lose both, as they would lose the
// traffic through a lossy link. (One counter for all forwarded echoes
// would fall on the same places of every round, and the window's probes
// beyond the destination would take the drops.) The alert over the last
// ten rounds is on while every ten rounds lose one, and ends ten rounds
// after the drop is gone.
TEST_P(PathVerdictTest, RouterDroppingOneInTenStartsTheLossAtTheNextHop)
{
    auto lossy = std::make_unique<RouterFilter>(
        QStringLiteral("r2"), QStringLiteral("type filter hook forward priority 0; "
                                             "icmp type echo-request ip ttl 1 numgen inc mod 10 == 0 drop; "
                                             "icmp type echo-request ip ttl 2 numgen inc mod 10 == 0 drop;"));
    ASSERT_TRUE(lossy->ok());
    start(testbed::kFarHost);
    ASSERT_TRUE(reachRound(100)) << dump();
    EXPECT_EQ(count(QStringLiteral("  Alert: ")), 1) << dump();
    lossy.reset();
    const quint32 clean = latestRound() + 1;
    ASSERT_TRUE(reachRound(clean + 15)) << dump();
    finish();

    const Summary table = summary();
    ASSERT_EQ(table.rows.size(), testbed::kFarHostHops) << dump();
    const QStringList column = verdicts(table);
    EXPECT_EQ(column.mid(0, 2), QStringList({"OK", "OK"})) << dump();
    EXPECT_TRUE(column[2].startsWith("Loss starts here (")) << dump();
    EXPECT_EQ(column[3], "Carries the loss from hop 3") << dump();
    const double loss = table.rows[3][2].toDouble();
    EXPECT_GT(loss, 5.0);
    EXPECT_LE(loss, 10.0);
    static const QRegularExpression sentence(
        QStringLiteral(R"(^[\d.]+ % loss begins at hop 3 \(198\.18\.3\.2\) and continues to the destination\.$)"));
    EXPECT_TRUE(sentence.match(table.sentence).hasMatch()) << table.sentence.toStdString();
    EXPECT_EQ(count(QStringLiteral("  Alert: ")), 1) << dump();
    EXPECT_EQ(count(QStringLiteral("  Alert over: ")), 1) << dump();
}

// IPv6: r2 sends no time-exceeded at all, while the hops after it answer.
TEST_P(PathVerdictTest, FilteredRouterHasNoAnswer)
{
    RouterFilter silent(QStringLiteral("r2"),
                        QStringLiteral("type filter hook output priority 0; icmpv6 type time-exceeded drop;"),
                        QStringLiteral("ip6"));
    ASSERT_TRUE(silent.ok());
    start(testbed::kFarHost6);
    ASSERT_TRUE(reachRound(12)) << dump();
    finish();

    const Summary table = summary();
    ASSERT_EQ(table.rows.size(), testbed::kFarHostHops) << dump();
    EXPECT_EQ(verdicts(table), QStringList({"OK", "No answer (filtered, harmless)", "OK", "OK"})) << dump();
    EXPECT_EQ(table.sentence, "No loss to the destination.");
}

// IPv6: r2's unreachable route is replaced by one through r3, which has
// none: the trace's end moves from hop 2 to hop 3, one line says so.
TEST_P(PathVerdictTest, RouteReplacedMidRunIsOneLine)
{
    start(testbed::kUnreachableAddr6);
    ASSERT_TRUE(reachRound(5)) << dump();
    RouterChange through(QStringLiteral("r2"), {"ip", "-6", "route", "replace", "2001:db8:7::/64", "via", "2001:db8:3::2"},
                         {"ip", "-6", "route", "replace", "unreachable", "2001:db8:7::/64"});
    ASSERT_TRUE(through.ok());
    ASSERT_TRUE(reachRound(latestRound() + 6)) << dump();
    finish();

    EXPECT_EQ(count(QStringLiteral("Route change")), 1) << dump();
    EXPECT_EQ(count(QStringLiteral("  Route change: the destination is at hop 3 (was hop 2)")), 1) << dump();
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, PathVerdictTest,
                         ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const auto &testInfo) { return socketKindName(testInfo.param); });

INSTANTIATE_TEST_SUITE_P(SocketKinds, RepeatedTraceTest,
                         ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const auto &testInfo) { return socketKindName(testInfo.param); });
