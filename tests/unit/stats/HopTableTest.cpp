/*
 * Feeds hand-written trace outcomes into a HopTable and compares the result with values worked out
 * by hand. Each HopProbe becomes a ProbeSample in tableOf and is added in the order listed; rowsOf
 * then turns the hops into text cells, so a failing row can come from the table or from the
 * formatting. The first two entries of HopCases are also used by index in later tests, so their
 * positions matter.
 */
#include "stats/HopTable.h"
#include "stats/StatisticsText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One hop's outcome in one round: who answered and in how many ms, or
// nobody (an empty address).
struct HopProbe {
    quint32 round;
    quint32 hop;
    const char *address; // "" for a silent probe
    quint32 rttMs = 0;
    const char *name = "";
};

// The default run id of 7 is relied on below, where a ping sample has to belong to the same run.
HopTable tableOf(const std::vector<HopProbe> &probes, quint64 runId = 7)
{
    HopTable table;
    for (const HopProbe &probe : probes) {
        ProbeSample sample;
        sample.runId = runId;
        sample.kind = ProbeSample::Kind::Trace;
        sample.round = probe.round;
        sample.number = probe.hop;
        sample.address = QString::fromLatin1(probe.address);
        sample.name = QString::fromLatin1(probe.name);
        // The address alone decides the outcome: an empty one makes the probe lost, and its time
        // stays at the default 0.
        sample.outcome = sample.address.isEmpty() ? ProbeSample::Outcome::Lost : ProbeSample::Outcome::Answered;
        sample.rttMs = probe.rttMs;
        table.add(sample);
    }
    return table;
}

QList<QStringList> rowsOf(const HopTable &table)
{
    QList<QStringList> rows;
    for (const HopTable::Hop &hop : table.hops())
        rows.append(StatisticsText::hopCells(hop));
    return rows;
}

struct HopCase {
    const char *name;
    std::vector<HopProbe> probes;
    QList<QStringList> rows; // Hop, Address, Loss %, Sent, Last, Avg, Best, Worst, StDev
};

// The deviation divides by the number of answers: hop 3 of the first case has 10 and 12, mean 11,
// so sqrt((1 + 1) / 2) = 1.0. In the second case two of four probes are lost, giving 50.0 %, and
// Last stays at 4 from round 3 although round 4 was silent.
const HopCase HopCases[] = {
    {"SilentHopAndRouteChange",
     {{1, 1, "198.18.1.1", 5}, {1, 2, ""}, {1, 3, "198.18.3.1", 10},
      {2, 1, "198.18.1.1", 7}, {2, 2, ""}, {2, 3, "198.18.9.1", 12}},
     {{"1", "198.18.1.1", "0.0", "2", "7", "6.0", "5", "7", "1.0"},
      {"2", "No answer", "100.0", "2", "-", "-", "-", "-", "-"},
      {"3", "198.18.3.1, 198.18.9.1", "0.0", "2", "12", "11.0", "10", "12", "1.0"}}},
    // A router that drops every second probe.
    {"EverySecondProbeLost",
     {{1, 1, "198.18.1.1", 2}, {2, 1, ""}, {3, 1, "198.18.1.1", 4}, {4, 1, ""}},
     {{"1", "198.18.1.1", "50.0", "4", "4", "3.0", "2", "4", "1.0"}}},
    {"NamesFollowTheAddresses",
     {{1, 1, "198.18.1.1", 3, "r1.example"}, {2, 1, "198.18.1.1", 3, "r1.example"}},
     {{"1", "198.18.1.1 (r1.example)", "0.0", "2", "3", "3.0", "3", "3", "0.0"}}},
    // Later rounds that stop short (a cancel) leave the hops they did not
    // reach with fewer probes; hops come in their order whatever the
    // order of the samples.
    {"HopsInOrderWithTheirOwnCounts",
     {{1, 2, "198.18.2.1", 8}, {1, 1, "198.18.1.1", 1}, {2, 1, "198.18.1.1", 3}},
     {{"1", "198.18.1.1", "0.0", "2", "3", "2.0", "1", "3", "1.0"},
      {"2", "198.18.2.1", "0.0", "1", "8", "8.0", "8", "8", "0.0"}}},
};

class HopTableCase : public testing::TestWithParam<HopCase> {};

} // namespace

TEST_P(HopTableCase, RowsMatchHandComputedValues)
{
    EXPECT_EQ(rowsOf(tableOf(GetParam().probes)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Rounds, HopTableCase, testing::ValuesIn(HopCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(HopTableTest, RoundsSilenceAndRouteChangeFlags)
{
    const HopTable table = tableOf(HopCases[0].probes);
    EXPECT_EQ(table.rounds(), 2u);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(table.hop(2), nullptr);
    EXPECT_TRUE(table.hop(2)->silent());
    // Hop 3 answered from two different addresses in the two rounds, while hop 1 kept one.
    EXPECT_TRUE(table.hop(3)->routeChanged());
    EXPECT_FALSE(table.hop(1)->routeChanged());
    // A hop number beyond the longest trace gives a null pointer.
    EXPECT_EQ(table.hop(4), nullptr);
}

TEST(HopTableTest, AnotherRunStartsAfreshAndPingSamplesAreIgnored)
{
    HopTable table = tableOf({{1, 1, "198.18.1.1", 5}, {1, 2, "198.18.2.1", 6}});
    ProbeSample ping;
    // The run id matches the table's, so only the kind of the sample can be the reason it is
    // ignored.
    ping.runId = 7;
    ping.kind = ProbeSample::Kind::Ping;
    ping.number = 1;
    table.add(ping);
    EXPECT_EQ(table.hop(1)->statistics.sent(), 1u);

    ProbeSample next;
    // A new run id discards both hops of run 7. The sample carries no address, so hop 1 must be
    // silent now although it had answered before.
    next.runId = 8;
    next.kind = ProbeSample::Kind::Trace;
    next.round = 1;
    next.number = 1;
    table.add(next);
    EXPECT_EQ(table.hops().size(), 1);
    EXPECT_TRUE(table.hop(1)->silent());
}

TEST(HopTableTest, CopiesAsTabSeparatedText)
{
    // The expected text ends each row with a line break, the last one included.
    EXPECT_EQ(StatisticsText::hopTableTsv(tableOf(HopCases[1].probes)),
              QStringLiteral("Hop\tAddress\tLoss %\tSent\tLast\tAvg\tBest\tWorst\tStDev\n"
                             "1\t198.18.1.1\t50.0\t4\t4\t3.0\t2\t4\t1.0\n"));
}
