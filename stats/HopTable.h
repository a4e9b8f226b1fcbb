#pragma once

#include "stats/ProbeSample.h"
#include "stats/RttStatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// Per-hop statistics of a trace repeated round after round, as mtr keeps
// them: for every hop the addresses that answered for it (more than one
// means the route changed between rounds), their names, and the round-trip
// statistics of its probes. A hop that never answered is silent. A sample
// of another run starts the table afresh. Any thread, one at a time.
class HopTable {
public:
    struct Hop {
        quint32 number = 0;
        QStringList addresses; // in the order they first answered
        QStringList names;     // the names found for them, each once
        RttStatistics statistics;

        bool silent() const { return statistics.received() == 0; }
        bool routeChanged() const { return addresses.size() > 1; }
    };

    // Trace samples only; ping samples are ignored.
    void add(const ProbeSample &sample);
    void clear();

    quint64 runId() const { return m_runId; }
    bool isEmpty() const { return m_hops.empty(); }
    // The highest round a sample came from.
    quint32 rounds() const { return m_rounds; }
    // In hop order.
    QList<Hop> hops() const;
    // The hop with this number, or null when no round got that far.
    const Hop *hop(quint32 number) const;

private:
    quint64 m_runId = 0;
    quint32 m_rounds = 0;
    std::map<quint32, Hop> m_hops;
};
