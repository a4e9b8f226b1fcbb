/*
 * Checks the rules that turn the text of a number field into a value the program accepts, from 1
 * up to a given maximum. Texts are settled directly, numbers are clamped, and interval texts are
 * first cut to two characters. Tables supply the cases for both text rules.
 */
#include "settings/EditValueRules.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct SettleCase {
    const char *name;
    QString text;
    int maximum;
    int settled;
};

void PrintTo(const SettleCase &c, std::ostream *out)
{
    *out << c.name;
}

// A negative number goes to the maximum and not to 1: "-1" with 255 gives 255. Text that cannot be
// read as a 32-bit number counts as 0 and is then raised to 1, as with "99999999999".
const SettleCase SettleCases[] = {
    {"InRangeStays", QStringLiteral("9"), 5000, 9},
    {"MaximumStays", QStringLiteral("5000"), 5000, 5000},
    {"AboveMaximumBecomesMaximum", QStringLiteral("6000"), 5000, 5000},
    {"ZeroBecomesOne", QStringLiteral("0"), 99, 1},
    {"EmptyReadsAsZeroAndBecomesOne", QString(), 5000, 1},
    {"NotANumberReadsAsZero", QStringLiteral("abc"), 5000, 1},
    {"NegativeCountsAsTooLarge", QStringLiteral("-1"), 255, 255},
    {"MostNegativeCountsAsTooLarge", QStringLiteral("-2147483648"), 99, 99},
    {"BeyondThirtyTwoBitsReadsAsZero", QStringLiteral("99999999999"), 5000, 1},
    {"SevenInPurgeResultsBecomesFive", QStringLiteral("7"), 5, 5},
    {"LeadingZerosRead", QStringLiteral("007"), 99, 7},
};

class SettleTest : public ::testing::TestWithParam<SettleCase> {};

} // namespace

TEST_P(SettleTest, SettlesAsClampEditValueDoes)
{
    const SettleCase &c = GetParam();
    EXPECT_EQ(EditValueRules::settledEditValue(c.text, c.maximum), c.settled);
}

INSTANTIATE_TEST_SUITE_P(Texts, SettleTest, ::testing::ValuesIn(SettleCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// An empty optional means the value may stay as it is. Zero is raised to 1, while -5 becomes the
// maximum, 5.
TEST(ClampedEditValueTest, OnlyValuesOutOfRangeAreRewritten)
{
    EXPECT_EQ(EditValueRules::clampedEditValue(1, 5), std::nullopt);
    EXPECT_EQ(EditValueRules::clampedEditValue(5, 5), std::nullopt);
    EXPECT_EQ(EditValueRules::clampedEditValue(6, 5), 5);
    EXPECT_EQ(EditValueRules::clampedEditValue(0, 5), 1);
    EXPECT_EQ(EditValueRules::clampedEditValue(-5, 5), 5);
}

namespace {

struct IntervalCase {
    const char *name;
    QString text;
    int settled;
};

void PrintTo(const IntervalCase &c, std::ostream *out)
{
    *out << c.name;
}

// The cut comes before the number is read: "150" leaves "50", and "100" leaves "00", which is 0
// and becomes 1. "-1" already has two characters, so it is read as negative and ends at the
// maximum of 99.
const IntervalCase IntervalCases[] = {
    {"TwoDigitsStay", QStringLiteral("42"), 42},
    {"ThreeCharactersKeepTheLastTwo", QStringLiteral("150"), 50},
    {"HundredKeepsZeroZeroWhichBecomesOne", QStringLiteral("100"), 1},
    {"ZeroBecomesOne", QStringLiteral("0"), 1},
    {"NegativeOneIsTwoCharactersAndTooLarge", QStringLiteral("-1"), 99},
    {"LongTextKeepsItsLastTwo", QStringLiteral("123456"), 56},
};

class IntervalTest : public ::testing::TestWithParam<IntervalCase> {};

} // namespace

TEST_P(IntervalTest, KeepsTwoCharactersThenSettles)
{
    EXPECT_EQ(EditValueRules::settledIntervalValue(GetParam().text, 99), GetParam().settled);
}

INSTANTIATE_TEST_SUITE_P(Texts, IntervalTest, ::testing::ValuesIn(IntervalCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
