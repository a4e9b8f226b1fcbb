#pragma once

#include "engine/OperationState.h"

#include <QtGlobal>

#include <array>

// The operations the commands start. A continuous ping is its own kind: it
// lives through many cycles, each one a worker run.
enum class OperationKind { Ping, ContinuousPing, Trace, Lookup };

// How far one operation kind got.
//   Idle           nothing of this kind in progress
//   Resolving      started; its host is being made an address (a command's
//                  name resolution, or the step before its worker starts)
//   Running        its worker runs
//   BetweenCycles  a continuous ping or repeated trace waits for its next
//                  cycle; no worker runs
//   Cancelling     its worker runs and has been told to stop by a cancel
//   Closing        its worker runs and has been told to stop by the close
enum class OperationPhase { Idle, Resolving, Running, BetweenCycles, Cancelling, Closing };

// The phase of each operation kind and its transitions on the controller's
// events: a command, a lookup's answer or withdrawal, a worker's start and
// last report, the cycle timer, the close. No I/O, no timers, no threads:
// the controller feeds it events on the UI thread and does what the
// resulting phase asks (writes, workers, timers).
//
// It is the only writer of the operation flags in OperationState; each
// transition publishes them from the phases, so a reader on another thread
// sees flags of one consistent state per transition.
class OperationPhases {
public:
    explicit OperationPhases(OperationState &flags) : m_flags(flags) {}

    OperationPhase phase(OperationKind kind) const { return m_phase[index(kind)]; }
    bool workerRuns(OperationKind kind) const;
    bool closing() const { return m_closing; }
    // The last ping, trace or lookup was cancelled; cleared by the next Ping
    // or Trace command.
    bool cancelled() const { return m_cancelled; }
    // The repeated trace's round: 0 when the trace is not repeated.
    quint32 traceRound() const { return m_traceRound; }
    bool laterTraceRound() const { return m_traceRound > 1; }

    // A command starts an operation of this kind: it resolves its host
    // first. A Ping or Trace command clears the cancel mark; a repeated
    // trace starts at round 1.
    void start(OperationKind kind, bool repeatedTrace = false);
    // A command cancels the kind's operation: a running worker is told to
    // stop (Cancelling); an operation without a worker (resolving its host,
    // waiting for its next cycle) ends at once (Idle), the controller
    // withdraws its name resolution. Returns the phase after.
    OperationPhase cancel(OperationKind kind);
    // The close: every running worker is told to stop (Closing). Returns
    // false when the close had come before.
    bool close();

    void workerStarted(OperationKind kind);
    // No thread could be made for the worker: every operation ends.
    void workerStartFailed();

    // A worker's last report. `stopped`: its run was stopped or could not
    // make its echo handle; `repeat`: the options still ask for another
    // cycle. A continuous ping or repeated trace that goes on waits for its
    // next cycle (BetweenCycles); everything else ends (Idle). Returns the
    // phase after.
    OperationPhase workerFinished(OperationKind kind, bool stopped, bool repeat);
    // The wait between cycles is over. `repeat`: the options still ask for
    // a repeated trace; when they no longer do, the trace ends (Idle).
    // Otherwise the next cycle starts with its host (Resolving), a trace
    // with its next round. Returns the phase after.
    OperationPhase cycleDue(OperationKind kind, bool repeat);

    // A command's name resolution has answered: a lookup is done.
    void lookupAnswered();
    // The operations end: a failed start or lookup, a withdrawn lookup, the
    // end of the close. An operation whose worker still runs is left to
    // that worker's last report.
    void endAll();

private:
    static constexpr std::size_t index(OperationKind kind) { return std::size_t(kind); }
    OperationPhase &at(OperationKind kind) { return m_phase[index(kind)]; }
    void publish();

    OperationState &m_flags;
    std::array<OperationPhase, 4> m_phase{};
    bool m_cancelled = false;
    bool m_closing = false;
    quint32 m_traceRound = 0;
};
