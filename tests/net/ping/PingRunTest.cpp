/*
 * Pings real addresses through the controller and checks the lines it leaves in the recording
 * sinks. A test sets the options, starts a run with startPing() or runPing(), and then reads the
 * recorded fragments either by position or through the row parsers. Pressing Ping while a run is
 * active cancels it, so the cancel tests call the same command twice. Entries pile up across runs
 * within one test, so a test that pings again clears them first. Tests that need routers or silent
 * addresses skip themselves outside the namespace testbed.
 */
#include "tests/net/testbed/Topology.h"
#include "tests/support/ControllerRigTest.h"
#include "tests/support/ResultLines.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>


using platform::EchoService;
using platform::EchoSocketKind;
using namespace ResultLines;

namespace {

// Still holds %1 after stamped(), so each test fills in its own host with arg().
const QString StartLine = stamped(QStringLiteral("Starting ping to %1 - "));

bool inTestbed()
{
    return testbed::isActive();
}

// Forgets learned path MTUs, so the small link's router answers again.
void flushRouteCache()
{
    // execute() blocks until the command has ended, so the cache is flushed before the caller
    // starts its ping. The exit code is not looked at.
    QProcess::execute("ip", {"route", "flush", "cache"});
}

// The cells of a ping reply row: number, address, RTT, TTL, bytes.
struct ReplyRow {
    quint32 number;
    QString address;
    quint32 rtt;
    quint32 ttl;
    quint32 bytes;
};

// Gives nothing for a fragment that is not a reply row. Callers rely on this to pick the replies
// out of a pane that also holds headers, failures and closing lines.
std::optional<ReplyRow> parseReplyRow(const QString &fragment)
{
    static const QRegularExpression row(QStringLiteral(
        R"(\\pard\\intbl  (\d+) \\cell \\pard\\intbl ([\d.:a-f]+)  \\cell \\pard\\intbl  (\d+) \\cell )"
        R"(\\pard\\intbl  (\d+) \\cell \\pard\\intbl  (\d+) \\cell \\row)"));
    const auto m = row.match(fragment);
    if (!m.hasMatch())
        return std::nullopt;
    return ReplyRow{m.captured(1).toUInt(), m.captured(2), m.captured(3).toUInt(),
                    m.captured(4).toUInt(), m.captured(5).toUInt()};
}

// The text in the second cell of a red failure row.
QString failureRowText(const QString &fragment)
{
    // Without a match captured(1) is an empty string, so a failure row of another shape still
    // counts in failureRows() and shows up as an empty text in the comparison.
    static const QRegularExpression row(QStringLiteral(R"(\\cell  \{(.*)\} \\cell \\row)"));
    return row.match(fragment).captured(1);
}

} // namespace

// A whole ping run through the controller and the real echo service, for
// each socket kind. The fake frame only stands in for the window.
class PingRunTest : public ControllerRigTest<EchoSocketKind> {
protected:
    PingRunTest() : ControllerRigTest(GetParam()) {}

    void startPing(const QString &host)
    {
        // The host must be in the frame before the command runs, because OnPing() takes no
        // argument.
        rig.frame.host = host;
        controller->OnPing();
    }

    // Runs a ping to the end; the run is bounded by its own time-outs.
    void runPing(const QString &host, int limitMs = 60000)
    {
        startPing(host);
        // A fatal failure here leaves runPing() alone; the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(rig.waitIdle(limitMs)) << "ping did not end";
    }

    bool runEnded() const { return rig.idle(); }

    // Parses the recorded entries afresh on each call, so it can also be used while a run is still
    // adding rows, as the cancel tests do.
    QList<ReplyRow> replyRows() const
    {
        QList<ReplyRow> rows;
        for (const auto &entry : sinks.entries)
            if (auto row = parseReplyRow(entry.fragment))
                rows.append(*row);
        return rows;
    }

    QStringList failureRows() const
    {
        QStringList rows;
        // Failure rows are told apart by their style number, not by their text, so the text itself
        // can be compared in full.
        for (const auto &entry : sinks.entries)
            if (entry.style == 9)
                rows.append(failureRowText(entry.fragment));
        return rows;
    }

    int indexOf(const QString &fragment) const { return rig.indexOf(fragment); }

    // These references bind after the base class is constructed, which is what makes rig usable
    // here.
    FakeFrame &frame = rig.frame;
    RecordingSinks &sinks = rig.sinks;
};

TEST_P(PingRunTest, LoopbackFivePacketsWithDefaults)
{
    runPing("127.0.0.1");

    const QStringList f = sinks.fragments();
    // One start line, one table header, five rows and three closing lines make ten. The closing
    // lines therefore begin at index 2 + 5 = 7.
    ASSERT_EQ(f.size(), 10) << f.join('\n').toStdString();
    EXPECT_EQ(f[0], StartLine.arg("127.0.0.1"));
    EXPECT_EQ(sinks.entries[0].style, 2);
    EXPECT_TRUE(f[1].startsWith("{\\colortbl;\\red160\\green160\\blue160;}\\trowd"));
    EXPECT_EQ(sinks.entries[1].style, 5);

    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, quint32(i + 1));
        EXPECT_EQ(rows[i].address, "127.0.0.1");
        EXPECT_GT(rows[i].ttl, 0u);
        EXPECT_EQ(rows[i].bytes, 64u) << "the default 64-character banner comes back whole";
    }
    EXPECT_EQ(f[7], Successful);
    EXPECT_EQ(sinks.entries[7].style, 2);
    // The first number is the replies, the second the requests sent; a run without replies gives
    // lossLine(0, 2, "100.0").
    EXPECT_EQ(f[8], lossLine(5, 5, "0.0"));
    EXPECT_TRUE(f[9].startsWith("{Round Trip Time (in milliseconds) Maximum/ Minimum/Average: "));
    EXPECT_EQ(controller->statusText(), "Ready");
    EXPECT_EQ(frame.history, QStringList{"127.0.0.1"});
    // The run must have given back its echo handle by the time it counts as ended.
    EXPECT_EQ(rig.echo->openHandles(), 0u);
}

// IPv6 loopback, typed bare or in brackets: the same lines, the table with
// its wide address column, the reply's hop limit in the TTL column.
TEST_P(PingRunTest, Ipv6LoopbackPingsLikeIpv4)
{
    for (const QString &host : {QStringLiteral("::1"), QStringLiteral("[::1]")}) {
        SCOPED_TRACE(host.toStdString());
        // The second host would otherwise find its lines after those of the first, and the fixed
        // positions below would be off.
        sinks.entries.clear();
        settings().m_nPackets = 3;
        runPing(host);

        const QStringList f = sinks.fragments();
        // Start line, header, three rows and three closing lines: 1 + 1 + 3 + 3 = 8.
        ASSERT_EQ(f.size(), 8) << f.join('\n').toStdString();
        EXPECT_EQ(f[0], StartLine.arg(host));
        EXPECT_TRUE(f[1].contains("\\cellx1000 ") && f[1].contains("\\cellx6000 ")
                    && f[1].contains("\\cellx10000 "))
            << f[1].toStdString();
        const QList<ReplyRow> rows = replyRows();
        ASSERT_EQ(rows.size(), 3);
        for (const ReplyRow &row : rows) {
            EXPECT_EQ(row.address, "::1");
            EXPECT_EQ(row.ttl, 64u);
            EXPECT_EQ(row.bytes, 64u);
        }
        EXPECT_EQ(f[5], Successful);
        EXPECT_EQ(f[6], lossLine(3, 3, "0.0"));
        EXPECT_EQ(controller->statusText(), "Ready");
        EXPECT_EQ(rig.echo->openHandles(), 0u);
    }
    // The history is not cleared between the two runs. It keeps the host as typed, brackets
    // included, while the rows show the bare address.
    EXPECT_EQ(frame.history, (QStringList{"::1", "[::1]"}));
}

TEST_P(PingRunTest, LongPingDataIsSentAsVelAndReturnedDataShown)
{
    // Data this long is not cut to fit: the 6000 characters are replaced as a whole by the short
    // text checked below.
    controller->settings().setPingData(QString(6000, QLatin1Char('q')));
    settings().m_bShowReturnedData = true;
    settings().m_nPackets = 1;
    runPing("127.0.0.1");

    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 1);
    // The row counts the three letters without the zero bytes.
    EXPECT_EQ(rows[0].bytes, 3u) << "request size 5: \"Vel\" and two zero bytes";
    EXPECT_GE(indexOf("{\\colortbl;\\red0\\green0\\blue255;}\\trowd \\clbrdrl\\brdrw10\\brdrs\\clbrdrt"
                      "\\brdrw10\\brdrs \\clbrdrb\\brdrw10\\brdrs\\clbrdrr\\brdrw10\\brdrs\\cellx7000 "
                      "\\pard\\intbl {Returned Data:  \\cf1 Vel}\\cell \\row \\pard }"),
              0);
}

TEST_P(PingRunTest, ReturnedDataIsEscapedAndStopsAtZeroLowByte)
{
    controller->settings().setPingData(QString::fromUtf16(u"a{b}\\c\u0100tail"));
    settings().m_bShowReturnedData = true;
    settings().m_nPackets = 1;
    runPing("127.0.0.1");

    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].bytes, 6u);
    const QStringList f = sinks.fragments();
    // Braces and backslashes are RTF syntax, so each must reach the pane with a backslash before
    // it. The C++ literal doubles those again.
    EXPECT_TRUE(f.filter("{Returned Data:  \\cf1 a\\{b\\}\\\\c}").size() == 1) << f.join('\n').toStdString();
}

TEST_P(PingRunTest, VerboseOffWritesOnlyClosingLines)
{
    settings().m_bVerbose = false;
    settings().m_nPackets = 2;
    runPing("127.0.0.1");

    const QStringList f = sinks.fragments();
    // With the table on, two packets would give 1 + 1 + 2 + 3 = 7 fragments; without the header
    // and the two rows 4 remain.
    ASSERT_EQ(f.size(), 4) << f.join('\n').toStdString();
    EXPECT_EQ(f[1], Successful);
    EXPECT_EQ(f[2], lossLine(2, 2, "0.0"));
}

TEST_P(PingRunTest, StatisticsOffWritesNoStatistics)
{
    settings().m_bStatistics = false;
    settings().m_nPackets = 1;
    runPing("127.0.0.1");
    // Both the loss line and the round trip line would come after this one, so its being last
    // shows that neither was written.
    EXPECT_EQ(sinks.fragments().last(), Successful);
}

TEST_P(PingRunTest, ConcurrentFloodPingNeverChangesTheCounts)
{
    QProcess flood;
    // Another process pings the same address at the same time, so echo traffic that is not ours
    // passes over loopback during the run. The count and the 20 second deadline bound the flood if
    // the test stops early.
    flood.start("ping", {"-f", "-q", "-c", "20000", "-w", "20", "127.0.0.1"});
    if (!flood.waitForStarted(5000))
        GTEST_SKIP() << "iputils ping is not available";
    settings().m_nPackets = 30;
    runPing("127.0.0.1");
    flood.kill();
    // Reaps the process before the QProcess goes out of scope.
    flood.waitForFinished(5000);

    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 30);
    // A foreign reply taken for ours would show as an extra, missing or misnumbered row.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].number, quint32(i + 1));
    EXPECT_GE(indexOf(lossLine(30, 30, "0.0")), 0);
}

TEST_P(PingRunTest, FarHostRepliesWithTtlLoweredByThreeRouters)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 3;
    runPing(testbed::kFarHost);

    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 3);
    for (const ReplyRow &row : rows) {
        EXPECT_EQ(row.address, testbed::kFarHost);
        // Each router that forwards the reply takes one off the TTL, so 64 arrives as 61.
        EXPECT_EQ(row.ttl, 64u - 3u);
    }
}

TEST_P(PingRunTest, BlackholedAddressTimesOut)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 2;
    // Both requests wait out their full time-out, so a small value keeps the test short.
    settings().m_nTimeout = 1;
    runPing(testbed::kBlackholeAddr);

    EXPECT_EQ(failureRows(), (QStringList{"TIMED OUT", "TIMED OUT"}));
    const QStringList f = sinks.fragments();
    EXPECT_GE(indexOf(Unsuccessful), 0);
    // With no reply there are no times to report, so the loss line is the last one and no round
    // trip line follows.
    EXPECT_EQ(f.last(), lossLine(0, 2, "100.0"));
}

TEST_P(PingRunTest, UnreachableRouteReportsTheRouter)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 3;
    runPing(testbed::kUnreachableAddr);

    // The address is that of the router that answered, not of the host that was pinged.
    const QString responded =
        QStringLiteral("{ERROR - HOST %1 RESPONDED} \\par }").arg(testbed::kUnreachableRouter);
    int count = 0;
    for (const auto &entry : sinks.entries)
        if (entry.fragment == responded) {
            ++count;
            EXPECT_EQ(entry.style, 1);
        }
    // One line per request: the run goes on after an error answer instead of stopping at the
    // first.
    EXPECT_EQ(count, 3) << sinks.fragments().join('\n').toStdString();
    EXPECT_EQ(sinks.fragments().last(),
              lossLine(0, 3, "100.0"));
}

TEST_P(PingRunTest, DontFragmentOverSmallMtuLinkGetsRouterAnswerThenHint)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    // The test runs once per socket kind. With a path MTU remembered from an earlier run the
    // kernel would refuse the very first send, and the router would have nothing to answer.
    flushRouteCache();
    controller->settings().setPingData(QString(1400, QLatin1Char('d')));
    settings().m_bDontFragment = true;
    settings().m_nPackets = 3;
    settings().m_nTimeout = 2;
    runPing(testbed::kSmallMtuHost);

    const QStringList f = sinks.fragments();
    // The router on the small link answers "fragmentation needed"; once the
    // kernel knows the path MTU it refuses to send, which gives the hint.
    const QString responded =
        QStringLiteral("{ERROR - HOST %1 RESPONDED} \\par }").arg(testbed::kSmallMtuRouter);
    // At least one is enough, since how many requests leave before the kernel knows the path MTU
    // is not fixed.
    EXPECT_GE(indexOf(responded), 0) << f.join('\n').toStdString();
    EXPECT_TRUE(failureRows().contains(
        "ERROR - PACKET MAY NEED TO FRAGMENT - UNCHECK THE \"DON'T FRAGMENT\" OPTION"))
        << f.join('\n').toStdString();
    EXPECT_EQ(f.last(), lossLine(0, 3, "100.0"));

    // The same payload without don't-fragment gets through.
    sinks.entries.clear();
    // The kernel may now split the packet, so a path MTU learned in the first run no longer blocks
    // the send.
    settings().m_bDontFragment = false;
    runPing(testbed::kSmallMtuHost);
    const QList<ReplyRow> rows = replyRows();
    ASSERT_EQ(rows.size(), 3) << sinks.fragments().join('\n').toStdString();
    EXPECT_EQ(rows[0].bytes, 1400u);
}

TEST_P(PingRunTest, SecondPingCommandCancelsALongWaitAtOnce)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed (a silent address)";
    // Long enough that the run cannot end by timing out within the limits below; only the cancel
    // can end it.
    settings().m_nTimeout = 99;
    startPing(testbed::kBlackholeAddr);
    ASSERT_TRUE(waitUntil([this] { return controller->statusText().startsWith("Pinging"); }, 5000));
    pumpEvents(300); // the first echo is now waiting for its reply

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    controller->OnPing();
    // Checked before the event loop runs again, so the status must change within OnPing() itself.
    EXPECT_EQ(controller->statusText(), "Canceling ping...");
    // The wait allows far more than the one second demanded below, so a slow cancel is still
    // measured and printed before it fails.
    ASSERT_TRUE(waitUntil([this] { return runEnded(); }, 10000)) << "the cancel did not end the run";
    std::cout << "cancel took " << sinceCancel.elapsed() << " ms\n";
    EXPECT_LT(sinceCancel.elapsed(), 1000);

    const QStringList f = sinks.fragments();
    const int canceling = indexOf("{Canceling ping...} \\par }");
    ASSERT_GE(canceling, 0);
    EXPECT_EQ(sinks.entries[canceling].style, 1);
    // The echo the cancel cut short was neither sent nor lost: no loss line.
    ASSERT_EQ(f.mid(canceling + 1), (QStringList{PingCanceled, Unsuccessful}));
    EXPECT_EQ(sinks.entries[canceling + 1].style, 3);
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(PingRunTest, CloseDuringRunWaitsWithoutStatisticsOrReady)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed (a silent address)";
    settings().m_nTimeout = 99;
    startPing(testbed::kBlackholeAddr);
    ASSERT_TRUE(waitUntil([this] { return controller->statusText().startsWith("Pinging"); }, 5000));
    pumpEvents(300); // the worker is now waiting in its echo

    // Returns only when the worker is gone; the worker's reports during the
    // wait need this thread's event loop, so a plain join would hang here.
    controller->closeRunningOperations();
    // There is no wait in front of this check: the run has to be over when
    // closeRunningOperations() returns.
    EXPECT_TRUE(runEnded());

    const QStringList f = sinks.fragments();
    const int exiting = indexOf("Exiting...Shutting down ping operation first...\\par }");
    ASSERT_GE(exiting, 0);
    EXPECT_EQ(sinks.entries[exiting].style, 1);
    EXPECT_EQ(f.mid(exiting + 1), (QStringList{PingCanceled, Unsuccessful}));
    // The exit text stays in the status bar; a late "Ready" from the ending run would overwrite
    // it.
    EXPECT_EQ(controller->statusText(), "Exiting...Shutting down ping operation first...");
}

TEST_P(PingRunTest, DestinationRejectingEchoesIsNeverAReply)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 2;
    settings().m_nTimeout = 2;
    const struct {
        const char *host;
        // Both hosts send back an ICMP error, each with its own text. An error from the
        // destination itself must not pass for a reply.
        QString failure;
    } rows[] = {{testbed::kPortRejectingAddr, "ERROR - IP DESTINATION PORT UNREACHABLE"},
                {testbed::kProhibitingAddr, "ERROR - IP DESTINATION HOST UNREACHABLE"}};
    for (const auto &row : rows) {
        sinks.entries.clear();
        runPing(row.host);
        const QStringList f = sinks.fragments();
        EXPECT_TRUE(replyRows().isEmpty()) << f.join('\n').toStdString();
        EXPECT_EQ(failureRows(), (QStringList{row.failure, row.failure})) << row.host;
        EXPECT_GE(indexOf(Unsuccessful), 0);
        EXPECT_EQ(f.last(), lossLine(0, 2, "100.0"));
    }
}

TEST_P(PingRunTest, SendWithoutRouteSaysSoEvenWithDontFragment)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 2;
    // With this option on, a refused send could also mean a packet too big for the path. The
    // missing route must still be named instead of the fragment hint.
    settings().m_bDontFragment = true;
    QElapsedTimer clock;
    clock.start();
    runPing(testbed::kNoRouteAddr);
    // A missing route is refused by the local kernel, so there is no reply to wait for.
    EXPECT_LT(clock.elapsed(), 4000) << "refused at once, not timed out";
    EXPECT_EQ(failureRows(), (QStringList{"ERROR - IP DESTINATION NET UNREACHABLE",
                                          "ERROR - IP DESTINATION NET UNREACHABLE"}))
        << sinks.fragments().join('\n').toStdString();
    EXPECT_EQ(sinks.fragments().last(),
              lossLine(0, 2, "100.0"));
}

// The user presses Ping again once three replies are in the pane, as a
// request is on its way: every request counted is one that was answered.
TEST_P(PingRunTest, CancelAfterTheThirdReplyLosesNothing)
{
    if (!inTestbed())
        GTEST_SKIP() << "needs the namespace testbed";
    settings().m_nPackets = 5000; // far more than the worker can run ahead of the pane
    bool pressed = false;
    // runPing() blocks until the run ends, so the second press has to come from inside it, through
    // the refresh callback.
    frame.onRefresh = [&] {
        if (!pressed && replyRows().size() >= 3 && controller->statusText().startsWith("Pinging")) {
            // Set before OnPing(), so that a refresh caused by the cancel itself does not press
            // again.
            pressed = true;
            controller->OnPing();
        }
    };
    runPing(testbed::kFarHost);
    // The callback holds references to locals of this test, while the frame belongs to the fixture
    // and lives longer.
    frame.onRefresh = nullptr;

    ASSERT_TRUE(pressed);
    const QStringList f = sinks.fragments();
    const qsizetype replies = replyRows().size();
    EXPECT_GE(replies, 3);
    EXPECT_LT(replies, 5000);
    EXPECT_TRUE(failureRows().isEmpty()) << f.join('\n').toStdString();
    EXPECT_GE(indexOf(PingCanceled), 0);
    EXPECT_GE(indexOf(Successful), 0);
    // The same number on both sides is the point: a request cut short by the cancel and still
    // counted as sent would give, say, 3 of 4.
    EXPECT_GE(indexOf(lossLine(replies, replies, "0.0")), 0)
        << f.join('\n').toStdString();
    EXPECT_EQ(controller->statusText(), "Ready");
}

// Rows arrive at the pane after the worker has gone on; a cancel writes its
// line only after every row answered before it.
TEST_P(PingRunTest, CancelDuringAFastPingKeepsEveryEarlierRowBeforeItsLine)
{
    settings().m_nPackets = 5000;
    startPing("127.0.0.1");
    // Fifty rows let the worker get well under way, yet leave most of the 5000 requests to be
    // cancelled.
    ASSERT_TRUE(waitUntil([this] { return replyRows().size() >= 50; }, 20000));
    controller->OnPing();
    ASSERT_TRUE(rig.waitIdle(20000));

    const int canceling = indexOf("{Canceling ping...} \\par }");
    ASSERT_GE(canceling, 0);
    QList<quint32> numbers;
    for (const auto &row : replyRows())
        numbers.append(row.number);
    // Covers the rows on both sides of the cancel line, so one that was dropped or overtaken
    // breaks the sequence.
    for (int i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], quint32(i + 1)) << "rows in order, none missing";
    // Rows after the cancel line are only those whose echo was under way.
    int rowsAfter = 0;
    // has_value() adds 1 for a reply row and 0 for the closing lines.
    for (qsizetype i = canceling + 1; i < sinks.entries.size(); ++i)
        rowsAfter += parseReplyRow(sinks.entries[i].fragment).has_value();
    EXPECT_LE(rowsAfter, 1);
    EXPECT_GE(indexOf(lossLine(numbers.size(), numbers.size(), "0.0")), 0);
}

// Runs each test above once per socket kind. The last argument puts the kind's name into the test
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(SocketKinds, PingRunTest,
                         ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const auto &testInfo) { return socketKindName(testInfo.param); });
