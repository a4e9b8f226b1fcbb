/*
 * Drives repeated pings through the controller for each socket kind and checks the written
 * fragments and the status texts. The fixture sets two packets per cycle and a one-second wait,
 * and notes each change of status text through the frame's refresh hook. A test starts a run,
 * waits until enough reply rows have appeared, then ends it with a second OnPing, which acts as
 * cancel, or by switching the continuous setting off. Rows are counted by parsing the RTF
 * fragments, so the row count also tells which cycle a run has reached.
 */
#include "tests/net/testbed/Topology.h"
#include "tests/support/ControllerRigTest.h"
#include "tests/support/ResultLines.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::EchoSocketKind;
using namespace ResultLines;

namespace {
const QString Header = QStringLiteral("{\\colortbl;\\red160\\green160\\blue160;}\\trowd \\clcbpat1");

// The ping number in the first cell of a reply row.
int rowNumber(const QString &fragment)
{
    // The anchor admits only fragments that open with a table row, which leaves out one opening
    // with the colour table of Header. The lazy match stops at the first numeric cell. Anything
    // else gives -1, which callers drop by testing for a number above 0.
    static const QRegularExpression row(QStringLiteral(R"(^\\trowd .*?\\pard\\intbl  (\d+) \\cell)"));
    const auto m = row.match(fragment);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

// Continuous runs on loopback: cycles, the wait between them with its
// countdown, and the ways a run ends.
class ContinuousPingTest : public ControllerRigTest<EchoSocketKind> {
protected:
    ContinuousPingTest() : ControllerRigTest(GetParam()) {}

    void SetUp() override
    {
        ControllerRigTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the rig is used.
        if (IsSkipped())
            return;
        settings().m_bContinuous = true;
        settings().m_nPackets = 2;
        settings().m_nContInterval = 1;
        // Repeated refreshes with the same text are stored once, which lets the countdown test
        // compare neighbouring entries directly.
        rig.frame.onRefresh = [this] {
            const QString status = controller->statusText();
            if (statuses.isEmpty() || statuses.last() != status)
                statuses.append(status);
        };
    }

    // The hook captures this and writes to statuses, a member destroyed before the base class's
    // rig, so it must not outlive the test body.
    void TearDown() override { rig.frame.onRefresh = nullptr; }

    void startRun(const QString &host = QStringLiteral("127.0.0.1"))
    {
        rig.frame.host = host;
        controller->OnPing();
    }

    bool waiting() const
    {
        // The run is between cycles only when it is still active, no worker is left and the
        // countdown is on display. The status text rules out the moments when the worker has ended
        // but the countdown has not begun.
        const OperationState &state = controller->state();
        return state.m_bContinuousActive && !state.m_bContWorkerRunning && !controller->workerAlive()
            && controller->statusText().startsWith(" Continuous ping");
    }

    // Waits for the wait after the given number of rows.
    bool waitForWaitAfterRows(int rows)
    {
        // With two packets per cycle, 2 rows mean the first wait and 4 the second. Without the row
        // count, a second call could return during the same wait as the first.
        return waitUntil([&] { return waiting() && replyRows() >= rows; }, 20000);
    }

    int replyRows() const
    {
        int count = 0;
        for (const QString &f : rig.sinks.fragments())
            count += rowNumber(f) > 0;
        return count;
    }

    QList<int> rowNumbers() const
    {
        QList<int> numbers;
        for (const QString &f : rig.sinks.fragments())
            if (rowNumber(f) > 0)
                numbers.append(rowNumber(f));
        return numbers;
    }

    QString dump() const { return rig.sinks.fragments().join('\n'); }
    QStringList statuses;
};

TEST_P(ContinuousPingTest, CyclesCountOnAndCancelDuringWaitWritesSummaryAtOnce)
{
    startRun();
    ASSERT_TRUE(waitForWaitAfterRows(2)) << dump().toStdString();
    ASSERT_TRUE(waitForWaitAfterRows(4)) << dump().toStdString();

    controller->OnPing();
    // Checked without waiting: no worker runs between cycles, so OnPing itself has to finish the
    // run.
    EXPECT_TRUE(rig.idle()) << "the summary is written at once";
    const QStringList f = rig.sinks.fragments();
    EXPECT_TRUE(f[0].startsWith(" \\par {Starting continuous ping to 127.0.0.1 - Mar 05, 2026  07:08:09}"));
    EXPECT_EQ(f.filter(Header).size(), 1) << "the header is written once per run";
    const QList<int> numbers = rowNumbers();
    // A lower bound, as the test only waits for at least four rows; the loss line below therefore
    // uses the number actually found.
    ASSERT_GE(numbers.size(), 4);
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i + 1) << "numbers keep counting across cycles";
    EXPECT_EQ(f.indexOf(PingCanceled), -1);
    const int successful = f.indexOf(Successful);
    ASSERT_GE(successful, 0) << dump().toStdString();
    EXPECT_EQ(f[successful + 1], lossLine(numbers.size(), numbers.size(), "0.0"));
    EXPECT_TRUE(f[successful + 2].startsWith("{Round Trip Time"));
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(ContinuousPingTest, CountdownShowsTheIntervalThenCountsDown)
{
    settings().m_nContInterval = 3;
    startRun();
    ASSERT_TRUE(waitForWaitAfterRows(2));
    // The fourth row belongs to the second cycle, so the whole first countdown and the "Pinging"
    // text after it have been recorded by then.
    ASSERT_TRUE(waitUntil([&] { return replyRows() >= 4; }, 20000)) << "the next cycle started";
    controller->OnPing();

    const int first = statuses.indexOf(" Continuous ping...3 seconds until next ping.");
    ASSERT_GE(first, 0) << statuses.join('|').toStdString();
    EXPECT_EQ(statuses.mid(first + 1, 3),
              (QStringList{" Continuous ping....2 seconds until next ping.",
                           " Continuous ping....1 second until next ping.", "Pinging  127.0.0.1...."}))
        << statuses.join('|').toStdString();
}

TEST_P(ContinuousPingTest, SwitchedOffDuringWaitRunsOneMoreCycleThenSummary)
{
    startRun();
    ASSERT_TRUE(waitForWaitAfterRows(2));
    // The cycle already being waited for still runs, so rows 3 and 4 follow and the summary counts
    // 4 of 4. No second OnPing is needed to end the run.
    settings().m_bContinuous = false;
    ASSERT_TRUE(rig.waitIdle(20000));

    const QStringList f = rig.sinks.fragments();
    EXPECT_EQ(rowNumbers(), (QList<int>{1, 2, 3, 4})) << dump().toStdString();
    EXPECT_GE(f.indexOf(Successful), 0);
    EXPECT_GE(f.indexOf(lossLine(4, 4, "0.0")), 0);
    EXPECT_FALSE(controller->state().m_bContinuousActive);
    EXPECT_EQ(controller->statusText(), "Ready");
}

TEST_P(ContinuousPingTest, SingleRunSwitchedToContinuousRestartsAsContinuousRun)
{
    settings().m_bContinuous = false;
    // Three packets instead of two give the single run a loss line of its own, 3 of 3, to look for
    // below.
    settings().m_nPackets = 3;
    startRun();
    settings().m_bContinuous = true;
    ASSERT_TRUE(waitUntil([&] { return waiting(); }, 20000)) << dump().toStdString();
    controller->OnPing();
    ASSERT_TRUE(rig.idle());

    const QStringList f = rig.sinks.fragments();
    const int single = f.indexOf(lossLine(3, 3, "0.0"));
    // A QStringList search by expression must match the whole string, hence the ".*" at both ends.
    // If the line is missing, the index is -1 and the comparison with single fails too.
    const int continuousStart =
        f.indexOf(QRegularExpression(".*Starting continuous ping to 127\\.0\\.0\\.1.*"));
    ASSERT_GE(single, 0) << dump().toStdString();
    EXPECT_GT(continuousStart, single);
}

TEST_P(ContinuousPingTest, CancelDuringCycleEndsRunWithCancelLineAndSummary)
{
    if (!testbed::isActive())
        GTEST_SKIP() << "needs the namespace testbed (a silent address)";
    // Far longer than the one second allowed below, so a run that ends in time was ended by the
    // cancel and not by the time-out.
    settings().m_nTimeout = 99;
    startRun(testbed::kBlackholeAddr);
    ASSERT_TRUE(rig.waitStatus("Pinging", 5000));
    pumpEvents(300); // the worker is now waiting in its echo

    QElapsedTimer sinceCancel;
    sinceCancel.start();
    controller->OnPing();
    ASSERT_TRUE(rig.waitIdle(10000));
    EXPECT_LT(sinceCancel.elapsed(), 1000);

    const QStringList f = rig.sinks.fragments();
    const int canceled = f.indexOf(PingCanceled);
    ASSERT_GE(canceled, 0) << dump().toStdString();
    // The echo the cancel cut short was neither sent nor lost: no loss line.
    EXPECT_EQ(f.mid(canceled), (QStringList{PingCanceled, Unsuccessful}));
    EXPECT_EQ(controller->statusText(), "Ready");
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, ContinuousPingTest,
                         ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const auto &testInfo) { return socketKindName(testInfo.param); });
