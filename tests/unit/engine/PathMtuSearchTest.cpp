#include "engine/PathMtuSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// How a router treats a probe too big for the link behind it.
enum class TooBig {
    NamesTheMtu,    // "fragmentation needed" / "packet too big" with the link's MTU
    NamesNoMtu,     // the same with 0 (RFC 792 routers)
    NamesTooLarge,  // with an MTU no smaller than the probe
    DropsSilently,  // or a filter drops its answer: a black hole
};

// One hop of a simulated path: the link that leads to it, and how the
// router before that link treats probes too big for it.
struct SimHop {
    int linkMtu = 1500;
    TooBig before = TooBig::NamesTheMtu;
    bool answers = true;    // sends time exceeded (or, at the end, its reply)
};

// Runs the search over the path, hop by hop as a trace does, every probe
// answered as the path would; `lost` probes (hop, size) vanish once.
struct SimulatedRun {
    PathMtuSearch search;
    bool settled = true;
    std::set<std::pair<int, int>> lost; // the losses no probe met

    SimulatedRun(int smallest, int largest, const std::vector<SimHop> &path, std::set<std::pair<int, int>> losses)
        : search(smallest, largest), lost(std::move(losses))
    {
        constexpr int MaxProbesPerHop = 64; // a binary search over 64 Ki sizes needs 17 at most, twice
        for (int hop = 1; hop <= int(path.size()); ++hop) {
            int probes = 0;
            for (auto size = search.nextSize(hop); size; size = search.nextSize(hop)) {
                if (++probes > MaxProbesPerHop) {
                    settled = false;
                    break;
                }
                if (lost.erase({hop, *size})) {
                    search.vanished(hop, *size);
                    continue;
                }
                probe(path, hop, *size);
            }
        }
    }

    void probe(const std::vector<SimHop> &path, int hop, int size)
    {
        for (int i = 0; i < hop; ++i) {
            const SimHop &next = path[std::size_t(i)];
            if (size <= next.linkMtu)
                continue;
            switch (next.before) {
            case TooBig::NamesTheMtu: search.tooBig(hop, size, next.linkMtu); return;
            case TooBig::NamesNoMtu: search.tooBig(hop, size, 0); return;
            case TooBig::NamesTooLarge: search.tooBig(hop, size, size + 100); return;
            case TooBig::DropsSilently: search.vanished(hop, size); return;
            }
        }
        if (path[std::size_t(hop - 1)].answers)
            search.passed(hop, size);
        else
            search.vanished(hop, size);
    }
};

struct SearchCase {
    std::string name;
    std::vector<SimHop> path;
    std::vector<std::optional<int>> mtus; // per hop from 1; nothing: silent
    std::optional<PathMtuSearch::BlackHole> blackHole;
    int smallest = 68;
    int largest = 1500;
    std::set<std::pair<int, int>> lost = {};
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const SearchCase &row, std::ostream *os)
{
    *os << row.name;
}

class PathMtuSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(PathMtuSearchTest, SettlesEveryHopAndFindsTheBlackHole)
{
    const SearchCase &row = GetParam();
    const SimulatedRun run(row.smallest, row.largest, row.path, row.lost);
    ASSERT_TRUE(run.settled) << "a hop was still being probed after its limit";
    for (std::size_t i = 0; i < row.mtus.size(); ++i) {
        const int hop = int(i + 1);
        EXPECT_EQ(run.search.mtu(hop), row.mtus[i]) << "hop " << hop;
        EXPECT_EQ(run.search.isSilent(hop), !row.mtus[i]) << "hop " << hop;
    }
    EXPECT_EQ(run.search.blackHole(), row.blackHole);
    EXPECT_TRUE(run.lost.empty()) << "the row loses a probe that was never sent";
}

constexpr SimHop Plain{};
constexpr SimHop Named1400{1400, TooBig::NamesTheMtu};
constexpr SimHop Named1280{1280, TooBig::NamesTheMtu};
constexpr SimHop Hidden1400{1400, TooBig::DropsSilently};
constexpr SimHop Mute{1500, TooBig::NamesTheMtu, false};

INSTANTIATE_TEST_SUITE_P(
    Rows, PathMtuSearchTest,
    testing::Values(
        SearchCase{"EveryLinkCarriesTheLargest", {Plain, Plain, Plain}, {1500, 1500, 1500}, std::nullopt},
        SearchCase{"RouterNamesTheSmallerLink", {Plain, Named1400, Plain}, {1500, 1400, 1400}, std::nullopt},
        SearchCase{"TwoSmallerLinksBothNamed", {Named1400, Plain, Named1280}, {1400, 1400, 1280}, std::nullopt},
        SearchCase{"RouterNamesNoMtuAndTheSearchFindsIt", {Plain, {1400, TooBig::NamesNoMtu}, Plain},
                   {1500, 1400, 1400}, std::nullopt},
        SearchCase{"RouterNamesAnMtuNoSmallerThanTheProbe", {Plain, {1400, TooBig::NamesTooLarge}},
                   {1500, 1400}, std::nullopt},
        SearchCase{"RouterDropsSilently", {Plain, Plain, Hidden1400, Plain}, {1500, 1500, 1400, 1400},
                   PathMtuSearch::BlackHole{2, 3, 1500, 1400}},
        SearchCase{"BlackHoleRightAfterThisHost", {Hidden1400, Plain}, {1400, 1400},
                   PathMtuSearch::BlackHole{0, 1, 1500, 1400}},
        // The named drop comes first; the silent one behind it is the black hole.
        SearchCase{"NamedThenSilent", {Named1400, Plain, {1280, TooBig::DropsSilently}},
                   {1400, 1400, 1280}, PathMtuSearch::BlackHole{2, 3, 1400, 1280}},
        SearchCase{"OddSizeFoundToTheByte", {Plain, {1337, TooBig::DropsSilently}}, {1500, 1337},
                   PathMtuSearch::BlackHole{1, 2, 1500, 1337}},
        SearchCase{"MtuAtTheSmallestSize", {Plain, {68, TooBig::DropsSilently}}, {1500, 68},
                   PathMtuSearch::BlackHole{1, 2, 1500, 68}},
        // A silent router (it forwards but never answers) is skipped: the
        // black hole lies between the hops on either side of it.
        SearchCase{"SilentHopBetween", {Plain, {1400, TooBig::DropsSilently, false}, Plain},
                   {1500, std::nullopt, 1400}, PathMtuSearch::BlackHole{1, 3, 1500, 1400}},
        SearchCase{"SilentHopWithoutSmallerLink", {Plain, Mute, Plain}, {1500, std::nullopt, 1500}, std::nullopt},
        SearchCase{"LostProbeIsNotAnMtu", {Plain, Plain}, {1500, 1500}, std::nullopt, 68, 1500, {{2, 1500}}},
        SearchCase{"LostProbeDuringTheSearch", {Plain, Hidden1400}, {1500, 1400},
                   PathMtuSearch::BlackHole{1, 2, 1500, 1400}, 68, 1500, {{2, 784}, {2, 1142}}},
        SearchCase{"LostNamedSizeIsAskedAgain", {Named1400, Plain}, {1400, 1400}, std::nullopt, 68, 1500,
                   {{1, 1400}}},
        SearchCase{"SmallestIsTheLargest", {{1280, TooBig::NamesTheMtu}}, {1280}, std::nullopt, 1280, 1280},
        SearchCase{"Ipv6PathAtItsSmallest", {Plain, {1280, TooBig::DropsSilently}}, {1500, 1280},
                   PathMtuSearch::BlackHole{1, 2, 1500, 1280}, 1280, 1500},
        SearchCase{"InterfaceSmallerThanEveryLink", {Plain, Plain}, {1400, 1400}, std::nullopt, 68, 1400}),
    [](const testing::TestParamInfo<SearchCase> &testInfo) { return testInfo.param.name; });

// Answers that contradict each other: the one that came through wins, and
// the search still ends.
TEST(PathMtuSearchEdges, AnAnswerThatCameThroughOutweighsAClaimedMtu)
{
    PathMtuSearch search(68, 1500);
    search.tooBig(1, 1500, 1000);
    EXPECT_EQ(search.nextSize(1), 1000);
    search.passed(1, 1500);
    EXPECT_EQ(search.nextSize(1), std::nullopt);
    EXPECT_EQ(search.mtu(1), 1500);
}

TEST(PathMtuSearchEdges, ALaterHopsAnswerSettlesTheHopsBefore)
{
    PathMtuSearch search(68, 1500);
    search.passed(3, 1500);
    EXPECT_EQ(search.mtu(1), 1500);
    EXPECT_EQ(search.nextSize(2), std::nullopt);
}

TEST(PathMtuSearchEdges, NoBlackHoleIsNamedBeforeTheHopsAreSettled)
{
    PathMtuSearch search(68, 1500);
    search.passed(1, 1500);
    search.vanished(2, 1500);
    search.vanished(2, 1500);
    search.passed(2, 68);
    EXPECT_EQ(search.blackHole(), std::nullopt);
}

} // namespace
