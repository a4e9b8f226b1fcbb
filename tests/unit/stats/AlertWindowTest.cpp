/*
 * Feeds sequences of probes to an AlertWindow and checks when an alert starts and ends. The rows
 * give the probes as text, which probesOf turns into round trips; each transition that add()
 * returns is written as a line with its probe number, counted from 1. A last test looks at the
 * transition's own fields.
 */
#include "stats/AlertWindow.h"
#include "stats/VerdictText.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct AlertCase {
    const char *name;
    // In order: loss limit in percent, average limit in ms, number of probes in the window. An
    // empty {} sets no limit.
    AlertWindow::Limits limits;
    const char *probes;               // round trips in ms, "x" for a lost probe
    std::vector<const char *> lines; // each with the probe that made it, "12: ..."
};

// Failures name the row, not its bytes.
void PrintTo(const AlertCase &row, std::ostream *out)
{
    *out << row.name;
}

// In StaysOnWithoutRepeatingThenEnds, probe 4 fills the window with 2 of 4 lost, 50 % against a
// limit of 25 %, and the alert starts. At probe 9 the window is x 1 1 1, exactly 25 %, and it
// ends.
const AlertCase AlertCases[] = {
    {"WindowNotYetFull", {10.0, 5.0, 5}, "x x x 9", {}},
    {"StartsOnceTheWindowIsFull", {10.0, {}, 5}, "x x x x x x", {"5: Alert: 100 % loss, no answer in the last 5 probes"}},
    {"StaysOnWithoutRepeatingThenEnds", {25.0, {}, 4}, "1 1 x x x x 1 1 1 1",
     {"4: Alert: 50 % loss, average 1.00 ms in the last 4 probes",
      "9: Alert over: 25 % loss, average 1.00 ms in the last 4 probes"}},
    // A window exactly at the limit is not over it; lost probes raise no
    // alert without a loss limit.
    {"RoundTripsOnly", {{}, 100.0, 3}, "50 50 50 200 200 50 50 50 x x x",
     {"5: Alert: 0 % loss, average 150 ms in the last 3 probes",
      "7: Alert over: 0 % loss, average 100 ms in the last 3 probes"}},
    {"LossOnly", {50.0, {}, 2}, "900 900 x 900 x x 900 900",
     {"6: Alert: 100 % loss, no answer in the last 2 probes",
      "7: Alert over: 50 % loss, average 900 ms in the last 2 probes"}},
    // The average is of the window's answers: two lost probes do not lower it.
    {"AverageOfTheAnswersOnly", {90.0, 20.0, 4}, "10 10 30 x x 30",
     {"6: Alert: 50 % loss, average 30.0 ms in the last 4 probes"}},
};

class AlertCaseTest : public testing::TestWithParam<AlertCase> {};

std::vector<std::optional<std::chrono::microseconds>> probesOf(const char *text)
{
    std::vector<std::optional<std::chrono::microseconds>> probes;
    for (const QString &word : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("x"))
            probes.push_back(std::nullopt);
        else
            probes.push_back(std::chrono::microseconds(std::llround(word.toDouble() * 1000)));
    }
    return probes;
}

} // namespace

TEST_P(AlertCaseTest, TransitionsOnceEachWithTheirFigures)
{
    AlertWindow window(GetParam().limits);
    QStringList lines;
    for (const auto &probe : probesOf(GetParam().probes)) {
        if (const auto transition = window.add(probe))
            lines.append(QString::number(transition->probe) + QStringLiteral(": ") + VerdictText::alertLine(*transition));
    }
    QStringList expected;
    for (const char *line : GetParam().lines)
        expected.append(QString::fromLatin1(line));
    // Comparing whole lists also catches a repeated or unexpected line.
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, AlertCaseTest, testing::ValuesIn(AlertCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(AlertWindowTest, ATransitionSaysWhichLimitsAreOver)
{
    AlertWindow window({10.0, 20.0, 2});
    // 30 ms is already over the limit of 20, but one probe does not fill a window of two.
    EXPECT_EQ(window.add(std::chrono::microseconds(30000)), std::nullopt);
    // Now 1 of 2 is lost, 50 % against 10 %, and the average of the single answer stays 30 ms, so
    // both limits are over.
    const auto started = window.add(std::nullopt);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->kind, AlertWindow::Transition::Kind::Started);
    EXPECT_TRUE(started->lossOver);
    EXPECT_TRUE(started->averageOver);
    EXPECT_TRUE(window.isOn());
}
