#include "stats/RouteChangeDetector.h"
#include "stats/VerdictText.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const Destination = "198.18.9.2";

// One round: who answered each hop, from hop 1; "" for a lost probe. The
// destination's echo reply ends the path; everyone else is a router's
// time exceeded.
using Round = std::vector<const char *>;

QList<ProbeSample> samplesOf(quint32 round, const Round &hops)
{
    QList<ProbeSample> samples;
    for (std::size_t i = 0; i < hops.size(); ++i) {
        ProbeSample sample;
        sample.runId = 5;
        sample.kind = ProbeSample::Kind::Trace;
        sample.round = round;
        sample.number = quint32(i + 1);
        sample.address = QString::fromLatin1(hops[i]);
        if (!sample.address.isEmpty()) {
            sample.outcome = ProbeSample::Outcome::Answered;
            sample.place = sample.address == QLatin1String(Destination) ? ProbeSample::PathPlace::End
                                                                         : ProbeSample::PathPlace::Transit;
        }
        samples.prepend(sample); // the order of a round's samples does not matter
    }
    return samples;
}

std::vector<Round> times(int count, const Round &round)
{
    return std::vector<Round>(std::size_t(count), round);
}

// Rounds that take turns: a load balancer spreading varying flows.
std::vector<Round> alternating(int count, const Round &even, const Round &odd)
{
    std::vector<Round> rounds;
    for (int i = 0; i < count; ++i)
        rounds.push_back(i % 2 == 0 ? even : odd);
    return rounds;
}

template <typename... Parts>
std::vector<Round> then(const Parts &...parts)
{
    std::vector<Round> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

const Round Path{"198.18.1.2", "198.18.2.2", "198.18.3.2", Destination};
const Round OtherRouterAtHop2{"198.18.1.2", "198.18.7.2", "198.18.3.2", Destination};
const Round ThirdRouterAtHop2{"198.18.1.2", "198.18.8.2", "198.18.3.2", Destination};

struct ChangeCase {
    const char *name;
    bool flowsVary;
    std::vector<Round> rounds;
    std::vector<const char *> lines; // with the round of each change, "12: ..."
};

// Failures name the row, not its bytes.
void PrintTo(const ChangeCase &row, std::ostream *out)
{
    *out << row.name;
}

RouteChange::Kind kindOfLine(const char *line)
{
    return std::string(line).find("destination") != std::string::npos ? RouteChange::Kind::Destination
                                                                       : RouteChange::Kind::Router;
}

const ChangeCase ChangeCases[] = {
    {"StablePath", false, times(5, Path), {}},
    {"LostProbesAreNoChange", false, then(times(2, Path), times(1, {"198.18.1.2", "", "", Destination}), times(2, Path)),
     {}},
    {"OneReplacedRouter", false, then(times(3, Path), times(3, OtherRouterAtHop2)),
     {"4: Route change at hop 2: 198.18.2.2 \u2192 198.18.7.2"}},
    {"LoadBalancedFlowsAreNoChange", true, alternating(40, Path, OtherRouterAtHop2), {}},
    // While a hop's addresses are learnt a new one is a further path of
    // the balancer; after that it is a change, once.
    {"NewAddressWhileLearningJoinsTheHops", true,
     then(alternating(4, Path, OtherRouterAtHop2), times(1, ThirdRouterAtHop2), alternating(20, Path, OtherRouterAtHop2)),
     {}},
    {"NewAddressAfterLearningIsAChange", true,
     then(alternating(20, Path, OtherRouterAtHop2), times(2, ThirdRouterAtHop2), alternating(4, Path, OtherRouterAtHop2)),
     {"21: Route change at hop 2: 198.18.7.2 \u2192 198.18.8.2"}},
    // With stable flows, every probe of a hop takes one path: the balancer
    // that answers from another router has moved the flow.
    {"AnotherRouterWithStableFlowsIsAChange", false, then(times(2, Path), times(1, OtherRouterAtHop2), times(1, Path)),
     {"3: Route change at hop 2: 198.18.2.2 \u2192 198.18.7.2", "4: Route change at hop 2: 198.18.7.2 \u2192 198.18.2.2"}},
    {"DestinationMovesNearer", false, then(times(2, Path), times(2, {"198.18.1.2", "198.18.2.2", Destination})),
     {"3: Route change: the destination is at hop 3 (was hop 4)"}},
    {"DestinationMovesFarther", false,
     then(times(2, Path), times(2, {"198.18.1.2", "198.18.2.2", "198.18.3.2", "198.18.4.2", Destination})),
     {"3: Route change: the destination is at hop 5 (was hop 4)"}},
    // Varying flows may reach the destination over paths of unequal length.
    {"UnequalPathsOfVaryingFlowsAreNoChange", true,
     alternating(40, Path, {"198.18.1.2", "198.18.7.2", "198.18.3.2", "198.18.4.2", Destination}), {}},
    {"UnequalPathsOfStableFlowsAreChanges", false,
     alternating(3, Path, {"198.18.1.2", "198.18.2.2", "198.18.3.2", "198.18.4.2", Destination}),
     {"2: Route change: the destination is at hop 5 (was hop 4)",
      "3: Route change: the destination is at hop 4 (was hop 5)"}},
    // A round that lost the probe of the destination's hop meets it one
    // hop later; a first round that did so put it one hop too far.
    {"LostProbeOfTheDestinationsHop", false,
     then(times(1, {"198.18.1.2", "198.18.2.2", "198.18.3.2", "", Destination}), times(2, Path),
          times(1, {"198.18.1.2", "198.18.2.2", "198.18.3.2", "", Destination}), times(1, Path)),
     {}},
};

class RouteChangeCase : public testing::TestWithParam<ChangeCase> {};

} // namespace

TEST_P(RouteChangeCase, ChangesAndTheirLines)
{
    RouteChangeDetector detector(GetParam().flowsVary);
    QStringList lines;
    std::vector<RouteChange::Kind> kinds;
    for (std::size_t i = 0; i < GetParam().rounds.size(); ++i) {
        const quint32 round = quint32(i + 1);
        for (const RouteChange &change : detector.addRound(round, samplesOf(round, GetParam().rounds[i]))) {
            lines.append(QString::number(change.round) + QStringLiteral(": ") + VerdictText::routeChangeLine(change));
            kinds.push_back(change.kind);
        }
    }
    QStringList expected;
    std::vector<RouteChange::Kind> expectedKinds;
    for (const char *line : GetParam().lines) {
        expected.append(QString::fromUtf8(line));
        expectedKinds.push_back(kindOfLine(line));
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(kinds, expectedKinds);
}

INSTANTIATE_TEST_SUITE_P(Rounds, RouteChangeCase, testing::ValuesIn(ChangeCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(RouteChangeDetectorTest, AChangeIsAValue)
{
    RouteChangeDetector detector(false);
    detector.addRound(1, samplesOf(1, Path));
    const QList<RouteChange> changes = detector.addRound(2, samplesOf(2, OtherRouterAtHop2));
    const QList<RouteChange> expected{
        {RouteChange::Kind::Router, 2, 0, QStringLiteral("198.18.2.2"), QStringLiteral("198.18.7.2"), 2}};
    EXPECT_EQ(changes, expected);
}
