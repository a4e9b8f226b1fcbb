#pragma once

#include "platform/IcmpExtensions.h"
#include "stats/ProbeSample.h"
#include "stats/RttStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <map>
#include <optional>

// Per-hop statistics of a trace repeated round after round, as mtr keeps
// them: for every hop the addresses that answered for it (more than one
// means the route changed between rounds, or varying flows took several
// paths), each with its own answers' round trips, their names, and the
// round-trip statistics of its probes. A hop that never answered is silent. A sample
// of another run starts the table afresh. Any thread, one at a time.
//
// A hop is the probes sent with one TTL: its loss counts only them. The
// end of the path (the destination's echo reply, or an unreachable answer)
// has one hop, the lowest TTL at which it answered: a round that lost the
// probe of that hop meets the end again with the next TTL, and that answer
// is not a further hop. Samples beyond the end's hop are left out, and
// nothing is listed beyond it. A router whose "time exceeded" answers a
// TTL at the end's hop or beyond says the path has grown: the end's hop is
// found again, where the end answers from then on.
//
// For the timeline, every hop also keeps its last MaxProbesPerHop probes
// one by one.
class HopTable {
public:
    // One probe of a hop: its round, when its outcome was known (steady
    // clock, ms) and its round trip, none when it got no answer.
    struct Probe {
        quint32 round = 0;
        qint64 timeMs = 0;
        std::optional<std::chrono::microseconds> roundTrip;
    };
    // An hour of rounds a second apart.
    static constexpr std::size_t MaxProbesPerHop = 3600;

    // One address a hop answered from, with the round trips of its own
    // answers. A lost probe names no address, so its statistics count
    // answers only (no loss).
    struct AddressStatistics {
        QString address;
        RttStatistics statistics;
    };

    struct Hop {
        quint32 number = 0;
        QStringList addresses; // in the order they first answered
        QStringList names;     // the names found for them, each once
        RttStatistics statistics;
        QList<AddressStatistics> byAddress; // in the order of addresses
        // What the trace's path MTU search settled for the hop (0: none),
        // and the extensions of its last answer that carried any.
        int mtu = 0;
        platform::icmp::Extensions extensions;

        bool silent() const { return statistics.received() == 0; }
        bool routeChanged() const { return addresses.size() > 1; }
        // The percentage of this hop's answers that came from the address.
        double answerPercent(const AddressStatistics &address) const;
        // The address that answered most often (the first of equals);
        // empty for a silent hop.
        QString mainAddress() const;
    };

    // Trace and PathMtu samples only; ping samples are ignored. A PathMtu
    // sample sets the MTU of a hop a round got to.
    void add(const ProbeSample &sample);
    void clear();

    quint64 runId() const { return m_runId; }
    bool isEmpty() const { return m_hops.empty(); }
    // The highest round a sample came from.
    quint32 rounds() const { return m_rounds; }
    // In hop order, up to the end of the path once it is known.
    QList<Hop> hops() const;
    // The hop with this number, or null when no round got that far.
    const Hop *hop(quint32 number) const;
    // The hop of the end of the path, once an answer said where it is.
    std::optional<quint32> endHop() const { return m_endHop; }
    // The probes of the hop with this number, oldest first; none for a hop
    // no round got to.
    const std::deque<Probe> &probes(quint32 number) const;
    // When the run's first sample was made (steady clock, ms).
    qint64 startMs() const { return m_startMs; }

private:
    // Updates the end's hop for this sample; false when the sample lies
    // beyond it.
    bool placeOnPath(const ProbeSample &sample);

    quint64 m_runId = 0;
    qint64 m_startMs = 0;
    quint32 m_rounds = 0;
    std::optional<quint32> m_endHop;
    std::map<quint32, Hop> m_hops;
    std::map<quint32, std::deque<Probe>> m_probes; // the same hops' probes
};
