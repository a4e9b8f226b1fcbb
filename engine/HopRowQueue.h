#pragma once

#include "platform/EchoTypes.h"

#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <optional>

class RunContext;

// The rows of one trace's hops between their verdicts and the Results
// pane: written in hop order, each once it is complete. A row that shows a
// name waits for its hop's reverse look-up, which starts as soon as the
// hop's answer is known (nearest hops first, at most MaxLookups at a time):
// the look-ups of a trace overlap each other and the probes, so a name
// server that never answers costs about one look-up time-out per trace,
// not one per hop, and no probe's answer waits for a name.
//
// Lives on the worker's thread; the names come through the run's stop
// token (RunStopToken::deliverHopName).
class HopRowQueue {
public:
    // Look-ups in flight at once, well under HostResolver::MaxRunningLookups
    // so that the look-ups an abandoned trace leaves still running do not
    // get the next trace's refused.
    static constexpr int MaxLookups = 8;

    struct Row {
        quint32 hop = 0;
        platform::EchoResult result;
        bool named = false;           // the row shows a name: DNS names on, an answer
        std::optional<QString> name;  // named: the hop's name, or none was found
    };
    using WriteRow = std::function<void(const Row &row)>;

    HopRowQueue(RunContext &run, WriteRow writeRow) : m_run(run), m_writeRow(std::move(writeRow)) {}

    // The verdict on the next hop: hops come in increasing order, and a hop
    // that a stop cut short never comes. `named`: its row shows a name.
    void add(quint32 hop, const platform::EchoResult &result, bool named);
    // Takes the names that have come and starts the look-ups there is room
    // for. Never waits.
    void lookUp();
    // lookUp(), then writes the rows that are complete, in hop order. Never
    // waits.
    void write();
    // Writes every row still to come, waiting for their names (beforeWait
    // runs before each wait); at a stop it writes the rows that are
    // complete and abandons the rest from the first one still waiting for
    // its name (no row, no sample).
    void finish(const std::function<void()> &beforeWait);

    // The next row to write when it waits for its name.
    const Row *waitingForName() const;

private:
    struct Entry {
        Row row;
        bool asked = false;   // its look-up was requested
        bool arrived = false; // its name (or none) has come
        bool complete() const { return !row.named || arrived; }
    };

    void takeNames();
    void startLookups();

    RunContext &m_run;
    const WriteRow m_writeRow;
    std::deque<Entry> m_entries; // in hop order, not written yet
    int m_asking = 0;            // look-ups asked for whose names have not come
};
