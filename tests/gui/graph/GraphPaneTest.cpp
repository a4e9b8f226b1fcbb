/*
 * Feeds hand-made ping and trace samples to a real GraphPane and checks what it then draws,
 * tabulates, copies and exports. Samples go in through addSamples, the pane's refresh timer later
 * redraws, and only then are the chart series and the statistics table read. Tests therefore call
 * waitForRedraw between adding samples and checking the drawing. The pane is a fixture member, so
 * each test starts with a new one whose redraw count is 0.
 */
#include "ui/graph/GraphPane.h"
#include "ui/graph/PingChart.h"
#include "ui/graph/TraceChart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Echo `number` of run 1, a second after the one before unless told.
ProbeSample ping(quint32 number, std::optional<quint32> rtt, std::optional<qint64> timeMs = std::nullopt)
{
    ProbeSample sample;
    sample.runId = 1;
    sample.kind = ProbeSample::Kind::Ping;
    sample.number = number;
    // Tests whether a value is present, not its size: ping(7, 0) is an answer in 0 ms, while
    // std::nullopt is a loss.
    sample.outcome = rtt ? ProbeSample::Outcome::Answered : ProbeSample::Outcome::Lost;
    sample.rttMs = rtt.value_or(0);
    sample.timeMs = timeMs.value_or(1000 * qint64(number));
    return sample;
}

// An empty address makes the hop a silent one, recorded as lost; any other address makes it
// answered, even with the default rtt of 0.
ProbeSample hop(quint32 round, quint32 number, const char *address, quint32 rtt = 0)
{
    ProbeSample sample;
    sample.runId = 9;
    sample.kind = ProbeSample::Kind::Trace;
    sample.round = round;
    sample.number = number;
    sample.address = QString::fromLatin1(address);
    sample.outcome = sample.address.isEmpty() ? ProbeSample::Outcome::Lost : ProbeSample::Outcome::Answered;
    sample.rttMs = rtt;
    return sample;
}

// A cell without an item reads as empty text, so the list has one entry per column and a missing
// cell shows up in the comparison.
QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// The pane shown on its own, as the dock would show it.
class GraphPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.resize(640, 480);
        pane.show();
        // The pane draws only while shown, so a test body must not start before the window is
        // exposed; a fatal failure here skips it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Lets the refresh timer run.
    void waitForRedraw()
    {
        // The count is taken on entry, so a redraw that happened before the call does not satisfy
        // the wait. Call this right after adding samples, before anything else runs the event
        // loop.
        const int before = pane.redrawCount();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane.redrawCount() > before; }, 2000));
    }

    GraphPane pane;
};

} // namespace

TEST_F(GraphPaneTest, PingSeriesLossMarksAndStatistics)
{
    pane.addSamples({ping(1, 10), ping(2, 14), ping(3, std::nullopt), ping(4, 11), ping(5, 19)});
    waitForRedraw();
    ASSERT_EQ(pane.view(), GraphPane::View::Ping);

    PingChart *chart = pane.pingChart();
    EXPECT_TRUE(chart->isVisible());
    ASSERT_EQ(chart->rttSeries()->count(), 4);
    // Lost echoes are not in this series, so index 3 is the fourth answer, echo 5. Its x is in
    // seconds since the first echo: (5000 - 1000) / 1000 = 4.
    EXPECT_EQ(chart->rttSeries()->at(3), QPointF(4, 19));
    // The average runs over the answers so far: (10 + 14 + 11 + 19) / 4 = 13.5.
    EXPECT_EQ(chart->averageSeries()->at(3), QPointF(4, 13.5));
    EXPECT_EQ(chart->bandSeries()->upperSeries()->at(3), QPointF(4, 19));
    EXPECT_EQ(chart->bandSeries()->lowerSeries()->at(3), QPointF(4, 10));
    // The lost echo is a mark above the highest answer, inside the axis.
    ASSERT_EQ(chart->lossSeries()->count(), 1);
    EXPECT_EQ(chart->lossSeries()->at(0).x(), 2.0);
    EXPECT_GT(chart->lossSeries()->at(0).y(), 19.0);
    EXPECT_LT(chart->lossSeries()->at(0).y(), chart->rttAxis()->max());

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(7)->text(), "Jitter");
    // The deviation divides by the number of answers: sqrt(49 / 4) = 3.5. Jitter is the mean step
    // between successive answers, passing over the loss: (4 + 3 + 8) / 3 = 5.0.
    EXPECT_EQ(rowTexts(table, 0), QStringList({"5", "4", "20.0", "10", "13.5", "19", "3.5", "5.0"}));
}

TEST_F(GraphPaneTest, ManyBatchesBetweenTwoRefreshesAreDrawnOnce)
{
    // A fast ping hands over a batch per pass of the event loop; the pane
    // takes them all and draws once.
    for (quint32 number = 1; number <= 2000; ++number)
        pane.addSamples({ping(number, number % 7, number)});
    // The loop above never returns to the event loop, so the timer has had no chance to fire.
    EXPECT_EQ(pane.redrawCount(), 0);
    waitForRedraw();
    EXPECT_EQ(pane.redrawCount(), 1);
    // No more than two points per pixel column are drawn.
    const qreal columns = pane.pingChart()->chart()->plotArea().width();
    EXPECT_GT(pane.pingChart()->rttSeries()->count(), 0);
    EXPECT_LE(pane.pingChart()->rttSeries()->count(), 2 * columns);
    // Thinning affects the drawing only; the model keeps every sample.
    EXPECT_EQ(pane.pingModel().points().size(), 2000u);
    // The value axis has followed the values.
    EXPECT_GT(pane.pingChart()->rttAxis()->max(), 6.0);
}

TEST_F(GraphPaneTest, HiddenPaneDrawsWhenShownAgain)
{
    pane.hide();
    pane.addSamples({ping(1, 5), ping(2, 6)});
    // Runs the event loop for three intervals, long enough for a redraw to show up if hiding did
    // not hold it back.
    QTest::qWait(3 * int(GraphPane::RefreshInterval.count()));
    EXPECT_EQ(pane.redrawCount(), 0);
    pane.show();
    waitForRedraw();
    EXPECT_EQ(pane.pingChart()->rttSeries()->count(), 2);
}

TEST_F(GraphPaneTest, TraceBarsSilentHopAndRouteChangeInTheTable)
{
    pane.addSamples({ping(1, 3)});
    waitForRedraw();
    pane.addSamples({hop(1, 1, "198.18.1.1", 2), hop(1, 2, ""), hop(1, 3, "198.18.3.1", 9),
                     hop(2, 1, "198.18.1.1", 4), hop(2, 2, ""), hop(2, 3, "198.18.9.1", 11)});
    waitForRedraw();
    ASSERT_EQ(pane.view(), GraphPane::View::Trace);

    TraceChart *chart = pane.traceChart();
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->hopAxis()->categories(), QStringList({"1", "2", "3"}));
    ASSERT_EQ(chart->rttBars()->count(), 3);
    // Bars show the latest round: 4 from round 2, not 2 from round 1. The silent hop keeps a 0 so
    // that bars and categories stay aligned.
    EXPECT_EQ(chart->rttBars()->at(0), 4.0);
    EXPECT_EQ(chart->rttBars()->at(1), 0.0);
    EXPECT_EQ(chart->rttBars()->at(2), 11.0);
    // The silent hop is marked, the others are not.
    EXPECT_GT(chart->silentBars()->at(1), 11.0);
    EXPECT_EQ(chart->silentBars()->at(0), 0.0);

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Loss %");
    EXPECT_EQ(rowTexts(table, 1), QStringList({"2", "No answer", "100.0", "2", "-", "-", "-", "-", "-"}));
    // Both addresses that answered at hop 3 are listed in order of appearance, and their times are
    // pooled: 9 and 11 give mean 10.0 and deviation 1.0.
    EXPECT_EQ(rowTexts(table, 2),
              QStringList({"3", "198.18.3.1, 198.18.9.1", "0.0", "2", "11", "10.0", "9", "11", "1.0"}));
}

TEST_F(GraphPaneTest, ContextMenuCopiesTheTableAndExportsTheChart)
{
    pane.addSamples({ping(1, 1), ping(2, 4)});
    waitForRedraw();
    const QList<QAction *> actions = pane.contextActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Copy Statistics");
    EXPECT_EQ(actions[1]->text(), "&Export Chart as PNG...");

    // Emptied first, so that text left from earlier cannot pass for the copy.
    QApplication::clipboard()->clear();
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Sent\tReceived\tLoss %\tMin\tAvg\tMax\tStDev\tJitter\n"
                                                 "2\t2\t0.0\t1\t2.5\t4\t1.5\t3.0\n");

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    // The lambda holds path by reference and the pane outlives this test body, so the export must
    // be triggered while path exists.
    pane.setExportPathChooser([&] { return path; });
    actions[1]->trigger();
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The image is measured in device pixels, the chart in logical ones, hence the ratio.
    EXPECT_EQ(image.size(), pane.pingChart()->size() * pane.devicePixelRatio());
    // A folder that does not exist cannot take it.
    EXPECT_FALSE(pane.exportChart(dir.filePath("missing/chart.png")));
}
