#include "stats/HopTable.h"
#include "stats/StatisticsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

using Place = ProbeSample::PathPlace;

// One hop's outcome in one round: who answered, in how many ms and what the
// answer says of the path (a router's time exceeded unless told), or
// nobody (an empty address).
struct HopProbe {
    quint32 round;
    quint32 hop;
    const char *address; // "" for a silent probe
    double rttMs = 0;
    Place place = Place::Transit;
    const char *name = "";
};

const char *const Destination = "198.18.4.2";

// The destination's echo reply.
HopProbe reply(quint32 round, quint32 hop, double rttMs)
{
    return {round, hop, Destination, rttMs, Place::End};
}

ProbeSample sampleOf(const HopProbe &probe, quint64 runId = 7)
{
    ProbeSample sample;
    sample.runId = runId;
    sample.kind = ProbeSample::Kind::Trace;
    sample.round = probe.round;
    sample.number = probe.hop;
    sample.address = QString::fromLatin1(probe.address);
    sample.name = QString::fromLatin1(probe.name);
    if (!sample.address.isEmpty()) {
        sample.outcome = ProbeSample::Outcome::Answered;
        sample.place = probe.place;
        sample.roundTrip = std::chrono::microseconds(std::llround(probe.rttMs * 1000));
    }
    sample.timeMs = 1000 * qint64(probe.round);
    return sample;
}

HopTable tableOf(const std::vector<HopProbe> &probes, quint64 runId = 7)
{
    HopTable table;
    for (const HopProbe &probe : probes)
        table.add(sampleOf(probe, runId));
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

const HopCase HopCases[] = {
    {"SilentHopAndRouteChange",
     {{1, 1, "198.18.1.1", 5}, {1, 2, ""}, {1, 3, "198.18.3.1", 10},
      {2, 1, "198.18.1.1", 7}, {2, 2, ""}, {2, 3, "198.18.9.1", 12}},
     {{"1", "198.18.1.1", "0.0", "2", "7.00", "6.00", "5.00", "7.00", "1.00"},
      {"2", "No answer", "100.0", "2", "-", "-", "-", "-", "-"},
      {"3", "198.18.3.1 50 %, 198.18.9.1 50 %", "0.0", "2", "12.0", "11.0", "10.0", "12.0", "1.00"}}},
    // A router that drops every second probe.
    {"EverySecondProbeLost",
     {{1, 1, "198.18.1.1", 2}, {2, 1, ""}, {3, 1, "198.18.1.1", 4}, {4, 1, ""}},
     {{"1", "198.18.1.1", "50.0", "4", "4.00", "3.00", "2.00", "4.00", "1.00"}}},
    {"NamesFollowTheAddresses",
     {{1, 1, "198.18.1.1", 3, Place::Transit, "r1.example"}, {2, 1, "198.18.1.1", 3, Place::Transit, "r1.example"}},
     {{"1", "198.18.1.1 (r1.example)", "0.0", "2", "3.00", "3.00", "3.00", "3.00", "0"}}},
    // Later rounds that stop short (a cancel) leave the hops they did not
    // reach with fewer probes; hops come in their order whatever the
    // order of the samples.
    {"HopsInOrderWithTheirOwnCounts",
     {{1, 2, "198.18.2.1", 8}, {1, 1, "198.18.1.1", 1}, {2, 1, "198.18.1.1", 3}},
     {{"1", "198.18.1.1", "0.0", "2", "3.00", "2.00", "1.00", "3.00", "1.00"},
      {"2", "198.18.2.1", "0.0", "1", "8.00", "8.00", "8.00", "8.00", "0"}}},
    // A LAN: 52, 47 and 61 microseconds. Mean 53.3, population deviation
    // sqrt((1.33² + 6.33² + 7.67²) / 3) = 5.79 microseconds.
    {"TensOfMicroseconds",
     {{1, 1, "198.18.1.1", 0.052}, {2, 1, "198.18.1.1", 0.047}, {3, 1, "198.18.1.1", 0.061}},
     {{"1", "198.18.1.1", "0.0", "3", "0.0610", "0.0533", "0.0470", "0.0610", "0.0058"}}},
    // The router before the destination loses hop 3's probe in rounds 2
    // and 4; those rounds meet the destination with hop 4's. It stays at
    // hop 3 with half of that hop's probes lost; hop 4 is not a hop.
    {"DestinationAtItsHopDespiteLossBeforeIt",
     {{1, 1, "198.18.1.1", 1}, {1, 2, "198.18.2.2", 2}, reply(1, 3, 3),
      {2, 1, "198.18.1.1", 1}, {2, 2, "198.18.2.2", 2}, {2, 3, ""}, reply(2, 4, 9),
      {3, 1, "198.18.1.1", 1}, {3, 2, "198.18.2.2", 2}, reply(3, 3, 5),
      {4, 1, "198.18.1.1", 1}, {4, 2, "198.18.2.2", 2}, {4, 3, ""}, reply(4, 4, 9)},
     {{"1", "198.18.1.1", "0.0", "4", "1.00", "1.00", "1.00", "1.00", "0"},
      {"2", "198.18.2.2", "0.0", "4", "2.00", "2.00", "2.00", "2.00", "0"},
      {"3", Destination, "50.0", "4", "5.00", "4.00", "3.00", "5.00", "1.00"}}},
    // The first round lost it: its answer at hop 3 was the end until
    // round 2 met it at hop 2. Hop 2 has both rounds' probes, none of hop
    // 3's.
    {"FirstRoundLostTheDestinationsHop",
     {{1, 1, "198.18.1.1", 1}, {1, 2, ""}, reply(1, 3, 9),
      {2, 1, "198.18.1.1", 1}, reply(2, 2, 4)},
     {{"1", "198.18.1.1", "0.0", "2", "1.00", "1.00", "1.00", "1.00", "0"},
      {"2", Destination, "50.0", "2", "4.00", "4.00", "4.00", "4.00", "0"}}},
    // Round 3 meets a new router at hop 2, where the destination was: the
    // path grew, and the destination is at hop 3 from then on.
    {"PathGrows",
     {{1, 1, "198.18.1.1", 1}, reply(1, 2, 2),
      {2, 1, "198.18.1.1", 1}, reply(2, 2, 2),
      {3, 1, "198.18.1.1", 1}, {3, 2, "198.18.2.2", 3}, reply(3, 3, 4),
      {4, 1, "198.18.1.1", 1}, {4, 2, "198.18.2.2", 3}, {4, 3, ""}, reply(4, 4, 6)},
     {{"1", "198.18.1.1", "0.0", "4", "1.00", "1.00", "1.00", "1.00", "0"},
      {"2", "198.18.4.2 50 %, 198.18.2.2 50 %", "0.0", "4", "3.00", "2.50", "2.00", "3.00", "0.500"},
      {"3", Destination, "50.0", "2", "4.00", "4.00", "4.00", "4.00", "0"}}},
    // Whatever lies beyond the end's hop is left out: answers of the
    // destination, silent probes, an unreachable. A router's unreachable
    // is an end too.
    {"NothingBeyondTheEnd",
     {reply(1, 2, 2), {1, 3, ""}, reply(1, 4, 2), {1, 5, "198.18.2.2", 2, Place::End},
      {2, 1, "198.18.1.1", 1, Place::End}, {2, 2, "198.18.1.1", 1, Place::End}, {2, 3, ""}},
     {{"1", "198.18.1.1", "0.0", "1", "1.00", "1.00", "1.00", "1.00", "0"}}},
};
class HopTableCase : public testing::TestWithParam<HopCase> {};

const HopCase &hopCase(std::string_view name)
{
    return *std::find_if(std::begin(HopCases), std::end(HopCases),
                         [&](const HopCase &c) { return name == c.name; });
}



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
    ASSERT_NE(table.hop(2), nullptr);
    EXPECT_TRUE(table.hop(2)->silent());
    EXPECT_TRUE(table.hop(3)->routeChanged());
    EXPECT_FALSE(table.hop(1)->routeChanged());
    EXPECT_EQ(table.hop(4), nullptr);
    EXPECT_EQ(table.endHop(), std::nullopt);
}

TEST(HopTableTest, TheEndsHopFollowsItsLowestAnswer)
{
    HopTable table = tableOf({{1, 1, "198.18.1.1", 1}, {1, 2, ""}, reply(1, 3, 2)});
    EXPECT_EQ(table.endHop(), 3u);
    // A later round lost nothing: the destination is one hop nearer.
    table.add(sampleOf(reply(2, 2, 0.9)));
    EXPECT_EQ(table.endHop(), 2u);
    EXPECT_EQ(table.hop(3), nullptr);
    EXPECT_EQ(table.rounds(), 2u);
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

// The timeline's probes: each hop's one by one in the order they came, a
// lost one without a round trip; the probes of what an earlier round took
// for the end's hop beyond it go with it.
TEST(HopTableTest, EveryHopKeepsItsProbesOneByOne)
{
    using std::chrono::microseconds;
    const HopTable table = tableOf(hopCase("DestinationAtItsHopDespiteLossBeforeIt").probes);
    QList<std::pair<quint32, std::optional<microseconds>>> hop3;
    for (const HopTable::Probe &probe : table.probes(3)) {
        hop3.append({probe.round, probe.roundTrip});
        EXPECT_EQ(probe.timeMs, 1000 * qint64(probe.round));
    }
    const QList<std::pair<quint32, std::optional<microseconds>>> expected{
        {1, microseconds(3000)}, {2, std::nullopt}, {3, microseconds(5000)}, {4, std::nullopt}};
    EXPECT_EQ(hop3, expected);
    EXPECT_TRUE(table.probes(4).empty());
    EXPECT_EQ(table.startMs(), 1000);

    const HopTable nearer = tableOf(hopCase("FirstRoundLostTheDestinationsHop").probes);
    EXPECT_EQ(nearer.probes(2).size(), 2u);
    EXPECT_TRUE(nearer.probes(3).empty());
}

// A run of days keeps the last MaxProbesPerHop probes of a hop.
TEST(HopTableTest, AHopsProbesAreBounded)
{
    HopTable table;
    for (quint32 round = 1; round <= HopTable::MaxProbesPerHop + 2; ++round)
        table.add(sampleOf({round, 1, "198.18.1.1", 1}));
    ASSERT_EQ(table.probes(1).size(), HopTable::MaxProbesPerHop);
    EXPECT_EQ(table.probes(1).front().round, 3u);
    EXPECT_EQ(table.hop(1)->statistics.sent(), HopTable::MaxProbesPerHop + 2);
}

TEST(HopTableTest, CopiesAsTabSeparatedText)
{
    EXPECT_EQ(StatisticsText::hopTableTsv(tableOf(HopCases[1].probes)),
              QStringLiteral("Hop\tAddress\tLoss %\tSent\tLast\tAvg\tBest\tWorst\tStDev\n"
                             "1\t198.18.1.1\t50.0\t4\t4.00\t3.00\t2.00\t4.00\t1.00\n"));
}

namespace {

// Hop 1's probes, one a round: who answered (empty: nobody) and in how
// many ms.
std::vector<HopProbe> hopOneAnswers(const std::vector<std::pair<const char *, double>> &answers)
{
    std::vector<HopProbe> probes;
    for (std::size_t i = 0; i < answers.size(); ++i)
        probes.push_back({quint32(i + 1), 1, answers[i].first, answers[i].second});
    return probes;
}

std::vector<std::pair<const char *, double>> repeated(int times, const char *address, double rttMs)
{
    return std::vector<std::pair<const char *, double>>(std::size_t(times), {address, rttMs});
}

template <typename... Parts>
std::vector<std::pair<const char *, double>> joined(const Parts &...parts)
{
    std::vector<std::pair<const char *, double>> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

struct ShareCase {
    const char *name;
    std::vector<std::pair<const char *, double>> answers;
    const char *shares;
    const char *mainAddress;
    std::vector<double> averagesMs; // per address, in the order of the shares
};

const ShareCase ShareCases[] = {
    {"LoadBalancedFlows", joined(repeated(13, "198.18.2.2", 2), repeated(12, "198.18.3.2", 4)),
     "198.18.2.2 52 %, 198.18.3.2 48 %", "198.18.2.2", {2, 4}},
    // Each share is rounded alone.
    {"ThreeEqualShares", {{"198.18.2.2", 1}, {"198.18.3.2", 2}, {"198.18.4.2", 3}},
     "198.18.2.2 33 %, 198.18.3.2 33 %, 198.18.4.2 33 %", "198.18.2.2", {1, 2, 3}},
    // Lost probes name no address: the shares are of the answers.
    {"LossIsNoAddressesShare", joined(repeated(3, "", 0), repeated(1, "198.18.3.2", 5), repeated(2, "198.18.2.2", 7)),
     "198.18.3.2 33 %, 198.18.2.2 67 %", "198.18.2.2", {5, 7}},
    {"SilentHop", repeated(3, "", 0), "No answer", "", {}},
};

class AddressShareCase : public testing::TestWithParam<ShareCase> {};

} // namespace

TEST_P(AddressShareCase, SharesAndEachAddresssOwnRoundTrips)
{
    const HopTable table = tableOf(hopOneAnswers(GetParam().answers));
    const HopTable::Hop &hop = *table.hop(1);
    EXPECT_EQ(StatisticsText::addressShares(hop), QString::fromLatin1(GetParam().shares));
    EXPECT_EQ(hop.mainAddress(), QString::fromLatin1(GetParam().mainAddress));
    std::vector<double> averages;
    for (const HopTable::AddressStatistics &address : hop.byAddress) {
        averages.push_back(address.statistics.averageMs());
        EXPECT_EQ(address.statistics.sent(), address.statistics.received()) << address.address.toStdString();
    }
    EXPECT_EQ(averages, GetParam().averagesMs);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressShareCase, testing::ValuesIn(ShareCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });
