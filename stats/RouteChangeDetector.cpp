/*
 * Compares each round's answers with what earlier rounds left in the hop states and the end's hop.
 * addRound() walks the answers from the nearest hop outwards, hands routers to routerAnswered()
 * and stops at the first end of the path. Rounds must come in order, since each one updates the
 * state that the next is judged by.
 */
#include "stats/RouteChangeDetector.h"

#include <algorithm>

std::optional<RouteChange> RouteChangeDetector::routerAnswered(quint32 round, quint32 hop,
                                                               const QString &address)
{
    HopState &state = m_hops[hop];
    const QString last = state.lastAddress;
    // Judged before this answer is recorded below; otherwise its address would already count as
    // seen. With varying flows answers 1 to 16 are silent, and the 17th is the first that can be a
    // change.
    const bool change = !last.isEmpty() && last != address && isChange(state.seen.contains(address), state.answers);
    ++state.answers;
    state.lastAddress = address;
    state.seen.insert(address);
    if (!change)
        return std::nullopt;
    return RouteChange{RouteChange::Kind::Router, hop, 0, last, address, round};
}

QList<RouteChange> RouteChangeDetector::addRound(quint32 round, const QList<ProbeSample> &samples)
{
    QList<ProbeSample> answers;
    for (const ProbeSample &sample : samples) {
        if (sample.kind == ProbeSample::Kind::Trace && sample.answered())
            answers.append(sample);
    }
    // Puts the lowest End first, which the break below relies on.
    std::sort(answers.begin(), answers.end(),
              [](const ProbeSample &a, const ProbeSample &b) { return a.number < b.number; });

    QList<RouteChange> changes;
    for (const ProbeSample &answer : answers) {
        if (answer.place == ProbeSample::PathPlace::Transit) {
            // Kept across rounds: if the end's own probe is lost in this round, a later round can
            // still move it outwards.
            if (m_endHop && answer.number >= *m_endHop)
                m_pathGrew = true;
            if (const auto change = routerAnswered(round, answer.number, answer.address))
                changes.append(*change);
            continue;
        }
        if (answer.place != ProbeSample::PathPlace::End)
            continue;
        const quint32 hop = answer.number;
        const bool change = isChange(m_endHopsSeen.contains(hop), m_endAnswers);
        ++m_endAnswers;
        m_endHopsSeen.insert(hop);
        if (!m_endHop) {
            m_endHop = hop;
        } else if (hop < *m_endHop) {
            // A router answered between the new hop and the old: the path
            // is shorter, not a lost probe's echo.
            const auto router = m_hops.lower_bound(hop);
            // With the end at 8 and routers known at 6 and 7, an end at 6 finds router 6 and
            // reports 8 -> 6. With no router known at 6 or 7, the end still moves to 6, but
            // silently.
            if (change && router != m_hops.end() && router->first < *m_endHop)
                changes.append({RouteChange::Kind::Destination, hop, *m_endHop, {}, answer.address, round});
            // The old routers from the new end on belong to the former path; kept, they would be
            // compared with a later path's.
            m_hops.erase(router, m_hops.end());
            m_endHop = hop;
        } else if (hop > *m_endHop && m_pathGrew) {
            if (change)
                changes.append({RouteChange::Kind::Destination, hop, *m_endHop, {}, answer.address, round});
            m_endHop = hop;
        }
        m_pathGrew = false;
        // Nothing beyond the end belongs to this round's path.
        break;
    }
    return changes;
}
