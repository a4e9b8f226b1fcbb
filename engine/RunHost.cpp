#include "engine/RunHost.h"

#include "engine/ContinuousPingWorker.h"
#include "engine/PingWorker.h"
#include "engine/TraceWorker.h"
#include "stats/ProbeEventSample.h"

#include <QThread>

#include <algorithm>
#include <utility>

RunHost::RunHost(RunHostClient &client, ProbeEventSink &view, platform::EchoService &echo, QObject *parent)
    : QObject(parent), m_client(client), m_view(view), m_echo(echo),
      m_posted(this, MaxPostedReports,
               [this] {
                   m_view.endBurst();
                   deliverSamples();
                   m_client.reportsHandled();
               })
{
    // A batch of rows goes into the log in one write.
    m_posted.setBeforeBatch([this] { m_view.beginBurst(); });
}

std::shared_ptr<RunContext> RunHost::newRun(RunContext::Kind kind, const ProbeSettings &settings)
{
    return std::make_shared<RunContext>(kind, settings, m_echo, static_cast<RunReports &>(*this));
}

bool RunHost::start(std::shared_ptr<RunContext> run)
{
    // Handed over before the thread exists: the worker alone touches it
    // from here until its last report.
    m_runEndShown = false;
    if (m_keptFlowRun == run->runId)
        run->stableFlow = std::move(m_keptFlow);
    releaseStableFlow();
    try {
        m_workers.emplace_back([this, run] {
            switch (run->kind) {
            case RunKind::Ping: PingWorker(*run); break;
            case RunKind::ContinuousPing: ContinuousPingWorker(*run); break;
            case RunKind::Trace: TraceWorker(*run); break;
            }
            // The thread's last act: the host joins it and, with the last
            // one, tells the close that every worker has ended.
            QMetaObject::invokeMethod(
                this, [this, id = std::this_thread::get_id()] { onWorkerExited(id); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        // EAGAIN: the system refused another thread.
        return false;
    }
    m_run = std::move(run);
    return true;
}

void RunHost::onWorkerExited(std::thread::id id)
{
    const auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                 [id](const std::thread &worker) { return worker.get_id() == id; });
    if (it != m_workers.end()) {
        // The thread has nothing left to do but return.
        it->join();
        m_workers.erase(it);
    }
    if (m_workers.empty())
        emit workersEnded();
}

void RunHost::stop(bool closing)
{
    // What the worker posts from here on answers the stop: at most the
    // report of the echo it was in, then its end. Taken apart, a worker
    // that ran on between the mark and the stop (the UI thread held up
    // there) put every echo of that time after the stop's line.
    m_reportsBeforeStop = m_posted.stopAndMark([&] {
        if (!m_run)
            return;
        if (closing)
            m_run->stop.close();
        else
            m_run->stop.cancel();
    });
}

void RunHost::deliverReportsBeforeStop()
{
    m_posted.deliverUpTo(m_reportsBeforeStop);
}

void RunHost::keepStableFlow(RunContext &run)
{
    // Called during the run's last report, while its worker waits.
    m_keptFlow = std::move(run.stableFlow);
    m_keptFlowRun = run.runId;
}

void RunHost::releaseStableFlow()
{
    m_keptFlow.reset();
    m_keptFlowRun = 0;
}

void RunHost::noteSample(const ProbeEvent &event)
{
    const QList<ProbeSample> samples = probeSamplesOf(event);
    if (samples.isEmpty())
        return;
    // An event of the UI thread's own comes in no batch of the queue.
    if (m_pendingSamples.isEmpty())
        QMetaObject::invokeMethod(this, &RunHost::deliverSamples, Qt::QueuedConnection);
    m_pendingSamples.append(samples);
}

void RunHost::deliverSamples()
{
    if (!m_pendingSamples.isEmpty())
        emit probeSamples(std::exchange(m_pendingSamples, {}));
}

template <typename Handler>
void RunHost::sendToFrame(Handler &&handler)
{
    Q_ASSERT(QThread::currentThread() != thread());
    // The reports the worker posted before this one come first, also those
    // a batch left for its next wake-up.
    QMetaObject::invokeMethod(
        this,
        [this, &handler] {
            m_posted.deliverQueued();
            handler();
        },
        Qt::BlockingQueuedConnection);
}

template <typename Handler>
void RunHost::postToFrame(Handler &&handler)
{
    Q_ASSERT(QThread::currentThread() != thread());
    m_posted.post(std::forward<Handler>(handler));
}

void RunHost::event(ProbeEvent event)
{
    // Made ready here, on the worker's thread, rows and sample: the UI
    // thread only inserts them. A worker's samples join the batch.
    std::function<void()> shown = m_view.prepare(event);
    QList<ProbeSample> samples = probeSamplesOf(event);
    const bool ends = std::holds_alternative<RunEndEvent>(event);
    postToFrame([this, shown = std::move(shown), samples = std::move(samples), ends] {
        if (shown)
            shown();
        m_pendingSamples.append(samples);
        m_runEndShown = m_runEndShown || ends;
    });
}

void RunHost::status(const QString &text, bool refresh)
{
    postToFrame([this, text, refresh] { m_client.runStatus(text, refresh); });
}

void RunHost::warning(const QString &text)
{
    sendToFrame([this, &text] { m_client.runWarning(text); });
}

void RunHost::beep()
{
    QMetaObject::invokeMethod(this, [this] { m_client.runBeep(); }, Qt::QueuedConnection);
}

void RunHost::requestHopName(RunContext &run, quint32 hop, const platform::IpAddress &address)
{
    postToFrame([this, &run, hop, address] {
        // Posted before a stop, handled after it: the run asks no more.
        if (!run.stop.stopping())
            m_client.hopNameWanted(run, hop, address);
    });
}

void RunHost::finished(RunContext &run)
{
    sendToFrame([this, &run] {
        if (m_run.get() == &run)
            m_run.reset();
        m_client.runFinished(run);
    });
}
