/*
 * Tracks each operation kind through its phases and mirrors them in the shared flags. A run goes
 * from start() through workerStarted() to workerFinished(), which ends it or parks it until
 * cycleDue() sends it back to resolving. Cancel and close only mark a running worker and leave the
 * ending to workerFinished(). Both marks are shared by all kinds, and the trace round returns to 0
 * whenever the trace becomes idle.
 */
#include "engine/OperationPhases.h"

bool OperationPhases::workerRuns(OperationKind kind) const
{
    switch (phase(kind)) {
    case OperationPhase::Running:
    case OperationPhase::Cancelling:
    case OperationPhase::Closing: return true;
    default: return false;
    }
}

void OperationPhases::start(OperationKind kind, bool repeatedTrace)
{
    if (kind != OperationKind::Lookup)
        m_cancelled = false;
    if (kind == OperationKind::Trace)
        m_traceRound = repeatedTrace ? 1 : 0;
    at(kind) = OperationPhase::Resolving;
    publish();
}

OperationPhase OperationPhases::cancel(OperationKind kind)
{
    m_cancelled = true;
    OperationPhase &phase = at(kind);
    if (phase == OperationPhase::Running)
        phase = OperationPhase::Cancelling;
    else if (phase == OperationPhase::Resolving || phase == OperationPhase::BetweenCycles)
        phase = OperationPhase::Idle;
    if (kind == OperationKind::Trace && phase == OperationPhase::Idle)
        m_traceRound = 0;
    publish();
    return phase;
}

bool OperationPhases::close()
{
    const bool first = !m_closing;
    m_closing = true;
    // Phases without a worker stay as they are here; endAll() idles them.
    for (OperationPhase &phase : m_phase) {
        if (phase == OperationPhase::Running || phase == OperationPhase::Cancelling)
            phase = OperationPhase::Closing;
    }
    publish();
    return first;
}

void OperationPhases::workerStarted(OperationKind kind)
{
    at(kind) = OperationPhase::Running;
    publish();
}

void OperationPhases::workerStartFailed()
{
    // Unlike endAll(), this also idles kinds whose phase says a worker runs.
    m_phase.fill(OperationPhase::Idle);
    m_traceRound = 0;
    publish();
}

OperationPhase OperationPhases::workerFinished(OperationKind kind, bool stopped, bool repeat)
{
    OperationPhase &phase = at(kind);
    // Only a repeated trace has a round above 0, which tells it from a single one; the round must
    // be read before the reset below.
    const bool cycles = kind == OperationKind::ContinuousPing || (kind == OperationKind::Trace && m_traceRound > 0);
    const bool stopping = stopped || m_cancelled || m_closing;
    // A repeated trace in round 2 keeps that round while it waits, and cycleDue() makes it 3; if
    // stopped, it ends with round 0.
    phase = cycles && !stopping && repeat ? OperationPhase::BetweenCycles : OperationPhase::Idle;
    if (kind == OperationKind::Trace && phase == OperationPhase::Idle)
        m_traceRound = 0;
    publish();
    return phase;
}

OperationPhase OperationPhases::cycleDue(OperationKind kind, bool repeat)
{
    OperationPhase &phase = at(kind);
    // A timer event that comes after a cancel finds Idle and changes nothing.
    if (phase != OperationPhase::BetweenCycles)
        return phase;
    // `repeat` matters to a trace only; a continuous ping goes on to its next cycle regardless.
    if (kind == OperationKind::Trace) {
        if (!repeat) {
            phase = OperationPhase::Idle;
            m_traceRound = 0;
            publish();
            return phase;
        }
        ++m_traceRound;
    }
    phase = OperationPhase::Resolving;
    publish();
    return phase;
}

void OperationPhases::lookupAnswered()
{
    at(OperationKind::Lookup) = OperationPhase::Idle;
    publish();
}

void OperationPhases::endAll()
{
    for (OperationPhase &phase : m_phase) {
        if (phase == OperationPhase::Resolving || phase == OperationPhase::BetweenCycles)
            phase = OperationPhase::Idle;
    }
    // A trace whose worker still runs keeps its round, which workerFinished() reads.
    if (phase(OperationKind::Trace) == OperationPhase::Idle)
        m_traceRound = 0;
    publish();
}

void OperationPhases::publish()
{
    // Active includes the phases without a worker: between cycles a continuous ping has
    // m_bContinuousActive true and m_bContWorkerRunning false.
    const auto active = [this](OperationKind kind) { return phase(kind) != OperationPhase::Idle; };
    m_flags.m_bPinging.store(active(OperationKind::Ping));
    m_flags.m_bPingWorkerRunning.store(workerRuns(OperationKind::Ping));
    m_flags.m_bContinuousActive.store(active(OperationKind::ContinuousPing));
    m_flags.m_bContWorkerRunning.store(workerRuns(OperationKind::ContinuousPing));
    m_flags.m_bTracing.store(active(OperationKind::Trace));
    m_flags.m_bTraceWorkerRunning.store(workerRuns(OperationKind::Trace));
    m_flags.m_bLookingUp.store(active(OperationKind::Lookup));
    m_flags.m_bCancel.store(m_cancelled);
    m_flags.m_bClosing.store(m_closing);
}
