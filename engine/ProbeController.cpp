#include "engine/ProbeController.h"

#include "engine/EchoStatusText.h"
#include "engine/FrameInterface.h"
#include "engine/HostText.h"
#include "engine/ContinuousPingWorker.h"
#include "engine/PingWorker.h"
#include "engine/TraceWorker.h"
#include "engine/WinsockErrorText.h"
#include "output/ResultWriter.h"
#include "output/RtfEscape.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <functional>

#include <system_error>

namespace {

// Runs a local event loop until done() holds. A worker's report wakes the
// loop at once; the timer only re-checks flags that change without an event.
void processEventsUntil(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

} // namespace

ProbeController::ProbeController(FrameInterface &frame, ResultWriter &writer,
                                 platform::EchoService &echo, QObject *parent)
    : QObject(parent), m_frame(frame), m_writer(writer), m_echo(echo)
{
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

QString ProbeController::pingData() const
{
    QMutexLocker lock(&m_stringLock);
    return m_settings.m_strPingData;
}

void ProbeController::setPingData(const QString &data)
{
    QMutexLocker lock(&m_stringLock);
    m_settings.m_strPingData = data;
}

void ProbeController::AppendResult(const QString &text, const QString &argument, int style)
{
    m_writer.AppendResult(text, argument, style);
}

void ProbeController::AppendStamped(const QString &text)
{
    m_writer.AppendStamped(text);
}

void ProbeController::OnPing()
{
    if (m_state.m_bClosing)
        return;
    if (m_state.m_bPinging) {
        m_state.m_bCancel = true;
        cancelLookupIfPending();
        setStatus(loadString(StringId::StatusCancelingPing));
        m_state.m_bCancel = true;
        m_frame.RefreshBars();
        if (m_nOsMajorVersion > 5)
            AppendResult(loadString(StringId::RtfCancelingPing), QString(), 1);
        // The worker sees the flag as soon as its pending echo returns; wake
        // that echo so a long time-out does not hold the cancel up.
        interruptEcho();
        return;
    }
    if (m_state.m_bContinuousActive) {
        cancelLookupIfPending();
        stopCountdownTimerNow();
        m_state.m_bCancel = true;
        setStatus(loadString(StringId::StatusCancelingPing));
        m_frame.RefreshBars();
        if (!m_state.m_bContWorkerRunning) {
            // Waiting between cycles: the run ends here, with its summary.
            m_cycleTimer.stop();
            m_state.m_bContinuousActive = false;
            ContinuousSummary();
        } else {
            // The running cycle ends the run; wake its pending echo.
            interruptEcho();
        }
        return;
    }
    m_state.m_hICMPHandle = platform::EchoService::InvalidHandle;
    m_state.m_bCancel = false;
    m_state.m_bResolvedFromName = 0;
    if (m_settings.m_bContinuous) {
        m_state.m_bContinuousActive = true;
        m_state.m_nContSent = 0;
        m_state.m_nContReceived = 0;
        m_state.m_nContMaxRTT = 0;
        m_state.m_nContMinRTT = 0;
        m_state.m_nContTotalRTT = 0;
        const QString host = HostText::NormalizeHostText(m_frame.hostBoxText());
        AppendStamped(formatString(loadString(StringId::StartContinuousPingLine),
                                   {escapeRtf(host), QStringLiteral("%s")}));
    } else {
        m_state.m_bPinging = true;
        m_state.m_bContinuousActive = false;
    }
    StartOperation();
}

void ProbeController::OnTrace()
{
    if (m_state.m_bClosing)
        return;
    if (m_state.m_bTracing) {
        cancelLookupIfPending();
        m_state.m_bCancel = true;
        // This echo service can always be woken, so the cancel never needs
        // to close the handle under the worker (the older systems' path).
        if (m_nOsMajorVersion > 5)
            AppendResult(loadString(StringId::RtfCancelingTrace), QString(), 1);
        interruptEcho();
        setStatus(loadString(StringId::StatusCancellingTrace));
        m_frame.RefreshBars();
        return;
    }
    m_state.m_bCancel = false;
    m_state.m_bResolvedFromName = 0;
    m_state.m_bTracing = true;
    m_state.m_hICMPHandle = platform::EchoService::InvalidHandle;
    StartOperation();
}

void ProbeController::ContinuousSummary()
{
    if (!m_state.m_bClosing) {
        const quint32 sent = m_state.m_nContSent;
        const quint32 received = m_state.m_nContReceived;
        if (received > 0)
            AppendResult(loadString(StringId::RtfPingSuccessful), QString(), 2);
        else
            AppendResult(loadString(StringId::RtfPingUnsuccessful), QString(), 3);
        if (m_settings.m_bStatistics) {
            if (sent > 0) {
                const double loss = (100.0 / sent) * (sent - received);
                AppendResult(formatString(loadString(StringId::PingLossLine),
                                          {received, sent, loss, QStringLiteral("%")}),
                             QString(), 0);
            }
            if (received > 0) {
                const qint32 average = qint32(m_state.m_nContTotalRTT) / qint32(received);
                AppendResult(formatString(loadString(StringId::PingRttLine),
                                          {qint32(m_state.m_nContMaxRTT.load()),
                                           qint32(m_state.m_nContMinRTT.load()), average}),
                             QString(), 0);
            }
        }
    }
    setStatus(loadString(StringId::StatusReady));
    m_frame.RefreshBars();
}

void ProbeController::StartOperation()
{
    {
        QMutexLocker lock(&m_stringLock);
        m_state.m_strHost.clear();
    }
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
    {
        QMutexLocker lock(&m_stringLock);
        m_state.m_strHost = host;
    }
    if (host.size() > HostText::MaxHostLength) {
        m_frame.ShowMessage(loadString(StringId::CaptionInputError),
                            loadString(StringId::MsgHostTooLong), MessageKind::Error);
        endOperation();
        return;
    }

    m_frame.AddHostOnUse(host);
    m_state.m_dwDestAddr = HostText::parseDottedAddress(host);

    if (m_state.m_dwDestAddr == HostText::NoAddress) {
        if (m_state.m_bLookingUp) {
            setStatus(formatString(loadString(StringId::StatusPerformingLookup), {host}));
            writeLookupStartLine(host);
        } else {
            setStatus(formatString(loadString(StringId::StatusLookingUpAddress), {host}));
            if (!m_settings.m_bContinuous)
                // Formatted here rather than by the writer: an empty host (blanks
                // only) would leave the writer's "%s" standing in the line.
                AppendResult(formatString(loadString(StringId::RtfLookingUpAddress), {escapeRtf(host)}),
                             QString(), 0);
        }
        m_frame.RefreshBars();
        // The operation goes on in OnHostResolved.
        requestLookupByName(host);
    } else if (m_state.m_bPinging) {
        AppendStamped(formatString(loadString(StringId::StartPingLine),
                                   {escapeRtf(host), QStringLiteral("%s")}));
        startWorker(WorkerKind::Ping);
    } else if (m_state.m_bTracing) {
        AppendStamped(formatString(loadString(StringId::StartTraceLine),
                                   {escapeRtf(host), QStringLiteral("%s")}));
        startWorker(WorkerKind::Trace);
    } else if (m_state.m_bLookingUp) {
        // A dotted address is looked up in reverse; the status stays.
        writeLookupStartLine(host);
        requestLookupByAddress(m_state.m_dwDestAddr);
    } else if (m_settings.m_bContinuous || m_state.m_bContinuousActive) {
        // The run's start line was written by the Ping command; later cycles
        // write none.
        startWorker(WorkerKind::ContinuousPing);
    }
    m_frame.ReturnFocusToHostBox();
}

void ProbeController::startWorker(WorkerKind kind)
{
    ++m_liveWorkers;
    try {
        std::thread worker([this, kind] {
            switch (kind) {
            case WorkerKind::Ping: PingWorker(*this); break;
            case WorkerKind::ContinuousPing: ContinuousPingWorker(*this); break;
            case WorkerKind::Trace: TraceWorker(*this); break;
            }
            --m_liveWorkers;
        });
        m_pWorkerThread = worker.get_id();
        worker.detach();
    } catch (const std::system_error &) {
        // EAGAIN: the system refused another thread.
        --m_liveWorkers;
        m_frame.showPlainMessage(loadString(kind == WorkerKind::Trace ? StringId::MsgTraceThreadFailed
                                                                      : StringId::MsgPingThreadFailed),
                                 PlainBoxIcon::Warning);
        endOperation();
        setStatus(loadString(StringId::StatusReady));
    }
}

void ProbeController::endOperation()
{
    // Ending a continuous run also ends its wait for the next cycle.
    stopContinuousTimers();
    m_state.m_bContinuousActive = false;
    m_state.m_bLookingUp = false;
    m_state.m_bTracing = false;
    m_state.m_bPinging = false;
}

void ProbeController::stopContinuousTimers()
{
    m_cycleTimer.stop();
    m_countdownTimer.stop();
}

void ProbeController::stopCountdownTimerNow()
{
    m_countdownTimer.stop();
}

void ProbeController::onCycleTimer()
{
    // The cycle's worker stops the countdown too, but only through a queued
    // call; a tick landing before that would count past 1.
    stopCountdownTimerNow();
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
        StartOperation();
        m_countdownTimer.stop();
        return;
    }
    const int left = --m_state.m_nCountdown;
    const int id = left > 1 ? StringId::StatusContinuousCountdown : StringId::StatusContinuousCountdownOne;
    setStatus(formatString(loadString(id), {quint32(left)}));
    m_frame.RefreshBars();
}

void ProbeController::interruptEcho()
{
    const int handle = m_state.m_hICMPHandle;
    if (handle != platform::EchoService::InvalidHandle)
        m_echo.interrupt(handle);
}

void ProbeController::closeRunningOperations()
{
    const bool alreadyClosing = m_state.m_bClosing.exchange(true);
    if (!alreadyClosing) {
        if (m_state.m_bPinging || m_state.m_bContinuousActive) {
            setStatus(loadString(StringId::StatusExitingPing));
            m_frame.RefreshBars();
            AppendResult(loadString(StringId::RtfExitingPing), QString(), 1);
        }
        if (m_state.m_bTracing) {
            setStatus(loadString(StringId::StatusExitingTrace));
            m_frame.RefreshBars();
            AppendResult(loadString(StringId::RtfExitingTrace), QString(), 1);
        }
    }
    // A pending resolution would hold the close up until its name server
    // answers or gives up; no worker runs while it is pending.
    withdrawPendingLookup();
    // Workers test the closing flag after every echo; wake the pending one.
    interruptEcho();
    // Workers block in their reports until this thread handles them, so keep
    // processing events. The live count also covers a worker's last steps
    // after it has cleared its flags.
    processEventsUntil([this] {
        return !m_state.m_bPinging && !m_state.m_bPingWorkerRunning && !m_state.m_bTracing
            && !m_state.m_bTraceWorkerRunning && !m_state.m_bContWorkerRunning && !workerAlive();
    });
}

void ProbeController::ShowEchoFailure(const EchoFailureMessage &message)
{
    const QString text = EchoStatusText(message.status, m_settings.m_bDontFragment);
    QString row;
    switch (EchoFailureRow(message.rowKind)) {
    case EchoFailureRow::Ping:
        row = formatString(loadString(StringId::PingFailureRow), {message.sequence, text});
        break;
    case EchoFailureRow::Trace:
        row = formatString(loadString(StringId::TraceFailureRow), {message.hop, text});
        break;
    default:
        row = formatString(loadString(StringId::TraceDnsFailureRow), {message.hop, text});
        break;
    }
    AppendResult(row, QString(), 9);
}

template <typename Handler>
void ProbeController::sendToFrame(Handler &&handler)
{
    Q_ASSERT(QThread::currentThread() != thread());
    QMetaObject::invokeMethod(this, std::forward<Handler>(handler), Qt::BlockingQueuedConnection);
}

void ProbeController::sendResultText(const QString &text, int style)
{
    const ResultTextMessage message{text, QString(), style};
    sendToFrame([this, &message] {
        AppendResult(QString(message.text), QString(message.argument), message.style);
    });
}

void ProbeController::sendStatusRefresh()
{
    sendToFrame([this] { m_frame.RefreshBars(); });
}

void ProbeController::sendEchoFailure(const EchoFailureMessage &message)
{
    sendToFrame([this, &message] { ShowEchoFailure(message); });
}

void ProbeController::sendRestartPing()
{
    // A restart that arrives while the window closes must not start a run.
    sendToFrame([this] {
        if (!m_state.m_bClosing)
            OnPing();
    });
}

void ProbeController::showWorkerWarning(const QString &text)
{
    sendToFrame([this, &text] { m_frame.showPlainMessage(text, PlainBoxIcon::Warning); });
}

void ProbeController::requestBeep()
{
    QMetaObject::invokeMethod(this, [this] { m_frame.beep(); }, Qt::QueuedConnection);
}

void ProbeController::sendContinuousDone()
{
    sendToFrame([this] { ContinuousSummary(); });
}

void ProbeController::stopCountdownTimer()
{
    QMetaObject::invokeMethod(this, [this] { stopCountdownTimerNow(); }, Qt::QueuedConnection);
}

void ProbeController::scheduleNextCycle()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int interval = m_settings.m_nContInterval;
            m_state.m_nCountdown = interval;
            m_cycleTimer.start(interval * 1000);
            setStatus(formatString(loadString(StringId::StatusContinuousWait), {quint32(interval)}));
            m_frame.RefreshBars();
            m_countdownTimer.start(1000);
        },
        Qt::QueuedConnection);
}
