#pragma once

#include "platform/EchoTypes.h"
#include "platform/HostEntry.h"
#include "platform/IpAddress.h"
#include "platform/NetworkInfo.h"
#include "stats/AlertWindow.h"
#include "stats/HopTable.h"
#include "stats/HopVerdict.h"
#include "stats/PingCounts.h"
#include "stats/RouteChangeDetector.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <variant>

// What the probe engine reports: typed events, plain values made on the
// thread that saw them happen (a worker's, or the UI thread for the
// operations' own steps) and handed on in the order they happened. The
// engine formats nothing: the Results pane and the log (through the
// formatter beside the result writer), the Graph pane, the statistics and
// the summaries all read these same events.
//
// Times are the steady clock's, in microseconds since its epoch.

enum class RunKind : quint8 { Ping, ContinuousPing, Trace };

// The run an event of a worker belongs to.
struct RunTag {
    quint64 runId = 0;  // one per operation: a continuous ping's cycles and a
                        // repeated trace's rounds share it
    RunKind kind = RunKind::Ping;
    quint32 round = 0;  // a trace's round, from 1; 0 for a ping
    platform::IpAddress destination;
    QString host;       // as typed (trimmed)
};

// The options that decide which rows a run's events show, as they were when
// the event was made: a change in the options takes effect from the next
// probe.
struct ShownDetail {
    bool verbose = false;       // a row for every probe
    bool returnedData = false;  // a ping reply's data under its row
    bool statistics = false;    // a ping's loss and round-trip lines
    bool names = false;         // a trace's name column
    bool dontFragment = false;  // a ping's requests carry don't-fragment
};

// A ping's or a continuous cycle's worker has its echo handle.
struct RunStartEvent {
    RunTag run;
    ShownDetail detail;
    bool noEchoYet = true; // no echo of the run was sent yet (a continuous run's
                           // later cycles go on with its table)
};

// One echo of a ping: the request `sequence` sent at `sentAt` and what came of
// it. An echo that a stop cut short (Interrupted) is no event.
struct EchoEvent {
    RunTag run;
    ShownDetail detail;
    quint64 sequence = 0;  // counts on across a continuous run's cycles
    qint64 sentAtUs = 0;
    qint64 doneAtUs = 0;       // when its outcome was known
    platform::EchoResult result;
    bool stopAsked = false;    // a cancel or the close had been asked when it ended
    bool closeAsked = false;   // the close had been asked
};

// A trace's first contact with its destination is decided.
struct ContactEvent {
    RunTag run;
    ShownDetail detail;
    bool contacted = false;
};

// One hop of a trace round, in hop order, once its row is complete (with its
// name when names are shown).
struct HopEvent {
    RunTag run;
    ShownDetail detail;
    quint32 hop = 0;
    qint64 doneAtUs = 0;        // when its row was complete
    platform::EchoResult result;
    bool named = false;          // the row shows a name: names on, an answer
    std::optional<QString> name; // named: the hop's name, none when none was found
    bool stopAsked = false;
};

// A trace that looked for the path MTU (FindPathMtu), after its hop rows:
// the largest packet (IP header included) that reached each hop with
// don't-fragment, and where large packets vanished without a router saying
// they were too big.
struct PathMtuEvent {
    RunTag run;
    ShownDetail detail;
    struct Hop {
        quint32 hop = 0;
        platform::IpAddress address; // the hop's answering address
        int mtu = 0;
    };
    // Where the search began: the MTU of this host's interface towards the
    // destination (hop 0).
    int interfaceMtu = 0;
    QList<Hop> hops; // the hops whose MTU is settled, in hop order
    // Packets over largestPassing reach lastHop (0: this host) but vanish
    // before firstHop.
    struct BlackHole {
        quint32 lastHop = 0;
        platform::IpAddress lastAddress;
        quint32 firstHop = 0;
        platform::IpAddress firstAddress;
        int largestPassing = 0;
    };
    std::optional<BlackHole> blackHole;
    bool stopped = false; // a stop cut the search short: what it settled so far
};

// A run's event of this type, for its tag and shown detail; the rest as the
// type's defaults.
template <typename RunEvent>
RunEvent makeRunEvent(RunTag run, ShownDetail detail)
{
    RunEvent event;
    event.run = std::move(run);
    event.detail = detail;
    return event;
}

// A worker's run has ended: how, and its counts.
struct RunEndEvent {
    enum class Ending : quint8 {
        Completed,
        Stopped,           // a cancel or the close ended it early
        StoppedContacting, // a trace stopped before its contact was decided
        NoHandle,          // no echo handle: nothing was probed
    };
    RunTag run;
    ShownDetail detail;
    Ending ending = Ending::Completed;
    bool closeAsked = false;
    PingCounts counts;       // a ping's (a continuous cycle's: the run's totals)
    bool reached = false;    // a trace's destination answered
};

// The run's echo handle could not be made; `text` says why and how to fix it,
// one line per line.
struct EchoHandleFailedEvent {
    RunTag run;
    QString text;
};

// What a ping or trace probes: made when the command starts it (address empty
// while its name is looked up) and again when the look-up ended.
struct TargetEvent {
    quint64 runId = 0;
    RunKind kind = RunKind::Ping;
    QString host;
    QString address;
    bool lookupFailed = false;
    qint64 atUs = 0;
    qint64 clockMs = 0; // the system clock then, ms since 1970 (UTC)
};

// The operations' own lines: a start, a cancel, a look-up's trouble, the
// local host. `text` is the host or address a line names, `error` the socket
// error code it gives the text of.
enum class Notice : quint8 {
    StartPing,
    StartContinuousPing,
    StartTrace,
    StartLookup,
    LookingUpAddress,
    CancelingPing,
    CancelingTrace,
    ExitingPing,
    ExitingTrace,
    NoLookupInProgress,
    HostLookupCanceled,
    CancelLookupFailed,
    LookupRequestFailed,
    ReverseLookupRequestFailed,
    HostLookupFailed,
    LocalHostLookupFailed,
    LocalHostNameFailed,
    AdditionalLocalAddress,
    SocketLayerStartupFailed,
};
struct NoticeEvent {
    Notice notice;
    QString text;
    int error = 0;
    // The start lines of ping and trace: how the run's probes travel (named
    // in the line unless ICMP echo).
    platform::ProbeFlow flow = {};
};

// A Lookup command's answer.
struct LookupAnswerEvent {
    platform::HostEntry entry;
};

// The socket layer has started (`information`: "About Your Winsock" asked
// for its record).
struct SocketLayerEvent {
    platform::StartupRecord record;
    bool information = false;
};

// A continuous ping has ended: its totals.
struct PingSummaryEvent {
    PingCounts totals;
    bool statistics = false;
};

// A repeated trace has ended: its per-hop table and what it says of each
// hop (HopVerdict::judge, one for each of `hops`).
struct TraceSummaryEvent {
    quint32 rounds = 0;
    QList<HopTable::Hop> hops;
    QList<HopVerdict> verdicts;
};

// A repeated trace's route changed between two rounds (RouteChangeDetector);
// shown in every round, unlike the rounds' rows.
struct RouteChangeEvent {
    quint64 runId = 0;
    RouteChange change;
    qint64 clockMs = 0; // the system clock when the round ended, ms since 1970 (UTC)
};

// An alert over the last probes of a continuous ping or of a repeated
// trace's destination (AlertWindow) started or ended.
struct AlertEvent {
    quint64 runId = 0;
    RunKind kind = RunKind::ContinuousPing;
    AlertWindow::Transition transition;
    // A trace's: the first hop where the verdicts see loss begin, if any.
    std::optional<HopVerdict> blamed;
    qint64 clockMs = 0; // the system clock then, ms since 1970 (UTC)
};

using ProbeEvent = std::variant<RunStartEvent, EchoEvent, ContactEvent, HopEvent, RunEndEvent,
                                EchoHandleFailedEvent, TargetEvent, NoticeEvent, LookupAnswerEvent,
                                SocketLayerEvent, PingSummaryEvent, TraceSummaryEvent, RouteChangeEvent,
                                AlertEvent, PathMtuEvent>;

// Where the engine hands its events to be shown. The engine is given one;
// the window's is the formatter and result writer, a test's may record.
class ProbeEventSink {
public:
    virtual ~ProbeEventSink() = default;

    // On the thread that made the event, in order: what showing it takes,
    // made ready here (rows formatted and made into blocks), so that the UI
    // thread only runs the returned step. Empty when the event shows nothing.
    virtual std::function<void()> prepare(const ProbeEvent &event) = 0;
    // UI thread: shows the event at once. Returns the text of its first
    // line (the status repeats the socket layer's start-up lines).
    virtual QString show(const ProbeEvent &event) = 0;
    // UI thread: a burst of prepared events is shown between these two (the
    // log may write the burst at once). Pairs may nest.
    virtual void beginBurst() {}
    virtual void endBurst() {}
};

// The steady clock now, in the events' microseconds.
qint64 probeClockNowUs();
