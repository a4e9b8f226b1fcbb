#include "engine/ProbeController.h"

#include "engine/FrameInterface.h"
#include "engine/HostText.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/VerdictText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

OperationKind operationOf(RunContext::Kind kind)
{
    switch (kind) {
    case RunContext::Kind::Ping: return OperationKind::Ping;
    case RunContext::Kind::ContinuousPing: return OperationKind::ContinuousPing;
    case RunContext::Kind::Trace: break;
    }
    return OperationKind::Trace;
}

} // namespace

ProbeController::ProbeController(FrameInterface &frame, ProbeEventSink &view,
                                 platform::EchoService &echo, QObject *parent)
    : QObject(parent), m_frame(frame), m_view(view), m_echo(echo),
      m_host(*this, view, echo)
{
    // The per-hop table first: the summary a run's end writes reads it.
    connect(&m_host, &RunHost::probeSamples, this, &ProbeController::takeSamples);
    connect(&m_host, &RunHost::probeSamples, this, &ProbeController::probeSamples);
    m_state.m_strStatus = loadString(StringId::StatusReady);
    // Precise timers keep the countdown's seconds in step with the cycle.
    m_cycleTimer.setTimerType(Qt::PreciseTimer);
    m_countdownTimer.setTimerType(Qt::PreciseTimer);
    m_cycleTimer.setSingleShot(true);
    connect(&m_cycleTimer, &QTimer::timeout, this, &ProbeController::onCycleTimer);
    connect(&m_countdownTimer, &QTimer::timeout, this, &ProbeController::onCountdownTimer);
    connect(&m_resolver, &platform::HostResolver::hostResolved, this, &ProbeController::OnHostResolved);
}

ProbeController::~ProbeController()
{
    // A frame that is torn down without its close request still must not
    // leave a worker reporting to a dead object.
    closeRunningOperations();
}

QString ProbeController::statusText() const
{
    QMutexLocker lock(&m_stringLock);
    return m_state.m_strStatus;
}

void ProbeController::setStatus(const QString &status)
{
    QMutexLocker lock(&m_stringLock);
    m_state.m_strStatus = status;
}

QString ProbeController::hostText() const
{
    QMutexLocker lock(&m_stringLock);
    return m_state.m_strHost;
}

void ProbeController::setHostText(const QString &host)
{
    QMutexLocker lock(&m_stringLock);
    m_state.m_strHost = host;
}

void ProbeController::OnPing()
{
    if (m_phases.closing())
        return;
    if (m_state.m_bPinging) {
        m_phases.cancel(OperationKind::Ping);
        // The worker stops before its next echo (the pending one is woken,
        // so a long time-out does not hold the cancel up); the rows it
        // answered before this press come before the cancel line.
        stopRun(false);
        deliverReportsBeforeStop();
        // The worker had ended, its end still on its way to the pane: the
        // ping is over with its summary, and there is nothing to cancel.
        if (m_host.runEndShown())
            return;
        cancelLookupIfPending();
        setStatus(loadString(StringId::StatusCancelingPing));
        m_frame.RefreshBars();
        if (m_nOsMajorVersion > 5)
            notice(Notice::CancelingPing);
        if (!m_state.m_bPinging) {
            // The cancel withdrew the name resolution: no worker will end
            // the operation and say so.
            setStatus(loadString(StringId::StatusReady));
            m_frame.RefreshBars();
        }
        return;
    }
    if (m_state.m_bContinuousActive) {
        cancelLookupIfPending();
        stopContinuousTimers();
        const OperationPhase after = m_phases.cancel(OperationKind::ContinuousPing);
        setStatus(loadString(StringId::StatusCancelingPing));
        m_frame.RefreshBars();
        if (after == OperationPhase::Idle) {
            // Waiting between cycles: the run ends here, with its summary.
            ContinuousSummary();
        } else {
            // The running cycle ends the run at its last report.
            stopRun(false);
        }
        return;
    }
    m_state.m_bResolvedFromName = 0;
    ++m_runSerial;
    if (m_settings.m_bContinuous) {
        m_phases.start(OperationKind::ContinuousPing);
        m_state.m_contTotals = {};
        startWatch(RunKind::ContinuousPing);
        notice(Notice::StartContinuousPing, HostText::NormalizeHostText(m_frame.hostBoxText()));
    } else {
        m_phases.start(OperationKind::Ping);
    }
    StartOperation();
}

void ProbeController::OnTrace()
{
    if (m_phases.closing())
        return;
    if (m_state.m_bTracing) {
        // This echo service can always be woken, so the cancel never needs
        // to close the handle under the worker (the older systems' path).
        stopRun(false);
        deliverReportsBeforeStop();
        // As a ping's cancel: a single trace that had ended is over (a
        // repeated one is still to be stopped before its next round).
        if (m_host.runEndShown() && m_phases.traceRound() == 0)
            return;
        // A round's pending name resolution is withdrawn: that ends the
        // trace without its summary.
        cancelLookupIfPending();
        const bool betweenRounds = m_phases.phase(OperationKind::Trace) == OperationPhase::BetweenCycles;
        m_phases.cancel(OperationKind::Trace);
        if (m_nOsMajorVersion > 5)
            notice(Notice::CancelingTrace);
        if (betweenRounds) {
            // The repeated trace ends here, with its summary.
            writeRepeatedTraceEnd();
            return;
        }
        // The cancel withdrew the name resolution: nothing else ends it.
        setStatus(loadString(m_state.m_bTracing ? StringId::StatusCancellingTrace : StringId::StatusReady));
        m_frame.RefreshBars();
        return;
    }
    m_state.m_bResolvedFromName = 0;
    m_phases.start(OperationKind::Trace, m_settings.m_bTraceContinuous);
    ++m_runSerial;
    m_traceStatistics.clear();
    startWatch(RunKind::Trace);
    StartOperation();
}

void ProbeController::ContinuousSummary()
{
    m_host.releaseStableFlow();
    if (!m_phases.closing())
        show(PingSummaryEvent{m_state.m_contTotals, m_settings.m_bStatistics});
    setStatus(loadString(StringId::StatusReady));
    m_frame.RefreshBars();
}

void ProbeController::StartOperation()
{
    setHostText(QString());
    QString host = m_frame.hostBoxText();

    // The emptiness test comes before any trimming: blanks only pass it.
    if (host.isEmpty()) {
        const QString text = loadString(StringId::MsgEnterHostFirst);
        if (m_frame.BalloonTipsEnabled()) {
            if (!m_frame.showHostBoxBalloon(loadString(StringId::CaptionInputError), text))
                m_frame.ShowMessage(loadString(StringId::CaptionInputError), text, MessageKind::Error);
        } else {
            m_frame.ShowMessage(loadString(StringId::CaptionWarning), text, MessageKind::Error);
        }
        endOperation();
        return;
    }

    host = HostText::NormalizeHostText(host);
    setHostText(host);
    if (host.size() > HostText::MaxHostLength) {
        m_frame.ShowMessage(loadString(StringId::CaptionInputError),
                            loadString(StringId::MsgHostTooLong), MessageKind::Error);
        endOperation();
        return;
    }

    m_frame.AddHostOnUse(host);
    m_state.setDestination(HostText::parseAddress(host));
    if (!m_state.m_bLookingUp && m_announcedRun != m_runSerial)
        announceTarget(host, m_state.m_destination ? m_state.m_destination->toString() : QString());

    if (!m_state.m_destination) {
        if (m_state.m_bLookingUp) {
            setStatus(formatString(loadString(StringId::StatusPerformingLookup), {host}));
            writeLookupStartLine(host);
        } else {
            setStatus(formatString(loadString(StringId::StatusLookingUpAddress), {host}));
            if (!m_settings.m_bContinuous && !laterTraceRound())
                notice(Notice::LookingUpAddress, host);
        }
        m_frame.RefreshBars();
        // The operation goes on in OnHostResolved.
        requestLookupByName(host);
    } else if (m_state.m_bPinging) {
        notice(Notice::StartPing, host);
        startWorker(WorkerKind::Ping);
    } else if (m_state.m_bTracing) {
        startTraceRound(host);
    } else if (m_state.m_bLookingUp) {
        // A dotted address is looked up in reverse; the status stays.
        writeLookupStartLine(host);
        requestLookupByAddress(*m_state.m_destination);
    } else if (m_settings.m_bContinuous || m_state.m_bContinuousActive) {
        // The run's start line was written by the Ping command; later cycles
        // write none.
        startWorker(WorkerKind::ContinuousPing);
    }
    m_frame.ReturnFocusToHostBox();
}

void ProbeController::startWorker(WorkerKind kind)
{
    const std::shared_ptr<RunContext> run = m_host.newRun(kind, m_settings);
    run->host = hostText();
    run->pingData = m_settings.pingData();
    run->destination = m_state.m_destination.value_or(platform::IpAddress());
    run->resolvedFromName = m_state.m_bResolvedFromName != 0;
    run->currentAddress = run->resolvedFromName ? m_state.m_currentAddress : run->destination;
    run->runId = m_runSerial;
    run->round = kind == WorkerKind::Trace ? std::max<quint32>(m_phases.traceRound(), 1) : 0;
    run->reachedBefore = run->round > 1 && m_lastRoundReached;
    if (kind == WorkerKind::ContinuousPing) {
        run->totals = &m_state.m_contTotals;
        // The cycle runs: the countdown to it is over.
        m_countdownTimer.stop();
    }

    m_phases.workerStarted(operationOf(kind));
    if (!m_host.start(run)) {
        m_frame.showPlainMessage(loadString(kind == WorkerKind::Trace ? StringId::MsgTraceThreadFailed
                                                                      : StringId::MsgPingThreadFailed),
                                 PlainBoxIcon::Warning);
        m_phases.workerStartFailed();
        endOperation();
        setStatus(loadString(StringId::StatusReady));
    }
}

void ProbeController::runFinished(RunContext &run)
{
    // Only a stopped run leaves look-ups behind, and stopRun() abandoned
    // them; none may outlive its run all the same.
    abandonHopLookups();
    const bool closing = m_phases.closing();
    const bool repeatedTrace = run.kind == WorkerKind::Trace && m_phases.traceRound() > 0;
    const bool repeat = run.kind == WorkerKind::Trace ? m_settings.m_bTraceContinuous : m_settings.m_bContinuous;
    const OperationPhase after =
        m_phases.workerFinished(operationOf(run.kind), run.handleFailed || run.stop.stopping(), repeat);
    // The next round or cycle probes on this one's stable flow (see
    // StableFlowHandle); an operation that ends closes it with the run.
    if (after == OperationPhase::BetweenCycles)
        m_host.keepStableFlow(run);
    if (run.kind == WorkerKind::ContinuousPing) {
        if (after == OperationPhase::Idle) {
            stopContinuousTimers();
            ContinuousSummary();
        } else {
            scheduleNextCycle();
        }
        m_frame.RefreshBars();
        return;
    }

    if (repeatedTrace) {
        m_lastRoundReached = run.reached && !run.stop.stopping();
        // Only a whole round says where the route goes.
        if (!run.handleFailed && !run.stop.stopping())
            showWatched(m_watch.endRound(run.round, m_traceStatistics));
        if (after == OperationPhase::Idle)
            writeRepeatedTraceEnd();
        else
            scheduleNextTraceRound();
        return;
    }

    // A single ping or a trace: the operation ended with its worker.
    endPingOrTrace(closing);
    // Switched on during a single ping: a continuous run starts right away.
    if (run.kind == WorkerKind::Ping && !run.handleFailed && !closing && m_settings.m_bContinuous)
        OnPing();
}

void ProbeController::endOperation()
{
    m_host.releaseStableFlow();
    // Ending a continuous run also ends its wait for the next cycle.
    stopContinuousTimers();
    m_phases.endAll();
}

void ProbeController::stopContinuousTimers()
{
    m_cycleTimer.stop();
    m_countdownTimer.stop();
}

void ProbeController::onCycleTimer()
{
    // A tick landing after this would count past 1.
    m_countdownTimer.stop();
    if (m_phases.phase(OperationKind::Trace) == OperationPhase::BetweenCycles) {
        // Switched off during the wait: the repeated trace ends now.
        if (m_phases.cycleDue(OperationKind::Trace, m_settings.m_bTraceContinuous) == OperationPhase::Idle) {
            writeRepeatedTraceEnd();
            return;
        }
    } else {
        m_phases.cycleDue(OperationKind::ContinuousPing, true);
    }
    // The next cycle reads the host box again: a host changed during the
    // wait is pinged from now on.
    StartOperation();
    m_cycleTimer.stop();
}

void ProbeController::onCountdownTimer()
{
    if (!m_settings.m_bContinuous) {
        // Switched off during the wait: one last cycle now, which ends the
        // run with its summary.
        m_cycleTimer.stop();
        m_phases.cycleDue(OperationKind::ContinuousPing, true);
        StartOperation();
        m_countdownTimer.stop();
        return;
    }
    const int left = --m_state.m_nCountdown;
    const int id = left > 1 ? StringId::StatusContinuousCountdown : StringId::StatusContinuousCountdownOne;
    setStatus(formatString(loadString(id), {quint32(left)}));
    m_frame.RefreshBars();
}

void ProbeController::scheduleNextCycle()
{
    // A cancel or the close may have come while the cycle's last report was
    // on its way: then there is no next cycle.
    if (m_state.m_bClosing || m_state.m_bCancel || !m_state.m_bContinuousActive)
        return;
    const int interval = m_settings.m_nContInterval;
    m_state.m_nCountdown = interval;
    m_cycleTimer.start(interval * 1000);
    setStatus(formatString(loadString(StringId::StatusContinuousWait), {quint32(interval)}));
    m_frame.RefreshBars();
    m_countdownTimer.start(1000);
}

void ProbeController::startTraceRound(const QString &host)
{
    if (!laterTraceRound())
        notice(Notice::StartTrace, host);
    startWorker(WorkerKind::Trace);
}

void ProbeController::scheduleNextTraceRound()
{
    const int interval = m_settings.m_nContInterval;
    m_cycleTimer.start(interval * 1000);
    setStatus(formatString(loadString(StringId::StatusTraceWait), {quint32(interval)}));
    m_frame.RefreshBars();
}

void ProbeController::writeRepeatedTraceEnd()
{
    m_host.releaseStableFlow();
    m_cycleTimer.stop();
    const bool closing = m_phases.closing();
    if (!closing)
        writeTraceSummary();
    endPingOrTrace(closing);
}

void ProbeController::endPingOrTrace(bool closing)
{
    if (!closing) {
        setStatus(loadString(StringId::StatusReady));
        m_frame.RefreshBars();
    }
}

void ProbeController::writeTraceSummary()
{
    if (!m_traceStatistics.isEmpty())
        show(TraceSummaryEvent{m_traceStatistics.rounds(), m_traceStatistics.hops(),
                               HopVerdict::judge(m_traceStatistics)});
}

void ProbeController::stopRun(bool closing)
{
    m_host.stop(closing);
    abandonHopLookups();
}

void ProbeController::abandonHopLookups()
{
    // An abandoned look-up's answer is dropped whenever it comes.
    for (const auto &[handle, hop] : std::exchange(m_hopLookups, {}))
        m_resolver.cancel(handle);
}

void ProbeController::closeRunningOperations()
{
    const bool alreadyClosing = !m_phases.close();
    // The worker stops before its next echo; what it wrote before comes
    // before the closing line.
    stopRun(true);
    if (!alreadyClosing) {
        deliverReportsBeforeStop();
        if (m_state.m_bPinging || m_state.m_bContinuousActive) {
            setStatus(loadString(StringId::StatusExitingPing));
            m_frame.RefreshBars();
            notice(Notice::ExitingPing);
        }
        if (m_state.m_bTracing) {
            setStatus(loadString(StringId::StatusExitingTrace));
            m_frame.RefreshBars();
            notice(Notice::ExitingTrace);
        }
    }
    // A pending resolution would hold the close up until its name server
    // answers or gives up.
    withdrawPendingLookup();
    stopContinuousTimers();
    if (workerAlive()) {
        // Workers block in their reports until this thread handles them, so
        // keep processing events until the last one has ended.
        QEventLoop loop;
        connect(&m_host, &RunHost::workersEnded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // What no worker ends by itself: a continuous run waiting for its next
    // cycle.
    endOperation();
}

void ProbeController::reportsHandled()
{
    if (std::exchange(m_barsStale, false))
        m_frame.RefreshBars();
}

QString ProbeController::show(const ProbeEvent &event)
{
    m_host.noteSample(event);
    return m_view.show(event);
}

QString ProbeController::notice(Notice notice, const QString &text, int error)
{
    NoticeEvent event{notice, text, error};
    // A start line names how the run's probes travel.
    switch (notice) {
    case Notice::StartPing: event.flow = probeFlowFor(m_settings, RunKind::Ping); break;
    case Notice::StartContinuousPing: event.flow = probeFlowFor(m_settings, RunKind::ContinuousPing); break;
    case Notice::StartTrace: event.flow = probeFlowFor(m_settings, RunKind::Trace); break;
    default: break;
    }
    return show(std::move(event));
}

void ProbeController::takeSamples(const QList<ProbeSample> &samples)
{
    showWatched(m_watch.addSamples(samples));
    if (m_phases.traceRound() == 0)
        return;
    for (const ProbeSample &sample : samples)
        m_traceStatistics.add(sample);
}

void ProbeController::startWatch(RunKind kind)
{
    // A single trace has no rounds to compare. Varying flows spread a hop
    // over the paths of a load balancer: a new address among those is no
    // route change.
    const bool watched = kind == RunKind::ContinuousPing || m_settings.m_bTraceContinuous;
    m_watch.start(m_runSerial, kind, watched ? alertLimits() : std::nullopt, !m_settings.m_bStableFlows);
}

std::optional<AlertWindow::Limits> ProbeController::alertLimits() const
{
    if (!m_settings.m_alertCheck)
        return std::nullopt;
    AlertWindow::Limits limits;
    limits.lossPercent = double(m_settings.m_alertLossPercent);
    limits.averageMs = double(m_settings.m_alertRttMs);
    limits.windowProbes = m_settings.m_alertProbes;
    return limits;
}

void ProbeController::showWatched(const QList<ProbeEvent> &events)
{
    for (const ProbeEvent &event : events) {
        show(event);
        if (const auto *change = std::get_if<RouteChangeEvent>(&event)) {
            emit routeChanged(change->runId, change->change.hop, change->change.round);
        } else if (const auto *alert = std::get_if<AlertEvent>(&event);
                   alert && alert->transition.kind == AlertWindow::Transition::Kind::Started
                   && m_frame.BalloonTipsEnabled()) {
            m_frame.showAlertBalloon(loadString(StringId::CaptionAlert),
                                     VerdictText::alertLine(alert->transition, alert->blamed));
        }
    }
}

void ProbeController::announceTarget(const QString &host, const QString &address, bool lookupFailed)
{
    if (!lookupFailed && m_announcedRun == m_runSerial && m_announcedAddress == address)
        return;
    m_announcedRun = m_runSerial;
    m_announcedAddress = address;
    TargetEvent target;
    target.runId = m_runSerial;
    target.kind = m_state.m_bTracing ? RunKind::Trace : RunKind::Ping;
    target.host = host;
    target.address = address;
    target.lookupFailed = lookupFailed;
    target.atUs = probeClockNowUs();
    target.clockMs = QDateTime::currentMSecsSinceEpoch();
    show(target);
}

void ProbeController::runStatus(const QString &text, bool refresh)
{
    // Applied in order with the rows. A ping repeats its status with every
    // echo: the bars are refreshed at once when it changes, else once after
    // the batch, not once per row.
    const bool changed = statusText() != text;
    setStatus(text);
    if (refresh && changed)
        m_frame.RefreshBars();
    else if (refresh)
        m_barsStale = true;
}

void ProbeController::runWarning(const QString &text)
{
    m_frame.showPlainMessage(text, PlainBoxIcon::Warning);
}

void ProbeController::runBeep()
{
    m_frame.beep();
}

void ProbeController::hopNameWanted(RunContext &run, quint32 hop, const platform::IpAddress &address)
{
    const platform::HostResolver::Handle handle = m_resolver.requestByAddress(address);
    if (handle == 0) {
        // The resolver refused the request: the hop has no name to show.
        run.stop.deliverHopName(hop, std::nullopt);
        return;
    }
    m_hopLookups.emplace(handle, hop);
}
