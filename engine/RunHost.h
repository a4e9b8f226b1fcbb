#pragma once

#include "engine/ReportQueue.h"
#include "engine/RunContext.h"
#include "stats/ProbeEvents.h"
#include "stats/ProbeSample.h"

#include <QList>
#include <QObject>

#include <list>
#include <memory>
#include <thread>

struct ProbeSettings;
namespace platform {
class EchoService;
}

// What a run host hands on to the operations' front end, on the UI thread,
// in the order the worker reported it.
class RunHostClient {
public:
    virtual ~RunHostClient() = default;
    // Replaces the status text; `refresh`: the panes show it (once per batch
    // when it did not change).
    virtual void runStatus(const QString &text, bool refresh) = 0;
    virtual void runWarning(const QString &text) = 0;
    virtual void runBeep() = 0;
    // A trace wants a hop's name (RunReports::requestHopName); not asked
    // once the run was stopped.
    virtual void hopNameWanted(RunContext &run, quint32 hop, const platform::IpAddress &address) = 0;
    // The worker's last report: the front end ends or continues the
    // operation. The samples of the run's events have been handed on.
    virtual void runFinished(RunContext &run) = 0;
    // After a batch of reports.
    virtual void reportsHandled() = 0;
};

// Runs the probe workers: one thread per run, at most one run at a time,
// and the queue that carries their reports to the UI thread (ReportQueue:
// in order, posted without waiting, at most MaxPostedReports on their way).
// A run's events are made ready for the event sink on the worker's thread
// and shown on the UI thread; their Graph pane samples go out in batches
// (probeSamples). Lives on the UI thread.
class RunHost : public QObject, private RunReports {
    Q_OBJECT
public:
    // The front end ends every run (and waits for workersEnded) before the
    // host goes.
    RunHost(RunHostClient &client, ProbeEventSink &view, platform::EchoService &echo, QObject *parent = nullptr);

    // A run of this kind for the live options; its snapshot is the caller's
    // to fill before start().
    std::shared_ptr<RunContext> newRun(RunContext::Kind kind, const ProbeSettings &settings);
    // Starts the run's worker; false when the system refused another thread.
    // A stable flow's handle kept from the run's operation goes to the run.
    bool start(std::shared_ptr<RunContext> run);
    // The run whose worker has not made its last report yet, or null.
    RunContext *currentRun() const { return m_run.get(); }
    // The current run's end has been shown; its last report (finished) may
    // still be on its way.
    bool runEndShown() const { return m_runEndShown; }

    // Stops the current run (a cancel or the close) and marks the reports
    // made so far; deliverReportsBeforeStop() hands those to the UI thread,
    // so that a line written after it comes after them.
    void stop(bool closing);
    void deliverReportsBeforeStop();

    // An event of the UI thread's own has been shown: its sample joins the
    // next batch.
    void noteSample(const ProbeEvent &event);

    // True while any worker thread is still alive (also in its last steps).
    bool workerAlive() const { return !m_workers.empty(); }

    // A continuous ping's or repeated trace's stable flow lives as long as
    // the operation: at a run's last report, when another round or cycle
    // follows, the front end keeps the run's stable flow handle here, and
    // start() lends it to the next run of the same operation (runId); the
    // front end releases it (closes the handle) when the operation ends.
    void keepStableFlow(RunContext &run);
    void releaseStableFlow();

signals:
    // The last worker thread has ended.
    void workersEnded();
    // The samples of the events shown, in order, one batch per batch of
    // reports.
    void probeSamples(const QList<ProbeSample> &samples);

private:
    void onWorkerExited(std::thread::id id);
    void deliverSamples();
    // A report the worker waits for, and one it only posts.
    template <typename Handler>
    void sendToFrame(Handler &&handler);
    template <typename Handler>
    void postToFrame(Handler &&handler);

    // RunReports: called on the worker's thread.
    void event(ProbeEvent event) override;
    void status(const QString &text, bool refresh) override;
    void warning(const QString &text) override;
    void beep() override;
    void requestHopName(RunContext &run, quint32 hop, const platform::IpAddress &address) override;
    void finished(RunContext &run) override;

    RunHostClient &m_client;
    ProbeEventSink &m_view;
    platform::EchoService &m_echo;

    std::list<std::thread> m_workers;  // started and not joined yet
    std::shared_ptr<RunContext> m_run; // the worker's run until its last report
    QList<ProbeSample> m_pendingSamples; // shown, not handed on yet
    StableFlowHandle m_keptFlow;         // between two runs of operation m_keptFlowRun
    quint64 m_keptFlowRun = 0;
    bool m_runEndShown = false; // UI thread

    static constexpr int MaxPostedReports = 512;
    ReportQueue m_posted;            // the worker's reports on their way
    quint64 m_reportsBeforeStop = 0; // m_posted's count when the run was last stopped
};
