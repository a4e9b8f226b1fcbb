#include "tests/gui/graph/CutShortTexts.h"
#include "tests/gui/graph/GraphSamples.h"
#include "tests/support/QtPrinters.h"
#include "ui/graph/GraphPane.h"
#include "ui/graph/PingChart.h"
#include "ui/graph/TraceChart.h"
#include "ui/graph/TraceTimeline.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>

using namespace GraphSamples;

namespace {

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
    EXPECT_EQ(chart->rttSeries()->at(3), QPointF(4, 19));
    EXPECT_EQ(chart->averageSeries()->at(3), QPointF(4, 13.5));
    EXPECT_EQ(chart->bandSeries()->upperSeries()->at(3), QPointF(4, 19));
    EXPECT_EQ(chart->bandSeries()->lowerSeries()->at(3), QPointF(4, 10));
    // The lost echo is a mark at its time, in the strip above the plot.
    EXPECT_EQ(chart->lossMarks(), std::vector<double>{2.0});

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->horizontalHeaderItem(7)->text(), "Jitter");
    EXPECT_EQ(rowTexts(table, 0), QStringList({"5", "4", "20.0", "10.0", "13.5", "19.0", "3.50", "5.00"}));
}

namespace {

struct LossStripCase {
    const char *name;
    std::vector<std::optional<double>> rtts; // one echo a second; none: lost
};

const LossStripCase LossStripCases[] = {
    {"AllAnswered", {10, 14, 12, 19, 11}},
    {"SomeLost", {35, std::nullopt, 20, 31, std::nullopt, 28}},
    {"AllLost", {std::nullopt, std::nullopt, std::nullopt}},
    {"OneHugeOutlier", {10, 12, 2500, std::nullopt, 11, 9}},
};

class LossStripTest : public GraphPaneTest, public ::testing::WithParamInterface<LossStripCase> {};

} // namespace

// Every lost echo is a mark at its time in the strip above the plot area;
// the highest round trip is a point inside the plot area, under the strip.
TEST_P(LossStripTest, LostMarksLieAboveTheHighestRoundTrip)
{
    QList<ProbeSample> samples;
    std::vector<double> lostAt;
    double highest = 0;
    for (std::size_t i = 0; i < GetParam().rtts.size(); ++i) {
        const std::optional<double> rtt = GetParam().rtts[i];
        samples.append(ping(quint32(i + 1), rtt));
        if (rtt)
            highest = std::max(highest, *rtt);
        else
            lostAt.push_back(double(i));
    }
    pane.addSamples(samples);
    waitForRedraw();
    PingChart *chart = pane.pingChart();
    const QRectF plot = chart->chart()->plotArea();
    const QRectF strip = chart->lossStrip();
    EXPECT_GT(strip.height(), 0);
    EXPECT_GE(strip.top(), 0);
    EXPECT_LE(strip.bottom(), plot.top());
    EXPECT_EQ(chart->lossMarks(), lostAt);
    const QList<QRectF> marks = chart->lossMarkRects();
    ASSERT_EQ(marks.size(), qsizetype(lostAt.size()));
    for (std::size_t i = 0; i < lostAt.size(); ++i) {
        const QRectF mark = marks[qsizetype(i)];
        EXPECT_TRUE(strip.contains(mark)) << i;
        EXPECT_NEAR(mark.center().x(), chart->chart()->mapToPosition(QPointF(lostAt[i], 0), chart->rttSeries()).x(),
                    1)
            << i;
    }
    if (highest > 0) {
        EXPECT_GE(chart->rttAxis()->max(), highest);
        const QPointF top = chart->chart()->mapToPosition(QPointF(0, highest), chart->rttSeries());
        EXPECT_GE(top.y(), plot.top());
        EXPECT_GT(top.y(), strip.bottom());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LossStripTest, ::testing::ValuesIn(LossStripCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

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
    // Ticks 0.01 or 0.02 apart: two decimals at least, and the unit.
    EXPECT_TRUE(chart->rttAxis()->labelFormat() == "%.2f ms" || chart->rttAxis()->labelFormat() == "%.3f ms")
        << chart->rttAxis()->labelFormat().toStdString();
    EXPECT_EQ(rowTexts(pane.statisticsTable(), 0),
              QStringList({"3", "3", "0.0", "0.0470", "0.0533", "0.0610", "0.0058", "0.0095"}));
}

// A trace's table keeps room for its hops; a ping's has one row, and the
// room of the hops goes to the chart, back and forth as the runs change.
TEST_F(GraphPaneTest, APingsTableGivesTheHopsRoomToTheChart)
{
    QTableWidget *table = pane.statisticsTable();
    const int row = table->verticalHeader()->defaultSectionSize();
    pane.addSamples({ping(1, 3)});
    waitForRedraw();
    ASSERT_EQ(pane.view(), GraphPane::View::Ping);
    const int pingTable = table->height();
    EXPECT_GE(pingTable, table->horizontalHeader()->height() + row);
    const QRect firstRow = table->visualRect(table->model()->index(0, 0));
    EXPECT_TRUE(table->viewport()->rect().contains(firstRow)) << firstRow;
    EXPECT_GE(pane.pingChart()->height(), pane.height() - pingTable - 2 * row);

    pane.addSamples({hop(1, 1, "198.18.1.1", 2), hop(1, 2, "198.18.2.1", 3)});
    waitForRedraw();
    ASSERT_EQ(pane.view(), GraphPane::View::Trace);
    const int traceTable = table->height();
    EXPECT_GE(traceTable, 9 * row);
    EXPECT_GE(traceTable, pingTable + 5 * row);

    ProbeSample nextPing = ping(1, 3);
    nextPing.runId = 10;
    pane.addSamples({nextPing});
    waitForRedraw();
    ASSERT_EQ(pane.view(), GraphPane::View::Ping);
    EXPECT_EQ(table->height(), pingTable);
}

// The time axis counts round seconds since the start while the run is
// short, and shows the clock at round times of the clock once it is long.
TEST_F(GraphPaneTest, TimeAxisCountsRoundSecondsThenShowsTheClock)
{
    pane.setHistory(std::chrono::minutes(30));
    pane.addSamples({target(1, "198.18.4.2", "198.18.4.2")});
    QList<ProbeSample> samples;
    for (quint32 number = 1; number <= 46; ++number)
        samples.append(ping(number, 1));
    pane.addSamples(samples);
    waitForRedraw();
    QCategoryAxis *time = pane.pingChart()->timeAxis();
    QStringList seconds = time->categoriesLabels();
    ASSERT_GE(seconds.size(), 3);
    for (QString &label : seconds) {
        EXPECT_TRUE(label.endsWith(" s")) << label.toStdString();
        label.chop(2);
    }
    const int step = seconds[1].toInt() - seconds[0].toInt();
    EXPECT_TRUE(step == 5 || step == 10 || step == 20) << step;
    for (qsizetype i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(seconds[i].toInt(), int(i) * step) << seconds.join(' ').toStdString();

    // Twenty minutes on.
    samples.clear();
    for (quint32 number = 47; number <= 1200; number += 20)
        samples.append(ping(number, 1));
    pane.addSamples(samples);
    waitForRedraw();
    const QStringList clock = time->categoriesLabels();
    ASSERT_GE(clock.size(), 3);
    static const QRegularExpression roundClock(QStringLiteral("^14:[0-2][0-9]:00$"));
    for (const QString &label : clock)
        EXPECT_TRUE(roundClock.match(label).hasMatch()) << clock.join(' ').toStdString();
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
    EXPECT_EQ(chart->hopAxis()->categoriesLabels(), QStringList({"1", "2", "3"}));
    // Each hop's average; none for the silent hop, whose loss bar is full
    // on the loss scale instead.
    ASSERT_EQ(chart->averageBars()->count(), 3);
    EXPECT_EQ(chart->averageBars()->at(0), 3.0);
    EXPECT_EQ(chart->averageBars()->at(1), 0.0);
    EXPECT_EQ(chart->averageBars()->at(2), 10.0);
    ASSERT_EQ(chart->lossBars()->count(), 3);
    EXPECT_EQ(chart->lossBars()->at(0), 0.0);
    EXPECT_EQ(chart->lossBars()->at(1), 100.0);
    EXPECT_EQ(chart->lossAxis()->max(), 100.0);
    EXPECT_TRUE(chart->lossAxis()->labelFormat().endsWith(" %%")) << chart->lossAxis()->labelFormat().toStdString();
    // The answering hops' whiskers reach from their worst down to their best.
    const QList<QLineF> whiskers = chart->whiskers();
    ASSERT_EQ(whiskers.size(), 2);
    const auto level = [&](double ms) {
        return chart->chart()->mapToPosition(QPointF(0, ms), chart->averageSeries()).y();
    };
    EXPECT_NEAR(whiskers[1].p1().y(), level(11), 1);
    EXPECT_NEAR(whiskers[1].p2().y(), level(9), 1);
    EXPECT_GT(whiskers[1].p1().x(), whiskers[0].p1().x());

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Loss %");
    EXPECT_EQ(rowTexts(table, 1), QStringList({"2", "No answer", "100.0", "2", "-", "-", "-", "-", "-", "Too few rounds"}));
    EXPECT_EQ(rowTexts(table, 2),
              QStringList({"3", "198.18.3.1 50 %, 198.18.9.1 50 %", "0.0", "2", "11.0", "10.0", "9.00", "11.0", "1.00", "Too few rounds"}));
}

// A router that drops about one probe in eight looks lossy at a glance:
// its loss bar rises more than a tenth of the plot, the clean hops' not at
// all.
TEST_F(GraphPaneTest, ALossyHopsLossBarStandsOut)
{
    QList<ProbeSample> samples;
    constexpr quint32 Rounds = 42; // 5 lost: 11.9 %
    for (quint32 round = 1; round <= Rounds; ++round) {
        samples.append(hop(round, 1, "198.18.1.1", 0.05));
        samples.append(round % 8 == 0 ? hop(round, 2, "") : hop(round, 2, "198.18.2.2", 0.09));
        samples.append(hop(round, 3, "198.18.4.2", 0.12, ProbeSample::PathPlace::End));
    }
    pane.addSamples(samples);
    waitForRedraw();
    TraceChart *chart = pane.traceChart();
    ASSERT_EQ(chart->lossBars()->count(), 3);
    EXPECT_NEAR(chart->lossBars()->at(1), 11.9, 0.05);
    EXPECT_EQ(chart->lossBars()->at(0), 0.0);
    EXPECT_EQ(chart->lossBars()->at(2), 0.0);
    const qreal barHeight = chart->chart()->mapToPosition(QPointF(1, 0), chart->lossSeries()).y()
        - chart->chart()->mapToPosition(QPointF(1, chart->lossBars()->at(1)), chart->lossSeries()).y();
    EXPECT_GT(barHeight, chart->chart()->plotArea().height() / 10);
    EXPECT_EQ(rowTexts(pane.statisticsTable(), 1).mid(0, 4), QStringList({"2", "198.18.2.2", "11.9", "42"}));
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
    EXPECT_EQ(chart->hopAxis()->categoriesLabels(), QStringList({"1", "2"}));
    ASSERT_EQ(chart->averageBars()->count(), 2);
    EXPECT_DOUBLE_EQ(chart->averageBars()->at(0), 0.031);
    EXPECT_DOUBLE_EQ(chart->averageBars()->at(1), 0.050);
    EXPECT_GT(chart->rttAxis()->max(), 0.052);
    EXPECT_LE(chart->rttAxis()->max(), 0.1);

    const QTableWidget *table = pane.statisticsTable();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(rowTexts(table, 0),
              QStringList({"1", "198.18.1.1", "0.0", "3", "0.0330", "0.0310", "0.0290", "0.0330", "0.0016", "Too few rounds"}));
    EXPECT_EQ(rowTexts(table, 1),
              QStringList({"2", "198.18.4.2", "33.3", "3", "0.0480", "0.0500", "0.0480", "0.0520", "0.0020", "Too few rounds"}));
}

// A repeated trace: one row of cells per hop, one cell per round at its
// time, the lost probes red, the slower answers darker.
TEST_F(GraphPaneTest, RepeatedTraceHasATimelineOfEveryHop)
{
    pane.addSamples({target(9, "far.rz.test", "198.18.4.2")});
    QList<ProbeSample> samples;
    for (quint32 round = 1; round <= 4; ++round) {
        samples.append(hop(round, 1, "198.18.1.1", 0.05 * round));
        samples.append(round == 3 ? hop(round, 2, "")
                                  : hop(round, 2, "198.18.4.2", 2, ProbeSample::PathPlace::End));
    }
    pane.addSamples(samples);
    waitForRedraw();
    const TraceTimeline *timeline = pane.traceTimeline();
    ASSERT_TRUE(timeline->isVisible());
    ASSERT_EQ(timeline->rows().size(), 2u);
    EXPECT_EQ(timeline->rows()[1].hop, 2u);
    const std::vector<TraceTimeline::Cell> &cells = timeline->rows()[1].cells;
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[2].round, 3u);
    EXPECT_LT(cells[2].rttMs, 0);
    EXPECT_EQ(timeline->colourOf(cells[2]), QColor(220, 40, 40));
    EXPECT_DOUBLE_EQ(timeline->slowestMs(), 2);
    // Rounds a second apart, side by side from left to right, inside the plot.
    const QRectF plot = timeline->plotRect();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QRectF cell = timeline->cellRect(1, cells[i]);
        EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(cell)) << i;
        if (i > 0) {
            EXPECT_NEAR(cell.left(), timeline->cellRect(1, cells[i - 1]).right(), 1) << i;
        }
    }
    const auto lightness = [&](std::size_t row, std::size_t cell) {
        return timeline->colourOf(timeline->rows()[row].cells[cell]).lightness();
    };
    EXPECT_GT(lightness(0, 0), lightness(0, 3));
    EXPECT_GT(lightness(0, 3), lightness(1, 0));
    // A cell's tip names its probe.
    const QPoint lost = timeline->cellRect(1, cells[2]).center().toPoint();
    EXPECT_EQ(timeline->toolTipAt(lost), "Hop 2, round 3, 14:03:22 (2.0 s)\nNo answer");
    const QPoint answered = timeline->cellRect(0, timeline->rows()[0].cells[1]).center().toPoint();
    EXPECT_EQ(timeline->toolTipAt(answered), "Hop 1, round 2, 14:03:21 (1.0 s)\nRTT 0.100 ms");
}

// A route change is a dark bar on its hop's row, before the cell of the
// round that showed it; another run's change marks nothing.
TEST_F(GraphPaneTest, RouteChangeIsMarkedOnTheTimeline)
{
    pane.addSamples({target(9, "far.rz.test", "198.18.4.2")});
    QList<ProbeSample> samples;
    for (quint32 round = 1; round <= 4; ++round) {
        samples.append(hop(round, 1, round < 3 ? "198.18.1.1" : "198.18.7.1", 0.05));
        samples.append(hop(round, 2, "198.18.4.2", 2, ProbeSample::PathPlace::End));
    }
    pane.addSamples(samples);
    pane.markRouteChange(9, 1, 3);
    pane.markRouteChange(8, 2, 2);
    waitForRedraw();
    const TraceTimeline *timeline = pane.traceTimeline();
    ASSERT_TRUE(timeline->isVisible());
    const QList<QRectF> marks = timeline->routeMarkRects();
    ASSERT_EQ(marks.size(), 1);
    const QRectF cell = timeline->cellRect(0, timeline->rows()[0].cells[2]);
    EXPECT_NEAR(marks[0].center().x(), cell.left(), 1);
    EXPECT_NEAR(marks[0].center().y(), cell.center().y(), 1);
    const QColor painted = pane.traceTimeline()->grab().toImage().pixelColor(marks[0].center().toPoint());
    EXPECT_LT(painted.lightness(), 60) << painted.name().toStdString();
}

// Hovering a point, a loss mark or a hop's bars tells its figures.
TEST_F(GraphPaneTest, HoverTipsTellTheFigures)
{
    pane.addSamples({target(1, "198.18.4.2", "198.18.4.2"), ping(1, 10), ping(2, std::nullopt), ping(3, 16)});
    waitForRedraw();
    const PingChart *ping = pane.pingChart();
    const QPoint point = ping->mapFromScene(ping->chart()->mapToPosition(QPointF(2, 16), ping->rttSeries()));
    EXPECT_EQ(ping->toolTipAt(point), "14:03:22 (2.0 s)\nRTT 16.0 ms\nAverage 13.0 ms\nMin - max 10.0 - 16.0 ms");
    const QPoint mark = ping->mapFromScene(ping->lossMarkRects()[0].center());
    EXPECT_EQ(ping->toolTipAt(mark), "14:03:21 (1.0 s)\nNo answer");
    EXPECT_EQ(ping->toolTipAt(QPoint(1, 1)), QString());

    pane.addSamples({target(9, "far.rz.test", "198.18.4.2"), hop(1, 1, "198.18.1.1", 2), hop(1, 2, "")});
    waitForRedraw();
    // One round is one column: no timeline yet.
    EXPECT_FALSE(pane.traceTimeline()->isVisible());
    const TraceChart *trace = pane.traceChart();
    const auto atHop = [&](int index) {
        return trace->mapFromScene(trace->chart()->mapToPosition(QPointF(index, 0.5), trace->averageSeries()));
    };
    EXPECT_EQ(trace->toolTipAt(atHop(0)),
              "Hop 1: 198.18.1.1\nLoss 0.0 % of 1 sent\nLast 2.00 ms, avg 2.00 ms\nBest 2.00 ms, worst 2.00 ms, StDev 0 ms");
    EXPECT_EQ(trace->toolTipAt(atHop(1)), "Hop 2: No answer\nLoss 100.0 % of 1 sent");
}

namespace {

struct TargetCase {
    const char *name;
    ProbeSample named;
    const char *line;
};

const TargetCase TargetCases[] = {
    {"Resolved", target(2, "far.rz.test", "198.18.4.2"), "far.rz.test (198.18.4.2), started 2024-05-17 14:03:20"},
    {"AnAddress", target(2, "198.18.4.2", "198.18.4.2"), "198.18.4.2, started 2024-05-17 14:03:20"},
    {"LookingUp", target(2, "far.rz.test", "", ProbeSample::Outcome::Lost),
     "far.rz.test (looking up its address), started 2024-05-17 14:03:20"},
    {"NotFound", target(2, "nosuch.rz.test", "", ProbeSample::Outcome::Failed),
     "nosuch.rz.test: no address found, 2024-05-17 14:03:20"},
    // What the user typed is shown as typed, never as markup.
    {"Markup", target(2, "<i>it</i>&lt;<u>x", "", ProbeSample::Outcome::Failed),
     "<i>it</i>&lt;<u>x: no address found, 2024-05-17 14:03:20"},
};

// A label shows its text as written unless it may read it as markup.
bool showsTextAsWritten(const QLabel *label)
{
    return label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

class TargetLineTest : public GraphPaneTest, public ::testing::WithParamInterface<TargetCase> {};

} // namespace

// A new run, whatever comes of its look-up, starts the pane empty under a
// line that names its target; what an earlier run sends late is dropped.
TEST_P(TargetLineTest, EveryRunStartsEmptyUnderItsTarget)
{
    EXPECT_EQ(pane.targetText(), "Ping or trace a host to chart it here.");
    pane.addSamples({target(1, "near.rz.test", "198.18.1.1"), ping(1, 5), ping(2, std::nullopt)});
    waitForRedraw();
    ASSERT_EQ(pane.pingChart()->rttSeries()->count(), 1);

    pane.addSamples({GetParam().named, ping(3, 7)});
    waitForRedraw();
    EXPECT_EQ(pane.targetText(), GetParam().line);
    const QLabel *targetLine = pane.findChild<QLabel *>("GraphTarget");
    EXPECT_EQ(targetLine->text(), GetParam().line);
    EXPECT_TRUE(showsTextAsWritten(targetLine));
    EXPECT_EQ(pane.view(), GraphPane::View::Empty);
    EXPECT_EQ(pane.pingChart()->rttSeries()->count(), 0);
    EXPECT_TRUE(pane.pingChart()->lossMarks().empty());
    EXPECT_EQ(pane.statisticsTable()->rowCount(), 0);
    EXPECT_TRUE(pane.statisticsText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetLineTest, ::testing::ValuesIn(TargetCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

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
    pane.addSamples({target(1, "far.rz.test", "198.18.4.2"), ping(1, 1), ping(2, 4)});
    waitForRedraw();
    const QList<QAction *> actions = pane.contextActions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Copy Statistics");
    EXPECT_EQ(actions[1]->text(), "&Export Chart as PNG...");

    const QString statistics = "Sent\tReceived\tLoss %\tMin\tAvg\tMax\tStDev\tJitter\n"
                               "2\t2\t0.0\t1.00\t2.50\t4.00\t1.50\t3.00\n";
    QApplication::clipboard()->clear();
    actions[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), statistics);

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    pane.setExportPathChooser([&] { return path; });
    actions[1]->trigger();
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The chart with a heading above it and the statistics under it, and
    // the same facts for a program to read.
    const QSize chart = pane.pingChart()->size() * pane.devicePixelRatio();
    EXPECT_GE(image.width(), chart.width());
    EXPECT_GT(image.height(), chart.height());
    EXPECT_EQ(image.text("Title"), "far.rz.test (198.18.4.2), started 2024-05-17 14:03:20");
    EXPECT_EQ(image.text("Host"), "far.rz.test");
    EXPECT_EQ(image.text("Address"), "198.18.4.2");
    EXPECT_EQ(image.text("Date"), QDateTime(QDate(2024, 5, 17), QTime(14, 3, 20)).toString(Qt::ISODate));
    EXPECT_EQ(image.text("Statistics"), statistics);
    // A folder that does not exist cannot take it.
    EXPECT_FALSE(pane.exportChart(dir.filePath("missing/chart.png")));
}

namespace {

struct CutShortCase {
    const char *name;
    QList<ProbeSample> samples;
};

const CutShortCase CutShortCases[] = {
    {"ThirtyHopTrace", thirtyHops(1)},
    {"RepeatedThirtyHopTrace", thirtyHops(6)},
    {"PingAverageOver100ms", slowPing()},
};

class CutShortTest : public ::testing::TestWithParam<CutShortCase> {};

} // namespace

// The pane at the size the window first gives it: every label whole.
TEST_P(CutShortTest, NothingIsCutShortAtThePanesFirstSize)
{
    GraphPane pane;
    pane.resize(520, 560);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.addSamples(GetParam().samples);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.redrawCount() > 0; }, 2000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(50);
    QStringList cut = cutShortChartTexts(pane.pingChart()) + cutShortChartTexts(pane.traceChart())
        + cutShortCells(pane.statisticsTable()) + cutShortHeading(pane.findChild<QLabel *>("GraphTarget"));
    if (pane.traceTimeline()->isVisible() && pane.traceTimeline()->height() < pane.traceTimeline()->minimumSizeHint().height())
        cut.append(QStringLiteral("timeline %1 px high").arg(pane.traceTimeline()->height()));
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, CutShortTest, ::testing::ValuesIn(CutShortCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
