/*
 * Table-driven tests of the tick arithmetic for the graph axes. One table checks the distance
 * between ticks and the decimals its labels need; the other checks whole time axes, from a window
 * in seconds and a fixed UTC start to labels and the first tick's position. Each table row becomes
 * a test of its own.
 */
#include "tests/support/QtPrinters.h"
#include "ui/graph/AxisTicks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StepCase {
    const char *name;
    double span;
    // Upper limit on steps, not ticks: 10 s in steps of 2 makes five steps but six labels.
    int most;
    double step;
    int decimals;
};

// The step is span / most rounded up to 1, 2 or 5 times a power of ten: 45 / 5 = 9 gives 10, while
// 100 / 5 = 20 is round already and stays.
const StepCase StepCases[] = {
    {"TenSecondsInFive", 10, 5, 2, 0},
    {"FortyFiveSecondsInFive", 45, 5, 10, 0},
    {"OneMillisecondInFive", 1, 5, 0.2, 1},
    {"TensOfMicroseconds", 0.061, 5, 0.02, 2},
    {"AQuarterOfAMillisecondInTen", 0.25, 10, 0.05, 2},
    {"AHugeOutlier", 2500, 5, 500, 0},
    {"ExactlyFiveSteps", 100, 5, 20, 0},
    {"NoRoomForMore", 7, 1, 10, 0},
};

class RoundStepTest : public ::testing::TestWithParam<StepCase> {};

struct TicksCase {
    const char *name;
    double from;
    double to;
    int most;
    QStringList labels;
    // Seconds since the start, even for clock labels: 14:03:20 plus 40 is 14:04:00.
    double firstValue;
};

// The run started at 14:03:20 UTC.
const QDateTime Start(QDate(2024, 5, 17), QTime(14, 3, 20), Qt::UTC);

const TicksCase TicksCases[] = {
    {"TenSeconds", 0, 10, 5, {"0 s", "2 s", "4 s", "6 s", "8 s", "10 s"}, 0},
    {"FortyFiveSeconds", 0, 45, 5, {"0 s", "10 s", "20 s", "30 s", "40 s"}, 0},
    {"TwoMinutesStillCountsSeconds", 0, 120, 6, {"0 s", "20 s", "40 s", "60 s", "80 s", "100 s", "120 s"}, 0},
    {"TwoSecondsInHalves", 0, 2, 4, {"0.0 s", "0.5 s", "1.0 s", "1.5 s", "2.0 s"}, 0},
    // Ten minutes: the clock, every two minutes on the minute.
    {"TenMinutes", 0, 600, 5, {"14:04:00", "14:06:00", "14:08:00", "14:10:00", "14:12:00"}, 40},
    // The window's last ten of 70 minutes, with room for two ticks: five
    // minutes apart.
    {"TheLastTenOfSeventyMinutes", 3600, 4200, 2, {"15:05:00", "15:10:00"}, 3700},
    {"ADay", 0, 86400, 4, {"18:00:00", "00:00:00", "06:00:00", "12:00:00"}, 14200},
};

class TimeTicksTest : public ::testing::TestWithParam<TicksCase> {};

} // namespace

TEST_P(RoundStepTest, OneTwoOrFiveTimesAPowerOfTen)
{
    EXPECT_DOUBLE_EQ(AxisTicks::roundStep(GetParam().span, GetParam().most), GetParam().step);
    // Takes the expected step, so a wrong roundStep cannot fail this check too.
    EXPECT_EQ(AxisTicks::decimalsFor(GetParam().step), GetParam().decimals);
}

INSTANTIATE_TEST_SUITE_P(Spans, RoundStepTest, ::testing::ValuesIn(StepCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_P(TimeTicksTest, RoundSecondsOrTheClockOnRoundTimes)
{
    const QList<AxisTicks::Tick> ticks =
        AxisTicks::timeTicks(GetParam().from, GetParam().to, Start, GetParam().most);
    QStringList labels;
    for (const AxisTicks::Tick &tick : ticks)
        labels.append(tick.label);
    EXPECT_EQ(labels, GetParam().labels);
    // Stops here when there are no ticks, since front() needs a non-empty list.
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_DOUBLE_EQ(ticks.front().value, GetParam().firstValue);
}

INSTANTIATE_TEST_SUITE_P(Spans, TimeTicksTest, ::testing::ValuesIn(TicksCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
