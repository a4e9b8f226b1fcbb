/*
 * Folds trace samples into one entry per hop number, and the ordered map makes the list come out
 * in hop order whatever order the samples came in.
 */
#include "stats/HopTable.h"

#include <algorithm>

void HopTable::clear()
{
    *this = HopTable();
}

void HopTable::add(const ProbeSample &sample)
{
    if (sample.kind != ProbeSample::Kind::Trace)
        return;
    if (isEmpty() || sample.runId != m_runId) {
        clear();
        // Must follow clear(), which puts the id back to 0.
        m_runId = sample.runId;
    }
    m_rounds = std::max(m_rounds, sample.round);
    Hop &hop = m_hops[sample.number];
    hop.number = sample.number;
    if (!sample.answered()) {
        hop.statistics.addLoss();
        return;
    }
    hop.statistics.addAnswer(sample.rttMs);
    if (!sample.address.isEmpty() && !hop.addresses.contains(sample.address))
        hop.addresses.append(sample.address);
    if (!sample.name.isEmpty() && !hop.names.contains(sample.name))
        hop.names.append(sample.name);
}

QList<HopTable::Hop> HopTable::hops() const
{
    QList<Hop> hops;
    hops.reserve(qsizetype(m_hops.size()));
    for (const auto &[number, hop] : m_hops)
        hops.append(hop);
    return hops;
}

const HopTable::Hop *HopTable::hop(quint32 number) const
{
    const auto it = m_hops.find(number);
    // Points into the map: adding samples of the same run leaves it valid, clear() or a new run
    // does not.
    return it == m_hops.end() ? nullptr : &it->second;
}
