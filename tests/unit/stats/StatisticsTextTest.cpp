/*
 * Checks how a time in milliseconds is written: three significant digits, no finer than 0.0001 ms,
 * and with no digit of the whole milliseconds dropped.
 */
#include "stats/StatisticsText.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    const char *name;
    double ms;
    const char *text;
};

// The number of decimals follows the rounded value, not the raw one: 9.996 becomes 10.0 instead of
// 10.00, and 99.96 becomes 100. Zero is a plain 0.
const TimeCase TimeCases[] = {
    {"Nothing", 0, "0"},
    {"TensOfMicroseconds", 0.0523, "0.0523"},
    {"WholeMicroseconds", 0.052, "0.0520"},
    {"FewMicroseconds", 0.00579, "0.0058"}, // no finer than a tenth of a microsecond
    {"UnderAMillisecond", 0.4567, "0.457"},
    {"Milliseconds", 1.234, "1.23"},
    {"RoundsUpToTen", 9.996, "10.0"},
    {"TensOfMilliseconds", 12.34, "12.3"},
    {"RoundsUpToAHundred", 99.96, "100"},
    {"Hundreds", 123.4, "123"},
    {"WholeMillisecondsStay", 15015.3, "15015"},
};

class MillisecondsCase : public testing::TestWithParam<TimeCase> {};

} // namespace

TEST_P(MillisecondsCase, ThreeSignificantDigitsAndTheWholeMilliseconds)
{
    EXPECT_EQ(StatisticsText::milliseconds(GetParam().ms), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Times, MillisecondsCase, testing::ValuesIn(TimeCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
