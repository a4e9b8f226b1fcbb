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

#include <chrono>
#include <cmath>
#include <optional>

namespace {

std::chrono::microseconds microseconds(double ms)
{
    return std::chrono::microseconds(std::llround(ms * 1000));
}

// Echo `number` of run 1, a second after the one before unless told.
ProbeSample ping(quint32 number, std::optional<double> rttMs, std::optional<qint64> timeMs = std::nullopt)
{
    ProbeSample sample;
    sample.runId = 1;
    sample.kind = ProbeSample::Kind::Ping;
    sample.number = number;
    sample.outcome = rttMs ? ProbeSample::Outcome::Answered : ProbeSample::Outcome::Lost;
    sample.place = rttMs ? ProbeSample::PathPlace::End : ProbeSample::PathPlace::Other;
    sample.roundTrip = microseconds(rttMs.value_or(0));
    sample.timeMs = timeMs.value_or(1000 * qint64(number));
    return sample;
}

// A router's time exceeded unless told.
ProbeSample hop(quint32 round, quint32 number, const char *address, double rttMs = 0,
                ProbeSample::PathPlace place = ProbeSample::PathPlace::Transit)
{
    ProbeSample sample;
    sample.runId = 9;
    sample.kind = ProbeSample::Kind::Trace;
    sample.round = round;
    sample.number = number;
    sample.address = QString::fromLatin1(address);
    if (!sample.address.isEmpty()) {
        sample.outcome = ProbeSample::Outcome::Answered;
        sample.place = place;
        sample.roundTrip = microseconds(rttMs);
    }
    return sample;
}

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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Lets the refresh timer run.
    void waitForRedraw()
    {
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
    EXPECT_EQ(chart->rttSeries()->at(3), QPointF(4, 19));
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
    EXPECT_EQ(rowTexts(table, 0), QStringList({"5", "4", "20.0", "10.0", "13.5", "19.0", "3.50", "5.00"}));
}

// A LAN: answers of tens of microseconds are drawn and counted as they
// are, on an axis that fits them.
TEST_F(GraphPaneTest, PingOfTensOfMicroseconds)
{
    pane.addSamples({ping(1, 0.052), ping(2, 0.047), ping(3, 0.061)});
    waitForRedraw();
    PingChart *chart = pane.pingChart();
    ASSERT_EQ(chart->rttSeries()->count(), 3);
    EXPECT_DOUBLE_EQ(chart->rttSeries()->at(0).y(), 0.052);
    EXPECT_DOUBLE_EQ(chart->rttSeries()->at(2).y(), 0.061);
    EXPECT_GT(chart->rttAxis()->max(), 0.061);
    EXPECT_LE(chart->rttAxis()->max(), 0.1);
    // Ticks 0.01 or 0.02 apart: two decimals at least.
    EXPECT_TRUE(chart->rttAxis()->labelFormat() == "%.2f" || chart->rttAxis()->labelFormat() == "%.3f")
        << chart->rttAxis()->labelFormat().toStdString();
    EXPECT_EQ(rowTexts(pane.statisticsTable(), 0),
              QStringList({"3", "3", "0.0", "0.0470", "0.0533", "0.0610", "0.0058", "0.0095"}));
}

TEST_F(GraphPaneTest, ManyBatchesBetweenTwoRefreshesAreDrawnOnce)
{
    // A fast ping hands over a batch per pass of the event loop; the pane
    // takes them all and draws once.
    for (quint32 number = 1; number <= 2000; ++number)
        pane.addSamples({ping(number, number % 7, number)});
    EXPECT_EQ(pane.redrawCount(), 0);
    waitForRedraw();
    EXPECT_EQ(pane.redrawCount(), 1);
    // No more than two points per pixel column are drawn.
    const qreal columns = pane.pingChart()->chart()->plotArea().width();
    EXPECT_GT(pane.pingChart()->rttSeries()->count(), 0);
    EXPECT_LE(pane.pingChart()->rttSeries()->count(), 2 * columns);
    EXPECT_EQ(pane.pingModel().points().size(), 2000u);
    // The value axis has followed the values.
    EXPECT_GT(pane.pingChart()->rttAxis()->max(), 6.0);
}

TEST_F(GraphPaneTest, HiddenPaneDrawsWhenShownAgain)
{
    pane.hide();
    pane.addSamples({ping(1, 5), ping(2, 6)});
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
    EXPECT_EQ(rowTexts(table, 2),
              QStringList({"3", "198.18.3.1, 198.18.9.1", "0.0", "2", "11.0", "10.0", "9.00", "11.0", "1.00"}));
}

// The router before the destination lost hop 2's probe in round 2, which
// met the destination at hop 3: the bars and the table still end with the
// destination at hop 2, in fractions of a millisecond.
TEST_F(GraphPaneTest, TraceKeepsTheDestinationAtItsOneHop)
{
    using Place = ProbeSample::PathPlace;
    pane.addSamples({hop(1, 1, "198.18.1.1", 0.031), hop(1, 2, "198.18.4.2", 0.052, Place::End),
                     hop(2, 1, "198.18.1.1", 0.029), hop(2, 2, ""), hop(2, 3, "198.18.4.2", 0.054, Place::End),
                     hop(3, 1, "198.18.1.1", 0.033), hop(3, 2, "198.18.4.2", 0.048, Place::End)});
    waitForRedraw();
    TraceChart *chart = pane.traceChart();
    EXPECT_EQ(chart->hopAxis()->categories(), QStringList({"1", "2"}));
    ASSERT_EQ(chart->rttBars()->count(), 2);
    EXPECT_DOUBLE_EQ(chart->rttBars()->at(0), 0.033);
    EXPECT_DOUBLE_EQ(chart->rttBars()->at(1), 0.048);
    EXPECT_GT(chart->rttAxis()->max(), 0.048);
    EXPECT_LE(chart->rttAxis()->max(), 0.1);

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(rowTexts(table, 0),
              QStringList({"1", "198.18.1.1", "0.0", "3", "0.0330", "0.0310", "0.0290", "0.0330", "0.0016"}));
    EXPECT_EQ(rowTexts(table, 1),
              QStringList({"2", "198.18.4.2", "33.3", "3", "0.0480", "0.0500", "0.0480", "0.0520", "0.0020"}));
}

// An export right after new samples shows the axis as the screen shows it
// once drawn: the labels of its new scale, not those of the scale before.
TEST_F(GraphPaneTest, ExportRightAfterARescaleShowsTheNewLabels)
{
    pane.addSamples({ping(1, 12), ping(2, 14)});
    waitForRedraw();
    // From tens of milliseconds to tens of microseconds: other decimals.
    pane.addSamples({ping(3, 0.052, 1000 * 60 * 20), ping(4, 0.047, 1000 * 60 * 20 + 1000)});
    QTemporaryDir dir;
    ASSERT_TRUE(pane.exportChart(dir.filePath("now.png")));
    QTest::qWait(3 * int(GraphPane::RefreshInterval.count()));
    ASSERT_TRUE(pane.exportChart(dir.filePath("later.png")));
    EXPECT_EQ(QImage(dir.filePath("now.png")), QImage(dir.filePath("later.png")));
}

TEST_F(GraphPaneTest, ContextMenuCopiesTheTableAndExportsTheChart)
{
    pane.addSamples({ping(1, 1), ping(2, 4)});
    waitForRedraw();
    const QList<QAction *> actions = pane.contextActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Copy Statistics");
    EXPECT_EQ(actions[1]->text(), "&Export Chart as PNG...");

    QApplication::clipboard()->clear();
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Sent\tReceived\tLoss %\tMin\tAvg\tMax\tStDev\tJitter\n"
                                                 "2\t2\t0.0\t1.00\t2.50\t4.00\t1.50\t3.00\n");

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    pane.setExportPathChooser([&] { return path; });
    actions[1]->trigger();
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), pane.pingChart()->size() * pane.devicePixelRatio());
    // A folder that does not exist cannot take it.
    EXPECT_FALSE(pane.exportChart(dir.filePath("missing/chart.png")));
}
