/*
 * Checks what a ping chart keeps of a run of echoes and what it hands out to draw. modelOf feeds a
 * series of round-trip times and losses into a PingChartModel, which turns answers into points
 * with a moving average and band, and losses into marks, beside statistics of the run. The moving
 * window and the history limit the chart's data but not the statistics, while a sample of another
 * run starts both again. StatisticsText turns the statistics into table cells and text to copy.
 */
#include "stats/PingChartModel.h"
#include "stats/StatisticsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// One echo per entry, a second apart: a round-trip time in ms, or nothing
// (lost).
using Series = std::vector<std::optional<double>>;

ProbeSample pingSample(quint64 runId, quint32 number, std::optional<double> rttMs, qint64 timeMs)
{
    ProbeSample sample;
    sample.runId = runId;
    sample.kind = ProbeSample::Kind::Ping;
    sample.number = number;
    sample.outcome = rttMs ? ProbeSample::Outcome::Answered : ProbeSample::Outcome::Lost;
    // Rounded, not cut off: a product such as 0.047 * 1000 may land just under a whole number in
    // binary, and truncation would then lose a microsecond.
    sample.roundTrip = std::chrono::microseconds(std::llround(rttMs.value_or(0) * 1000));
    sample.address = rttMs ? QStringLiteral("127.0.0.1") : QString();
    sample.timeMs = timeMs;
    return sample;
}

PingChartModel modelOf(const Series &series)
{
    PingChartModel model;
    quint32 number = 0;
    for (const auto &rtt : series) {
        ++number;
        // The run starts at 50,000 ms rather than 0, so a model that used timeMs directly as the
        // chart's seconds would fail. The cast comes before the multiplication, which would
        // otherwise be done in 32 bits.
        model.add(pingSample(1, number, rtt, 50000 + qint64(number - 1) * 1000));
    }
    return model;
}

struct StatisticsCase {
    const char *name;
    Series series;
    QStringList cells; // Sent, Received, Loss %, Min, Avg, Max, StDev, Jitter
};

// Hand-computed: for 10, 14, -, 11, 19 the mean is 54 / 4 = 13.5, the
// squared deviations 12.25 + 0.25 + 6.25 + 30.25 = 49, so the deviation is
// sqrt(49 / 4) = 3.5; consecutive answers differ by 4, 3 and 8, so the
// jitter is 15 / 3 = 5.
const StatisticsCase StatisticsCases[] = {
    {"LossBetweenAnswersKeepsThePairForJitter", {10, 14, std::nullopt, 11, 19},
     {"5", "4", "20.0", "10.0", "13.5", "19.0", "3.50", "5.00"}},
    {"SteadyLinkHasNoDeviationNorJitter", {7, 7, 7}, {"3", "3", "0.0", "7.00", "7.00", "7.00", "0", "0"}},
    {"OneAnswerHasNoJitter", {std::nullopt, 12}, {"2", "1", "50.0", "12.0", "12.0", "12.0", "0", "0"}},
    {"NothingAnsweredShowsNoTimes", {std::nullopt, std::nullopt, std::nullopt},
     {"3", "0", "100.0", "-", "-", "-", "-", "-"}},
    // 1 and 4: mean 2.5, deviations 1.5 each, jitter 3.
    {"TwoAnswers", {1, 4}, {"2", "2", "0.0", "1.00", "2.50", "4.00", "1.50", "3.00"}},
    // A LAN: 52, 47 and 61 microseconds; mean 53.3, deviation 5.79,
    // consecutive answers 5 and 14 apart.
    {"TensOfMicroseconds", {0.052, 0.047, 0.061}, {"3", "3", "0.0", "0.0470", "0.0533", "0.0610", "0.0058", "0.0095"}},
};

class PingStatisticsCase : public testing::TestWithParam<StatisticsCase> {};

} // namespace

TEST_P(PingStatisticsCase, MatchesHandComputedValues)
{
    const PingChartModel model = modelOf(GetParam().series);
    EXPECT_EQ(StatisticsText::pingCells(model.statistics()), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Series, PingStatisticsCase, testing::ValuesIn(StatisticsCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(PingChartModelTest, PointsLossMarksMovingAverageAndBand)
{
    const PingChartModel model = modelOf({10, 14, std::nullopt, 11, 19});
    ASSERT_EQ(model.points().size(), 4u);
    // Seconds since the run's first echo; the lost third echo is a mark.
    EXPECT_EQ(model.points()[0].seconds, 0.0);
    // Index 3 is the fifth echo, 54,000 - 50,000 ms into the run, as the lost third one takes no
    // place among the points.
    EXPECT_EQ(model.points()[3].seconds, 4.0);
    ASSERT_EQ(model.lossMarks().size(), 1u);
    EXPECT_EQ(model.lossMarks()[0], 2.0);

    const PingChartModel::Point &second = model.points()[1];
    EXPECT_EQ(second.rttMs, 14.0);
    // Average and band look back only: (10 + 14) / 2 = 12, between 10 and 14, without the later 11
    // and 19.
    EXPECT_EQ(second.averageMs, 12.0);
    EXPECT_EQ(second.lowMs, 10.0);
    EXPECT_EQ(second.highMs, 14.0);
    const PingChartModel::Point &last = model.points()[3];
    // (10 + 14 + 11 + 19) / 4: the lost echo counts neither as 0 nor in the divisor.
    EXPECT_EQ(last.averageMs, 13.5);
    EXPECT_EQ(last.lowMs, 10.0);
    EXPECT_EQ(last.highMs, 19.0);
    EXPECT_EQ(model.highestMs(), 19.0);
}

TEST(PingChartModelTest, PointsKeepTheMicroseconds)
{
    const PingChartModel model = modelOf({0.052, 0.047});
    ASSERT_EQ(model.points().size(), 2u);
    EXPECT_DOUBLE_EQ(model.points()[0].rttMs, 0.052);
    // (0.052 + 0.047) / 2. Such fractions are not exact in binary, hence the comparisons that
    // allow for rounding.
    EXPECT_DOUBLE_EQ(model.points()[1].averageMs, 0.0495);
    EXPECT_DOUBLE_EQ(model.points()[1].lowMs, 0.047);
    EXPECT_DOUBLE_EQ(model.highestMs(), 0.052);
}

TEST(PingChartModelTest, MovingWindowForgetsOlderAnswers)
{
    Series series(PingChartModel::MovingWindow, 10);
    series.insert(series.begin(), 1000); // one slow answer, then a window of fast ones
    // The series is one answer longer than the window, so at the last point the 1000 ms answer has
    // only just dropped out.
    const PingChartModel model = modelOf(series);
    const PingChartModel::Point &last = model.points().back();
    EXPECT_EQ(last.averageMs, 10.0);
    EXPECT_EQ(last.highMs, 10.0);
    // The statistics still cover the whole run.
    EXPECT_EQ(model.statistics().worstMs(), 1000.0);
}

TEST(PingChartModelTest, KeepsOnlyTheLastMinutesButCountsTheWholeRun)
{
    PingChartModel model(std::chrono::minutes(10));
    model.add(pingSample(1, 1, 5, 0));
    model.add(pingSample(1, 2, std::nullopt, 60'000));
    model.add(pingSample(1, 3, 6, 10 * 60'000 + 30'000));
    model.add(pingSample(1, 4, 7, 12 * 60'000));
    // 12 minutes in: what came before minute 2 is gone.
    ASSERT_EQ(model.points().size(), 2u);
    // 10.5 minutes, still counted from the run's first echo although that echo itself is no longer
    // kept.
    EXPECT_EQ(model.points().front().seconds, 630.0);
    EXPECT_TRUE(model.lossMarks().empty());
    EXPECT_EQ(model.statistics().sent(), 4u);

    // A shorter history trims at once, without waiting for a sample: the echo at 10.5 minutes is
    // 1.5 minutes older than the last.
    model.setHistory(std::chrono::minutes(1));
    EXPECT_EQ(model.points().size(), 1u);
}

TEST(PingChartModelTest, AnotherRunStartsAfreshAndTraceSamplesAreIgnored)
{
    PingChartModel model = modelOf({10, 20});
    // Of the same run as the echoes, so only its kind can keep it out of the counts.
    ProbeSample hop = pingSample(1, 1, 3, 60'000);
    hop.kind = ProbeSample::Kind::Trace;
    model.add(hop);
    EXPECT_EQ(model.statistics().sent(), 2u);

    model.add(pingSample(2, 1, 30, 90'000));
    EXPECT_EQ(model.runId(), 2u);
    EXPECT_EQ(model.statistics().sent(), 1u);
    ASSERT_EQ(model.points().size(), 1u);
    // Time restarts at the new run's own first echo, the one at 90,000 ms.
    EXPECT_EQ(model.points()[0].seconds, 0.0);
}

TEST(PingChartModelTest, DrawsAtMostTwoPointsPerColumnAndKeepsTheSpikes)
{
    Series series(1000, 10);
    series[500] = 300;  // a spike
    series[700] = 1;    // a dip
    // The last hundred echoes are lost, which leaves 900 points and 100 marks.
    for (int i = 0; i < 100; ++i)
        series[900 + i] = std::nullopt;
    const PingChartModel model = modelOf(series);

    // Few enough: every point, every mark.
    EXPECT_EQ(model.pointsToDraw(500).size(), model.points().size());
    EXPECT_EQ(model.lossMarksToDraw(50).size(), 100u);

    // 100 columns allow 200 points, so the 900 have to be thinned, whereas 500 columns had room
    // for them all.
    const std::vector<PingChartModel::Point> drawn = model.pointsToDraw(100);
    EXPECT_LE(drawn.size(), 200u);
    // Whichever points are picked for a column, they must come out in order of time, or a line
    // through them would run backwards.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const auto &a, const auto &b) { return a.seconds < b.seconds; }));
    const auto has = [&](double seconds, double rtt) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const auto &p) { return p.seconds == seconds && p.rttMs == rtt; });
    };
    EXPECT_TRUE(has(500, 300));
    EXPECT_TRUE(has(700, 1));
    EXPECT_LE(model.lossMarksToDraw(10).size(), 10u);
}

TEST(PingChartModelTest, StatisticsCopyAsTabSeparatedText)
{
    EXPECT_EQ(StatisticsText::pingStatisticsTsv(modelOf({1, 4}).statistics()),
              QStringLiteral("Sent\tReceived\tLoss %\tMin\tAvg\tMax\tStDev\tJitter\n"
                             "2\t2\t0.0\t1.00\t2.50\t4.00\t1.50\t3.00\n"));
}
