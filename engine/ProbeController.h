#pragma once

#include "engine/CWinsock.h"
#include "engine/OperationPhases.h"
#include "engine/OperationState.h"
#include "engine/RunContext.h"
#include "engine/RunHost.h"
#include "engine/RunWatch.h"
#include "platform/HostEntry.h"
#include "platform/HostResolver.h"
#include "settings/ProbeSettings.h"
#include "stats/HopTable.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class FrameInterface;
namespace platform {
class EchoService;
}

// Owns every probe operation: the settings record, the operation state and
// the Ping command's start, cancel and close paths. Lives on the UI thread
// and is owned by the main frame.
//
// Threads: commands, message handlers and all output run on the UI thread.
// The run host runs at most one worker thread at a time. A worker gets a
// RunContext (live options, a snapshot of host and address, a stop token)
// and reports only through it: events and statuses come to the UI thread
// in order, a warning and the last report after the UI thread has handled
// them; a hop's name is asked for in order with the events and delivered
// to the run's stop token.
//
// Output: the controller formats nothing. The workers' events and its own
// (start lines, cancels, look-ups, summaries) go to the event sink it is
// given, a worker's made ready on the worker's thread; the Graph pane's
// samples and the repeated trace's per-hop table are read from the same
// events. The operations' phases (and the
// flags published from them) change only in OperationPhases, on the UI
// thread: the controller feeds it its events and does what the phase after
// asks. The UI thread never waits for a worker without processing events.
class ProbeController : public QObject, private RunHostClient {
    Q_OBJECT
public:
    ProbeController(FrameInterface &frame, ProbeEventSink &view, platform::EchoService &echo,
                    QObject *parent = nullptr);
    ~ProbeController() override;

    ProbeSettings &settings() { return m_settings; }
    OperationState &state() { return m_state; }

    // The operation state's strings, which workers read: each access takes
    // the controller's string lock.
    QString statusText() const;
    void setStatus(const QString &status);
    QString hostText() const;
    void setHostText(const QString &host);

    // Commands (UI thread).
    void OnPing();
    void OnTrace();
    void StartOperation();
    // Closing lines and statistics of a continuous run.
    void ContinuousSummary();
    void OnLookup();

    // Name resolution (UI thread). OnHostResolved handles the resolver's
    // answer (handle, 0 or a socket error code, host entry): it finishes the
    // command that asked, or the start-up lookup of the local host.
    // CancelLookup withdraws a command's pending request and ends the
    // operation; the caller refreshes the bars.
    void OnHostResolved(quintptr handle, int error, const platform::HostEntry &entry);
    void CancelLookup();
    platform::HostResolver &hostResolver() { return m_resolver; }

    // The socket layer (UI thread): StartNetworking once at frame creation,
    // after the start banner (writes the start-up line and asks for the local
    // host's addresses); ShowWinsockInformation for "About Your Winsock"
    // (CommandId::AboutWinsock); cleanupWinsock at close, after the running operations
    // have ended and the last host was saved.
    void StartNetworking();
    void ShowWinsockInformation();
    void cleanupWinsock();
    const CWinsock *winsock() const { return m_winsock.get(); }

    // The close request's part about running operations: flags the workers,
    // writes the shutdown line and waits, processing events, until no worker
    // runs. Returns when it is safe to save and tear down.
    void closeRunningOperations();


    // The system's major version for the version-dependent paths of the
    // cancel commands: this platform's echo waits can be interrupted, so it
    // always behaves like a current system.
    static constexpr unsigned m_nOsMajorVersion = 6;

    // True while any worker thread is still alive (also in its last steps).
    bool workerAlive() const { return m_host.workerAlive(); }

signals:
    // Probe outcomes for the Graph pane, read from the events in the order
    // they were made, one batch per batch of events.
    void probeSamples(const QList<ProbeSample> &samples);
    // A repeated trace's route changed at `hop` in `round` (a route change
    // line was shown): the Graph pane marks its timeline.
    void routeChanged(quint64 runId, quint32 hop, quint32 round);

private:
    using WorkerKind = RunContext::Kind;

    void startWorker(WorkerKind kind);
    void endOperation();
    // A ping or trace has ended: "Ready" unless closing.
    void endPingOrTrace(bool closing);
    void stopContinuousTimers();
    void onCycleTimer();
    void onCountdownTimer();
    void scheduleNextCycle();
    // A repeated trace: the start line and worker of a round (the start line
    // only for the first), the wait before the next round, the end with its
    // summary table.
    void startTraceRound(const QString &host);
    bool laterTraceRound() const { return m_phases.laterTraceRound(); }
    void scheduleNextTraceRound();
    // The repeated trace has ended (its phase is idle): its summary and
    // "Ready".
    void writeRepeatedTraceEnd();
    void writeTraceSummary();
    // Stops the running worker's run (cancel or close) and abandons its
    // pending hop look-ups.
    void stopRun(bool closing);
    void abandonHopLookups();
    void cancelLookupIfPending();
    void withdrawPendingLookup();
    void writeLookupStartLine(const QString &host);
    void requestLookupByName(const QString &host);
    void requestLookupByAddress(const platform::IpAddress &address);
    void onLocalHostResolved(int error, const platform::HostEntry &entry);
    void onCommandHostResolved(int error, const platform::HostEntry &entry);
    void deliverReportsBeforeStop() { m_host.deliverReportsBeforeStop(); }
    // An event of the UI thread's own, shown at once; returns its first line.
    QString show(const ProbeEvent &event);
    QString notice(Notice notice, const QString &text = QString(), int error = 0);
    // The samples of the shown events: the repeated trace's per-hop table.
    void takeSamples(const QList<ProbeSample> &samples);
    // A new run's watch for route changes and alerts (RunWatch).
    void startWatch(RunKind kind);
    std::optional<AlertWindow::Limits> alertLimits() const;
    // Shows what the watch found; an alert's start also as a balloon tip
    // where they are enabled.
    void showWatched(const QList<ProbeEvent> &events);
    // Tells the Graph pane what the current run probes (a Target sample):
    // once when the run starts, again when its address is known or its
    // look-up failed.
    void announceTarget(const QString &host, const QString &address, bool lookupFailed = false);

    // RunHostClient: the worker's reports, on the UI thread.
    void runStatus(const QString &text, bool refresh) override;
    void runWarning(const QString &text) override;
    void runBeep() override;
    void hopNameWanted(RunContext &run, quint32 hop, const platform::IpAddress &address) override;
    void runFinished(RunContext &run) override;
    // After a batch of reports: the bars once, if a status asked.
    void reportsHandled() override;

    FrameInterface &m_frame;
    ProbeEventSink &m_view;
    platform::EchoService &m_echo;

    ProbeSettings m_settings;
    OperationState m_state;
    OperationPhases m_phases{m_state};
    mutable QMutex m_stringLock;

    // Timer 4 starts the next continuous cycle; timer 5 counts down to it.
    QTimer m_cycleTimer;
    QTimer m_countdownTimer;

    RunHost m_host;
    // The run's pending hop look-ups: the hop each one names.
    std::map<platform::HostResolver::Handle, quint32> m_hopLookups;

    // Numbers the operations, so the Graph pane tells one run from the next.
    quint64 m_runSerial = 0;
    // Whether the last round of the repeated trace reached its destination
    // (RunContext::reachedBefore of the next one).
    bool m_lastRoundReached = false;
    // The run and address the last Target sample named.
    quint64 m_announcedRun = 0;
    QString m_announcedAddress;
    // The repeated trace's per-hop statistics for the summary (its round is
    // m_phases'). Later rounds write nothing into the Results pane; the
    // Graph pane shows them.
    HopTable m_traceStatistics;
    // The running continuous ping's or repeated trace's route changes and
    // alert.
    RunWatch m_watch;
    bool m_barsStale = false;              // a repeated status asked for a refresh of the bars

    platform::HostResolver m_resolver;
    platform::HostResolver::Handle m_localLookup = 0; // the start-up lookup of the local host
    platform::HostEntry m_hostEntryBuf;                // the answer of a command's request
    const platform::HostEntry *m_pHostEntry = nullptr; // into m_hostEntryBuf after an answer
    std::unique_ptr<CWinsock> m_winsock;               // from StartNetworking to cleanupWinsock
};
