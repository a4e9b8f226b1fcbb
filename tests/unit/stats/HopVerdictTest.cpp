/*
 * Checks how loss along a traced path is judged hop by hop and put into words. pathOf turns loss
 * counts into trace samples in a HopTable, HopVerdict::judge gives a verdict for each hop of it,
 * and VerdictText builds the closing sentence and the hop labels from those verdicts alone. The
 * path rows compare both the kinds and the sentence, so a change in either the judgement or the
 * wording fails them. LossBounds is then tested directly, with the same three and two lost of ten
 * that the path rows use.
 */
#include "stats/HopVerdict.h"
#include "stats/LossBounds.h"
#include "stats/VerdictText.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = HopVerdict::Kind;

// A hop that lost every probe.
constexpr int Silent = -1;

// A repeated trace of `rounds` rounds: hop h (from 1) answers from
// 198.18.h.2 and loses lost[h - 1] of its probes; the last hop is the
// destination, whose answers end the path.
HopTable pathOf(int rounds, const std::vector<int> &lost)
{
    HopTable table;
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t i = 0; i < lost.size(); ++i) {
            const quint32 hop = quint32(i + 1);
            ProbeSample sample;
            sample.runId = 3;
            sample.kind = ProbeSample::Kind::Trace;
            sample.round = quint32(round);
            sample.number = hop;
            sample.timeMs = 1000 * round;
            // Silent becomes the number of rounds, so round > hopLost never holds and the hop gets
            // no address at all.
            const int hopLost = lost[i] == Silent ? rounds : lost[i];
            // The lost probes are the first ones: with 20 rounds and 5 lost, rounds 1 to 5 go
            // unanswered and 6 to 20 answer. Hops that lose equally therefore lose the same
            // rounds.
            if (round > hopLost) {
                sample.outcome = ProbeSample::Outcome::Answered;
                sample.address = QStringLiteral("198.18.%1.2").arg(hop);
                // Only an answer can mark the end of the path, so a Silent destination leaves a
                // table without any End sample.
                sample.place = i + 1 == lost.size() ? ProbeSample::PathPlace::End : ProbeSample::PathPlace::Transit;
                sample.roundTrip = std::chrono::microseconds(1000 * hop);
            }
            // A lost probe is added too, with outcome, address and place at their defaults, so
            // that it counts as sent.
            table.add(sample);
        }
    }
    return table;
}

struct PathCase {
    const char *name;
    int rounds;
    std::vector<int> lost; // per hop, the last the destination
    std::vector<Kind> kinds;
    const char *sentence;
};

// Failures name the row, not its bytes.
void PrintTo(const PathCase &row, std::ostream *out)
{
    *out << row.name;
}

// A hop's loss is weighed against the hops behind it. 10 of 20 at hop 2 with none lost later is
// only a limit on its answers; 10, 11 and 10 of 100 from hop 3 on is loss that begins there, the
// one extra at hop 4 being too little to count. In LossAtTwoPlaces the step from 10 to 19 makes
// hop 4 a second start, and its share is given as 10 %, not 9, since the destination lost 20.
const PathCase PathCases[] = {
    {"FewRounds", 9, {0, 0, 0}, {Kind::TooFewRounds, Kind::TooFewRounds, Kind::TooFewRounds},
     "Too few rounds to judge the path yet (9 of 10)."},
    {"AllOk", 10, {0, 0, 0, 0}, {Kind::Ok, Kind::Ok, Kind::Ok, Kind::Ok}, "No loss to the destination."},
    {"LossOnlyAtTheDestination", 20, {0, 0, 0, 5}, {Kind::Ok, Kind::Ok, Kind::Ok, Kind::LossStarts},
     "25 % loss begins at hop 4 (198.18.4.2)."},
    {"LimitingHop", 20, {0, 10, 0, 0}, {Kind::Ok, Kind::AnswersLimited, Kind::Ok, Kind::Ok},
     "No loss to the destination; hop 2 (198.18.2.2) limits its answers, its loss is not real."},
    {"TwoLimitingHops", 20, {0, 10, 8, 0}, {Kind::Ok, Kind::AnswersLimited, Kind::AnswersLimited, Kind::Ok},
     "No loss to the destination; hop 2 (198.18.2.2) and hop 3 (198.18.3.2) limit their answers, their loss "
     "is not real."},
    // The threshold at ten rounds: two lost against none later is chance,
    // three is not.
    {"TwoOfTenLostIsChance", 10, {0, 2, 0}, {Kind::Ok, Kind::Ok, Kind::Ok}, "No loss to the destination."},
    {"ThreeOfTenLostIsLimiting", 10, {0, 3, 0}, {Kind::Ok, Kind::AnswersLimited, Kind::Ok},
     "No loss to the destination; hop 2 (198.18.2.2) limits its answers, its loss is not real."},
    {"LossBeginsMidway", 100, {0, 0, 10, 11, 10},
     {Kind::Ok, Kind::Ok, Kind::LossStarts, Kind::CarriesLoss, Kind::CarriesLoss},
     "10 % loss begins at hop 3 (198.18.3.2) and continues to the destination."},
    {"LossAtTwoPlaces", 100, {0, 10, 10, 19, 20},
     {Kind::Ok, Kind::LossStarts, Kind::CarriesLoss, Kind::LossStarts, Kind::CarriesLoss},
     "10 % loss begins at hop 2 (198.18.2.2), 10 % more at hop 4 (198.18.4.2) and continues to the "
     "destination."},
    // Whether loss also began at the limiting hop cannot be told; the first
    // hop that shows it plainly is named.
    {"LimitingHopThenRealLoss", 100, {0, 50, 10, 10},
     {Kind::Ok, Kind::AnswersLimited, Kind::LossStarts, Kind::CarriesLoss},
     "10 % loss begins at hop 3 (198.18.3.2) and continues to the destination; hop 2 (198.18.2.2) limits its "
     "answers, its loss is not real."},
    {"HopThatNeverAnswers", 10, {0, Silent, 0, 0}, {Kind::Ok, Kind::NoAnswer, Kind::Ok, Kind::Ok},
     "No loss to the destination."},
    {"DestinationNeverAnswers", 10, {0, 0, Silent, Silent},
     {Kind::Ok, Kind::Ok, Kind::SilentToTheEnd, Kind::SilentToTheEnd},
     "The destination did not answer; the last hop that answered is hop 2 (198.18.2.2)."},
    {"NoHopAnswers", 10, {Silent, Silent}, {Kind::SilentToTheEnd, Kind::SilentToTheEnd}, "No hop answered."},
};

class PathVerdictCase : public testing::TestWithParam<PathCase> {};

// Keeps the order of the hops, so one comparison covers both their number and the kind at each
// place.
std::vector<Kind> kindsOf(const QList<HopVerdict> &verdicts)
{
    std::vector<Kind> kinds;
    for (const HopVerdict &verdict : verdicts)
        kinds.push_back(verdict.kind);
    return kinds;
}

} // namespace

TEST_P(PathVerdictCase, KindsAndClosingSentence)
{
    const QList<HopVerdict> verdicts = HopVerdict::judge(pathOf(GetParam().rounds, GetParam().lost));
    EXPECT_EQ(kindsOf(verdicts), GetParam().kinds);
    EXPECT_EQ(VerdictText::closingSentence(verdicts), QString::fromUtf8(GetParam().sentence));
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, PathVerdictCase, testing::ValuesIn(PathCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// The starts of loss at two places explain the destination's loss between
// them; the hops after a start name it.
TEST(HopVerdictTest, StartsAddUpToTheDestinationsLoss)
{
    const QList<HopVerdict> verdicts = HopVerdict::judge(pathOf(100, {0, 10, 10, 19, 20}));
    // 10 + 10 makes up the destination's 20 of 100, although hop 4 itself lost only 19.
    EXPECT_DOUBLE_EQ(verdicts[1].explainedLossPercent, 10.0);
    EXPECT_DOUBLE_EQ(verdicts[3].explainedLossPercent, 10.0);
    // lossFrom is a hop number, not an index: verdicts[2] is hop 3 and points back to hop 2.
    EXPECT_EQ(verdicts[2].lossFrom, 2u);
    EXPECT_EQ(verdicts[4].lossFrom, 4u);
    EXPECT_TRUE(verdicts[4].isEnd);
    const QStringList labels{VerdictText::hopLabel(verdicts[1]), VerdictText::hopLabel(verdicts[2])};
    EXPECT_EQ(labels, QStringList({"Loss starts here (10 % end to end)", "Carries the loss from hop 2"}));
}

namespace {

struct BoundCase {
    const char *name;
    quint64 moreLost, lessLost, sent;
    bool significant;
};

void PrintTo(const BoundCase &row, std::ostream *out)
{
    *out << row.name;
}

// The figures LossBounds' comment gives.
const BoundCase BoundCases[] = {
    {"ThreeAgainstNoneOfTen", 3, 0, 10, true},
    {"TwoAgainstNoneOfTen", 2, 0, 10, false},
    {"SixAgainstOneOfAHundred", 6, 1, 100, true},
    {"FiveAgainstOneOfAHundred", 5, 1, 100, false},
    {"EqualLoss", 5, 5, 10, false},
};

class BoundTest : public testing::TestWithParam<BoundCase> {};

} // namespace

TEST_P(BoundTest, SignificantlyMoreLoss)
{
    const BoundCase &c = GetParam();
    EXPECT_EQ(LossBounds::significantlyMore({c.moreLost, c.sent}, {c.lessLost, c.sent}), c.significant);
    // With the sides swapped no row may be significant, as the first side then lost fewer probes
    // or equally many.
    EXPECT_FALSE(LossBounds::significantlyMore({c.lessLost, c.sent}, {c.moreLost, c.sent}));
}

INSTANTIATE_TEST_SUITE_P(Counts, BoundTest, testing::ValuesIn(BoundCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(LossBoundsTest, NoneLostOfTenLeavesUpToAFifth)
{
    EXPECT_DOUBLE_EQ(LossBounds::lower({0, 10}), 0.0);
    // Ten probes without loss still leave room for a true loss of about 21 %.
    EXPECT_NEAR(LossBounds::upper({0, 10}), 0.213, 0.001);
    // With nothing sent nothing is ruled out, so the upper bound is 1 and not the outcome of 0 /
    // 0.
    EXPECT_DOUBLE_EQ(LossBounds::upper({0, 0}), 1.0);
}
