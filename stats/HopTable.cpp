/*
 * Folds trace samples one by one into per-hop totals. add() starts over on a new run, lets
 * placeOnPath() accept or reject the sample, and then updates the hop's probe history, statistics,
 * addresses and names. m_hops and m_probes share their keys, so a hop erased from one must be
 * erased from the other.
 */
#include "stats/HopTable.h"

#include <algorithm>

double HopTable::Hop::answerPercent(const AddressStatistics &address) const
{
    // Answers that carried no address count in the divisor only, so the shares of a hop's
    // addresses may add up to less than 100.
    const quint64 answers = statistics.received();
    return answers == 0 ? 0.0 : 100.0 * double(address.statistics.received()) / double(answers);
}

QString HopTable::Hop::mainAddress() const
{
    const auto most = std::max_element(byAddress.begin(), byAddress.end(), [](const auto &a, const auto &b) {
        return a.statistics.received() < b.statistics.received();
    });
    return most == byAddress.end() ? QString() : most->address;
}

void HopTable::clear()
{
    *this = HopTable();
}

bool HopTable::placeOnPath(const ProbeSample &sample)
{
    const bool answered = sample.answered();
    if (answered && sample.place == ProbeSample::PathPlace::Transit) {
        // The probe went past the end's hop and still met a router.
        if (m_endHop && sample.number >= *m_endHop)
            m_endHop.reset();
        return true;
    }
    if (m_endHop && sample.number > *m_endHop)
        return false;
    // An unset m_endHop differs from any number, so the first answer from the end sets it. After
    // that only a lower TTL gets in: with the end at 7, an answer at 5 moves it to 5 and erases
    // hops 6 and 7.
    if (answered && sample.place == ProbeSample::PathPlace::End && m_endHop != sample.number) {
        m_endHop = sample.number;
        // What an earlier round took for the end's hop lies beyond it.
        m_hops.erase(m_hops.upper_bound(sample.number), m_hops.end());
        m_probes.erase(m_probes.upper_bound(sample.number), m_probes.end());
    }
    return true;
}

void HopTable::add(const ProbeSample &sample)
{
    if (sample.kind == ProbeSample::Kind::PathMtu) {
        // find() rather than [] keeps an MTU sample from creating a hop that no round got to.
        if (const auto at = m_hops.find(sample.number); at != m_hops.end() && sample.runId == m_runId)
            at->second.mtu = sample.mtu;
        return;
    }
    if (sample.kind != ProbeSample::Kind::Trace)
        return;
    // The empty check matters for a run numbered 0, which equals the initial m_runId and would
    // leave m_startMs unset.
    if (isEmpty() || sample.runId != m_runId) {
        clear();
        m_runId = sample.runId;
        m_startMs = sample.timeMs;
    }
    // Counted before the placement, so a sample beyond the end's hop still advances the rounds.
    m_rounds = std::max(m_rounds, sample.round);
    if (!placeOnPath(sample))
        return;
    Hop &hop = m_hops[sample.number];
    hop.number = sample.number;
    std::deque<Probe> &probes = m_probes[sample.number];
    probes.push_back({sample.round, sample.timeMs,
                      sample.answered() ? std::optional(sample.roundTrip) : std::nullopt});
    // Only this list is bounded; the hop's statistics go on counting the probes dropped here.
    if (probes.size() > MaxProbesPerHop)
        probes.pop_front();
    if (!sample.answered()) {
        hop.statistics.addLoss();
        return;
    }
    hop.statistics.addAnswer(sample.roundTrip);
    if (!sample.extensions.empty())
        hop.extensions = sample.extensions;
    if (!sample.address.isEmpty()) {
        if (!hop.addresses.contains(sample.address)) {
            hop.addresses.append(sample.address);
            hop.byAddress.append({sample.address, {}});
        }
        // addresses and byAddress grow in step, so an index into one fits the other.
        hop.byAddress[hop.addresses.indexOf(sample.address)].statistics.addAnswer(sample.roundTrip);
    }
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
    return it == m_hops.end() ? nullptr : &it->second;
}

const std::deque<HopTable::Probe> &HopTable::probes(quint32 number) const
{
    static const std::deque<Probe> none;
    const auto it = m_probes.find(number);
    return it == m_probes.end() ? none : it->second;
}
