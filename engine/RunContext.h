#pragma once

#include "engine/WorkerMessages.h"
#include "output/TextStyle.h"
#include "stats/ProbeSample.h"
#include "platform/IpAddress.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

struct ProbeSettings;
struct PingCounts;
namespace platform {
class EchoService;
}

// How the controller stops a run: a cancel or the window's close. Either one
// wakes what the worker waits in (its echo, a hop's name) at once, whenever
// it comes: before the worker has its echo handle, during an echo, between
// two echoes. Thread-safe.
class RunStopToken {
public:
    void cancel();
    void close();
    bool cancelled() const { return m_cancelled.load(); }
    bool closing() const { return m_closing.load(); }
    bool stopping() const { return cancelled() || closing(); }

    // The run's echo handle, woken by cancel() and close(). Attaching it
    // after a stop wakes its first echo at once.
    void attachEcho(platform::EchoService &service, int handle);
    void detachEcho();

    // A hop's reverse look-up: the worker announces it, the controller
    // delivers the answer (a name, or none), and the worker waits for it.
    // The wait returns nothing when the run was stopped first: the look-up
    // is abandoned and its answer, should it still come, is dropped.
    void expectHopName();
    void deliverHopName(std::optional<QString> name);
    std::optional<std::optional<QString>> waitHopName();

private:
    void wakeLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_closing{false};
    platform::EchoService *m_echo = nullptr; // guarded by m_mutex
    int m_handle = -1;                       // guarded by m_mutex
    bool m_hopNameArrived = false;           // guarded by m_mutex
    std::optional<QString> m_hopName;        // guarded by m_mutex
};

class RunContext;

// The reports a worker makes to the controller. Each blocks the worker until
// the UI thread has handled it, except beep() and sample().
class RunReports {
public:
    virtual ~RunReports() = default;
    virtual void resultText(const QString &text, TextStyle style) = 0;
    // Replaces the status text and, with refresh, updates the panes at once.
    virtual void status(const QString &text, bool refresh = true) = 0;
    virtual void echoFailure(const EchoFailureMessage &message) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void beep() = 0;
    // One probe's outcome for the Graph pane. Never waits: the samples are
    // handed to the UI thread in batches.
    virtual void sample(const ProbeSample &sample) = 0;
    // Asks for the name of a hop's address through the withdrawable
    // resolver; nothing when the run was stopped before the answer.
    virtual std::optional<std::optional<QString>> hopName(RunContext &run,
                                                          const platform::IpAddress &address) = 0;
    // The worker's last report: the controller ends or continues the
    // operation. After it the worker touches nothing of the controller's.
    virtual void finished(RunContext &run) = 0;
};

// What one worker run is given: the live options, a snapshot of what the
// command started it with, its stop token and its report channel. Shared by
// the controller and the worker for the life of the run.
class RunContext {
public:
    enum class Kind { Ping, ContinuousPing, Trace };

    RunContext(Kind runKind, const ProbeSettings &liveSettings, platform::EchoService &echoService,
               RunReports &reportTo)
        : kind(runKind), settings(liveSettings), echo(echoService), reports(reportTo)
    {
    }

    const Kind kind;
    // Numbers and switches are read when used, so a change made in the
    // options during a run takes effect from the next request.
    const ProbeSettings &settings;
    platform::EchoService &echo;
    RunReports &reports;
    RunStopToken stop;

    // Snapshot taken on the UI thread before the worker starts.
    QString host;
    QString pingData;
    platform::IpAddress destination;
    platform::IpAddress currentAddress; // the first address the status shows
    bool resolvedFromName = false;
    // The operation this run belongs to (a continuous ping's cycles and a
    // repeated trace's rounds share it) and, for a trace, its round.
    quint64 runId = 0;
    quint32 round = 0;
    // A continuous cycle counts into the run's totals (owned by the
    // controller, read by its summary only after this cycle has finished).
    PingCounts *totals = nullptr;

    // Set by the worker before its last report.
    bool handleFailed = false;
};

// The run's echo handle: created for the run, attached to its stop token,
// closed when the run lets go of it.
class RunEchoHandle {
public:
    explicit RunEchoHandle(RunContext &run);
    ~RunEchoHandle();
    RunEchoHandle(const RunEchoHandle &) = delete;
    RunEchoHandle &operator=(const RunEchoHandle &) = delete;

    // False when no handle could be made: the warning box has been shown
    // and run.handleFailed is set.
    bool valid() const { return m_handle >= 0; }
    int get() const { return m_handle; }

private:
    RunContext &m_run;
    int m_handle = -1;
};
