#pragma once

#include "engine/StableFlowHandle.h"
#include "platform/EchoTypes.h"
#include "platform/IpAddress.h"
#include "platform/ProbeFlow.h"
#include "stats/ProbeEvents.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

struct ProbeSettings;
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

    // Hop names: the controller delivers the name of every hop the trace
    // asked for (RunReports::requestHopName), or none, as its look-up ends;
    // the worker takes what has come, by hop. waitHopNames() returns once
    // something has come that was not taken yet, or at a stop; after a stop
    // nothing more comes (the look-ups are abandoned). With
    // setHopNamesWakeEcho(true) (a worker that waits for answers and names
    // at once) each delivery also wakes the run's echo: its pending or next
    // call returns Interrupted although nothing stops.
    void setHopNamesWakeEcho(bool wake);
    void deliverHopName(quint32 hop, std::optional<QString> name);
    std::map<quint32, std::optional<QString>> takeHopNames();
    void waitHopNames();

private:
    void wakeLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_closing{false};
    platform::EchoService *m_echo = nullptr; // guarded by m_mutex
    int m_handle = -1;                       // guarded by m_mutex
    std::map<quint32, std::optional<QString>> m_hopNames; // guarded by m_mutex: come, not taken
    bool m_hopNamesWakeEcho = false;         // guarded by m_mutex
};

class RunContext;

// How the probes of a run of this kind travel, from the options Protocol,
// Port and StableFlows. UDP is a trace's protocol only: a ping with
// Protocol UDP sends ICMP echoes. Port is the TCP port; UDP probes go to
// traceroute's ports (33434, one further per probe for varying flows),
// where no service listens, so that the destination answers "port
// unreachable".
platform::ProbeFlow probeFlowFor(const ProbeSettings &settings, RunKind kind);

// The reports a worker makes to the controller. Events, statuses and
// hop-name requests are queued to the UI thread in order (the worker waits
// only while the queue is full); warning() and finished() wait until the UI
// thread has handled them; beep() never waits.
class RunReports {
public:
    virtual ~RunReports() = default;
    // What happened: a probe's outcome, a run's start or end.
    virtual void event(ProbeEvent event) = 0;
    // Replaces the status text and, with refresh, updates the panes at once.
    virtual void status(const QString &text, bool refresh = true) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void beep() = 0;
    // Starts the reverse look-up of a hop's address through the
    // withdrawable resolver and returns at once; the name (or none: not
    // found, or the request was refused) comes to run.stop's
    // deliverHopName(). Nothing comes once the run has been stopped.
    virtual void requestHopName(RunContext &run, quint32 hop, const platform::IpAddress &address) = 0;
    // The worker's last report: the controller ends or continues the
    // operation. After it the worker touches nothing of the controller's.
    virtual void finished(RunContext &run) = 0;
};

// What one worker run is given: the live options, a snapshot of what the
// command started it with, its stop token and its report channel. Shared by
// the controller and the worker for the life of the run.
class RunContext {
public:
    using Kind = RunKind;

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
    // A later round of a repeated trace whose round before reached the
    // destination (the controller's, from that round's `reached`).
    bool reachedBefore = false;
    // A continuous cycle counts into the run's totals (owned by the
    // controller, read by its summary only after this cycle has finished).
    PingCounts *totals = nullptr;

    // Set by the worker before its last report.
    bool handleFailed = false;
    bool reached = false; // a trace's destination answered

    // A stable flow's echo handle: the one an earlier round or cycle of the
    // operation probed on, lent by the run host before the worker starts;
    // else the one RunEchoHandle opened. The run host takes it back at the
    // run's last report for the next round; otherwise it closes with the
    // run.
    StableFlowHandle stableFlow;

    // What the run's events say about the run, and the options that decide
    // their rows as they are now.
    RunTag tag() const;
    ShownDetail shownDetail() const;
    // How this run's probes travel (probeFlowFor).
    platform::ProbeFlow probeFlow() const { return probeFlowFor(settings, kind); }
    // A result as the run reports it: an answer by which a probe of
    // `protocol` reached the destination (EchoResult::reached: a UDP
    // probe's port unreachable, a TCP probe's SYN-ACK or RST) is the
    // destination's reply, so the rows, "Host reached" and the counts are
    // those of an echo reply. Any other result is reported as it came.
    platform::EchoResult asReply(const platform::EchoResult &result, platform::ProbeProtocol protocol) const;
};

// The run's echo handle, attached to its stop token: for varying flows
// created for the run and closed when the run lets go of it; for a stable
// flow the run's StableFlowHandle, opened if the run has none for its
// flow yet, and left to the run.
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
    bool m_stable = false; // the handle is run.stableFlow's
};
