/*
 * Turns a hop table into one verdict per hop, in three passes over a copy of its hops. The
 * constructor sorts out hops with too few probes or no answer, markLimitedHops() flags those that
 * lose more than a later hop, and traceLossBack() walks from the destination towards the start to
 * place its loss. The last pass steps over the hops flagged by the second, so the order of the
 * calls matters.
 */
#include "stats/HopVerdict.h"

#include "stats/LossBounds.h"

#include <algorithm>
#include <optional>

namespace {

using Kind = HopVerdict::Kind;

// The hops of one table with their counts, and what is decided of them.
class PathJudgement {
public:
    explicit PathJudgement(const HopTable &table);

    QList<HopVerdict> verdicts() const { return m_verdicts; }

    void markLimitedHops();
    void traceLossBack();

private:
    // A hop that answered at least once over at least MinRounds probes.
    bool comparable(qsizetype index) const
    {
        // The later passes neither set nor clear TooFewRounds, so a hop's answer here stays the
        // same throughout.
        return m_verdicts[index].kind != Kind::TooFewRounds && m_hops[index].statistics.received() > 0;
    }
    LossBounds::Count count(qsizetype index) const
    {
        const RttStatistics &s = m_hops[index].statistics;
        return {s.sent() - s.received(), s.sent()};
    }
    bool moreLoss(qsizetype a, qsizetype b) const
    {
        return LossBounds::significantlyMore(count(a), count(b));
    }
    // The last comparable hop before `before` that lost significantly less
    // than it.
    std::optional<qsizetype> lastHopWithLessLoss(qsizetype before) const;
    // The first hop after `after` up to `last` that lost probes and does
    // not limit its answers.
    std::optional<qsizetype> firstLossyHop(std::optional<qsizetype> after, qsizetype last) const;

    QList<HopTable::Hop> m_hops;
    QList<HopVerdict> m_verdicts; // the same indices as m_hops
    std::optional<qsizetype> m_end;
};

PathJudgement::PathJudgement(const HopTable &table) : m_hops(table.hops())
{
    bool laterAnswered = false;
    m_verdicts.resize(m_hops.size());
    // Runs from the last hop back, so that laterAnswered already covers the hops beyond this one,
    // including those with too few rounds.
    for (qsizetype i = m_hops.size() - 1; i >= 0; --i) {
        const HopTable::Hop &hop = m_hops[i];
        HopVerdict &verdict = m_verdicts[i];
        verdict.hop = hop.number;
        verdict.isEnd = table.endHop() == hop.number;
        verdict.address = hop.mainAddress();
        verdict.sent = hop.statistics.sent();
        verdict.lossPercent = hop.statistics.lossPercent();
        if (verdict.isEnd)
            m_end = i;
        if (verdict.sent < HopVerdict::MinRounds)
            verdict.kind = Kind::TooFewRounds;
        else if (hop.silent())
            verdict.kind = laterAnswered ? Kind::NoAnswer : Kind::SilentToTheEnd;
        else
            verdict.kind = Kind::Ok;
        laterAnswered = laterAnswered || !hop.silent();
    }
}

void PathJudgement::markLimitedHops()
{
    for (qsizetype i = 0; i < m_hops.size(); ++i) {
        if (!comparable(i))
            continue;
        for (qsizetype later = i + 1; later < m_hops.size(); ++later) {
            if (comparable(later) && moreLoss(i, later)) {
                m_verdicts[i].kind = Kind::AnswersLimited;
                break;
            }
        }
    }
}

std::optional<qsizetype> PathJudgement::lastHopWithLessLoss(qsizetype before) const
{
    for (qsizetype i = before - 1; i >= 0; --i) {
        if (comparable(i) && moreLoss(before, i))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> PathJudgement::firstLossyHop(std::optional<qsizetype> after, qsizetype last) const
{
    // `last` is included: when no hop before it qualifies, the loss begins at the very hop being
    // explained.
    for (qsizetype i = after ? *after + 1 : 0; i <= last; ++i) {
        if (comparable(i) && m_verdicts[i].kind != Kind::AnswersLimited && count(i).lost > 0)
            return i;
    }
    return std::nullopt;
}

void PathJudgement::traceLossBack()
{
    if (!m_end || !comparable(*m_end))
        return;
    std::optional<qsizetype> reference = m_end;
    // Example with 100 probes per hop, hop 5 being the end: hops 1 to 5 lose 0, 10, 10, 30 and 30.
    // The first turn finds hop 3 as the one with less loss, starts 20 points at hop 4 and lets hop
    // 5 carry them. The second, from hop 3, starts 10 points at hop 2. Hop 1 lost nothing, which
    // ends the loop.
    while (reference && count(*reference).lost > 0) {
        const std::optional<qsizetype> lessLoss = lastHopWithLessLoss(*reference);
        const std::optional<qsizetype> start = firstLossyHop(lessLoss, *reference);
        // Reached when the comparable hops in the range that lost probes all limit their answers;
        // starts found in earlier turns stay.
        if (!start)
            return;
        // If no earlier hop lost less, the start explains the whole percentage of the reference
        // hop.
        const double before = lessLoss ? m_verdicts[*lessLoss].lossPercent : 0.0;
        m_verdicts[*start].kind = Kind::LossStarts;
        m_verdicts[*start].explainedLossPercent = std::max(0.0, m_verdicts[*reference].lossPercent - before);
        for (qsizetype i = *start + 1; i <= *reference; ++i) {
            if (comparable(i) && m_verdicts[i].kind != Kind::AnswersLimited) {
                m_verdicts[i].kind = Kind::CarriesLoss;
                m_verdicts[i].lossFrom = m_verdicts[*start].hop;
            }
        }
        reference = lessLoss;
    }
}

} // namespace

QList<HopVerdict> HopVerdict::judge(const HopTable &table)
{
    PathJudgement judgement(table);
    judgement.markLimitedHops();
    judgement.traceLossBack();
    return judgement.verdicts();
}
