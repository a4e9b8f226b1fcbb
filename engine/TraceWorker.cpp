#include "engine/TraceWorker.h"

#include "engine/ContactProbe.h"
#include "engine/HopRowQueue.h"
#include "engine/HopWindow.h"
#include "engine/PathMtuTrace.h"
#include "engine/RunContext.h"
#include "platform/EchoService.h"
#include "platform/InterfaceMtu.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"

#include <algorithm>
#include <map>

using platform::EchoOutcome;
using platform::EchoResult;

namespace {

// Every trace echo carries "Vel" and two zero bytes, whatever the ping data.
const QByteArray TraceRequest("Vel\0\0", 5);
// First contact: two echoes with the system's default TTL, 1.5 s each.
constexpr int ContactAttempts = ContactProbe::Attempts;
constexpr std::chrono::milliseconds ContactTimeout = ContactProbe::Timeout;
// Where the outgoing interface's MTU cannot be read: Ethernet's.
constexpr int DefaultInterfaceMtu = 1500;

class Trace {
public:
    explicit Trace(RunContext &run)
        : m_run(run), m_settings(run.settings), m_tag(run.tag()), m_flow(run.probeFlow()),
          m_rows(run, [this](const HopRowQueue::Row &row) { writeRow(row); })
    {
    }

    int run();

private:
    bool stopping() const { return m_run.stop.stopping(); }
    quint32 hopLimit() const { return quint32(std::max(m_settings.m_nHops.load(), 0)); }
    std::chrono::milliseconds hopTimeout() const { return std::chrono::seconds(m_settings.m_nTimeout.load()); }
    platform::EchoRequest request(int ttl, std::chrono::milliseconds timeout) const;
    void showContacting();
    // The contact is decided: the status says so, and the table starts.
    void reportContact(bool contacted);
    bool contactHost();
    bool contactKnown() const;
    void showStatus(const QString &status);
    void showProgress(quint32 probedHop);
    bool traceOneByOne();
    void traceHops();
    bool traceInParallel();
    platform::ProbeSent sendProbe(const platform::EchoRequest &request);
    void sendHops(HopWindow &window);
    void takeVerdicts(HopWindow &window);
    void addVerdict(quint32 hop, const EchoResult &result);
    void writeRow(const HopRowQueue::Row &row);
    bool findsPathMtu() const;
    EchoResult probeMtu(quint32 hop, int size);
    void findPathMtu();
    void reportEnd(RunEndEvent::Ending ending);

    RunContext &m_run;
    const ProbeSettings &m_settings;
    const RunTag m_tag;
    const platform::ProbeFlow m_flow;
    HopRowQueue m_rows;
    int m_handle = -1;
    bool m_reached = false;
    bool m_stopped = false; // a stop ended the trace once its table had started
    std::map<quint32, platform::IpAddress> m_answeredHops; // hop -> the address of its row
    QString m_shownStatus;
};

platform::EchoRequest Trace::request(int ttl, std::chrono::milliseconds timeout) const
{
    platform::EchoRequest request;
    request.destination = m_run.destination;
    request.data = TraceRequest;
    request.ttl = ttl;
    request.timeout = timeout;
    request.stableFlow = m_flow.stable;
    // Don't-fragment never applies to a trace.
    return request;
}

void Trace::showContacting()
{
    const QString status = m_run.resolvedFromName
        ? formatString(loadString(StringId::StatusContactingResolved),
                       {m_run.host, m_run.currentAddress.toString()})
        : formatString(loadString(StringId::StatusContacting), {m_run.host});
    m_run.reports.status(status);
}

// Returns false when a cancel or the close came during the contact.
bool Trace::contactHost()
{
    showContacting();
    if (contactKnown()) {
        reportContact(true);
        return true;
    }

    bool contacted = false;
    for (int attempt = 0; attempt < ContactAttempts && !stopping(); ++attempt) {
        const auto contact = request(-1, ContactTimeout);
        if (m_run.echo.echo(m_handle, contact).reached(m_run.destination, m_flow.protocol)) {
            contacted = true;
            break;
        }
    }
    if (stopping())
        return false;
    reportContact(contacted);
    return true;
}

// A UDP destination's answer is an ICMP error, which Linux sends a peer at
// most once a second after a burst of six (icmp_ratelimit, icmp_ratemask):
// at rounds a second apart, a contact probe in every round would take the
// one answer the destination's hop needs, and its silence would read as
// loss at the destination. So a later round whose round before reached the
// destination makes no contact. ICMP echo replies, SYN-ACK and RST are not
// limited so.
bool Trace::contactKnown() const
{
    return m_flow.protocol == platform::ProbeProtocol::Udp && m_run.reachedBefore;
}

void Trace::reportContact(bool contacted)
{
    if (contacted) {
        // No refresh: the status pane shows it at its next update.
        m_run.reports.status(loadString(StringId::StatusHostContacted), false);
    } else {
        // A destination that ignores echo requests can still be traced hop
        // by hop, so the trace goes on.
        m_run.reports.status(formatString(loadString(StringId::StatusNotContacted), {m_run.host}));
    }
    m_run.reports.event(ContactEvent{m_tag, m_run.shownDetail(), contacted});
}

void Trace::showStatus(const QString &status)
{
    if (status == m_shownStatus)
        return;
    m_shownStatus = status;
    m_run.reports.status(status);
}

// The status says what the next row waits for: its hop's name, or the
// probe of the hop being probed (one after the other) or written next (in
// parallel).
void Trace::showProgress(quint32 probedHop)
{
    if (const HopRowQueue::Row *row = m_rows.waitingForName())
        showStatus(formatString(loadString(StringId::StatusLookingUpHopName),
                                {row->hop, row->result.address.toString()}));
    else
        showStatus(formatString(loadString(StringId::StatusTracingHop), {probedHop}));
}

// A hop's verdict is in: its row waits in the queue, for its name too.
void Trace::addVerdict(quint32 hop, const EchoResult &result)
{
    m_rows.add(hop, m_run.asReply(result, m_flow.protocol), m_settings.m_bTraceDNS && result.answered());
}

// A hop's row is complete: its event, in hop order.
void Trace::writeRow(const HopRowQueue::Row &row)
{
    auto hop = makeRunEvent<HopEvent>(m_tag, m_run.shownDetail());
    hop.hop = row.hop;
    hop.doneAtUs = probeClockNowUs();
    hop.result = row.result;
    hop.named = row.named;
    hop.name = row.name;
    hop.stopAsked = stopping();
    if (row.result.answered())
        m_answeredHops[row.hop] = row.result.address;
    if (row.result.isReplyFrom(m_run.destination))
        m_reached = true;
    m_run.reports.event(std::move(hop));
}

// A repeated trace looks for the path MTU in its first round only: the
// rounds after it would only repeat the same probes.
bool Trace::findsPathMtu() const
{
    return m_settings.m_findPathMtu && m_run.round <= 1 && !m_answeredHops.empty();
}

// One path MTU probe. A hop name that comes late wakes the echo as a stop
// would: the probe is then made again.
EchoResult Trace::probeMtu(quint32 hop, int size)
{
    platform::EchoRequest probe = request(int(hop), hopTimeout());
    probe.packetSize = size;
    EchoResult result = m_run.echo.echo(m_handle, probe);
    for (int retry = 0; retry < HopRowQueue::MaxLookups && result.outcome == EchoOutcome::Interrupted && !stopping();
         ++retry)
        result = m_run.echo.echo(m_handle, probe);
    return result;
}

// After the rows: the largest packet that reaches each hop, and where large
// packets vanish (PathMtuTrace). A stop ends it at once.
void Trace::findPathMtu()
{
    auto event = makeRunEvent<PathMtuEvent>(m_tag, m_run.shownDetail());
    const int interfaceMtu = platform::interfaceMtuTowards(m_run.destination).value_or(DefaultInterfaceMtu);
    PathMtuTrace::find(
        event, m_answeredHops, m_run.destination, interfaceMtu,
        [this](quint32 hop, int size) { return probeMtu(hop, size); },
        [this](quint32 hop) { showStatus(formatString(loadString(StringId::StatusFindingPathMtu), {hop})); });
    m_stopped = stopping();
    m_run.reports.event(std::move(event));
}

void Trace::reportEnd(RunEndEvent::Ending ending)
{
    auto end = makeRunEvent<RunEndEvent>(m_tag, m_run.shownDetail());
    end.ending = ending;
    end.closeAsked = m_run.stop.closing();
    end.reached = m_reached;
    m_run.reached = m_reached;
    m_run.reports.event(std::move(end));
}

// One hop after the other, each waiting for its answer or its time-out.
// The rows follow as their names come: the names of earlier hops are
// looked up while later hops are probed.
void Trace::traceHops()
{
    quint32 hop = 0;
    // The hop limit and the time-out are re-read for every hop.
    while (hop < hopLimit()) {
        ++hop;
        showProgress(hop);
        if (stopping())
            break;

        const EchoResult result = m_run.echo.echo(m_handle, request(int(hop), hopTimeout()));
        if (result.outcome == EchoOutcome::Interrupted)
            break; // a stop: nothing more for this hop
        addVerdict(hop, result);
        m_rows.write();
        if (HopWindow::endsPath(result, m_run.destination) || stopping())
            break;
    }
    m_rows.finish([&] { showProgress(hop); });
    m_stopped = stopping();
}

// The first contact and the hops, one after the other. False when a stop
// came during the contact.
bool Trace::traceOneByOne()
{
    if (!contactHost())
        return false;
    traceHops();
    return true;
}

// Sends one probe. A hop's name that came in wakes the echo as a stop
// would (see RunStopToken): the send is then made again.
platform::ProbeSent Trace::sendProbe(const platform::EchoRequest &request)
{
    platform::ProbeSent sent = m_run.echo.sendProbe(m_handle, request);
    // The names that came since the last call wake one call; the bound only
    // keeps a stream of names from holding the send up.
    for (int retry = 0; retry < HopRowQueue::MaxLookups && !sent.ticket
                        && sent.failure.outcome == EchoOutcome::Interrupted && !stopping();
         ++retry)
        sent = m_run.echo.sendProbe(m_handle, request);
    return sent;
}

// Sends the probes of the hops the window has room for; the hop limit and
// the time-out are re-read before each send.
void Trace::sendHops(HopWindow &window)
{
    while (const auto hop = window.nextToSend(hopLimit())) {
        const auto sent = sendProbe(request(int(*hop), hopTimeout()));
        if (sent.ticket)
            window.sent(*hop, *sent.ticket, hopTimeout());
        else if (sent.failure.outcome == EchoOutcome::Interrupted)
            return; // a stop: the caller's check ends the trace
        else
            window.sendFailed(*hop, sent.failure);
    }
}

// Moves the verdicts that are in, in hop order, to the rows, whose
// look-ups start at once.
void Trace::takeVerdicts(HopWindow &window)
{
    while (const auto verdict = window.takeNext(hopLimit()))
        addVerdict(verdict->hop, verdict->result);
    m_rows.lookUp();
}

// The first contact and a window of hops in flight at once on the run's
// one handle (the rules are HopWindow's), the contact's echoes among them.
// The rows wait until the contact is decided, so that the texts come in the
// order of the trace one hop after the other. Names that come in wake the
// wait for answers, so a row is written once it is complete. False when a
// stop came before the contact was decided.
bool Trace::traceInParallel()
{
    showContacting();
    ContactProbe contact(m_run.destination, m_flow.protocol);
    if (contactKnown())
        contact.knownContacted();
    HopWindow window(m_run.destination);
    m_run.stop.setHopNamesWakeEcho(true);
    bool tableOpen = false;
    while (!stopping()) {
        if (contact.needsSend()) {
            // Cut short by a stop (or a stream of names), it is no attempt.
            const auto sent = sendProbe(request(-1, ContactTimeout));
            if (sent.ticket || sent.failure.outcome != EchoOutcome::Interrupted)
                contact.sent(sent);
        }
        sendHops(window);
        if (stopping())
            break;
        takeVerdicts(window);
        if (!tableOpen && contact.decided()) {
            reportContact(contact.contacted());
            tableOpen = true;
        }
        if (tableOpen) {
            m_rows.write();
            // Every hop up to the limit or the end of the path is in: the
            // rest is the names'.
            if (window.done(hopLimit()))
                break;
            showProgress(window.nextToWrite());
        }

        std::vector<platform::ProbeTicket> waiting = window.waiting();
        auto until = window.nextDeadline();
        if (const auto ticket = contact.ticket()) {
            waiting.push_back(*ticket);
            until = std::min(until, contact.deadline());
        }
        if (waiting.empty())
            continue;
        const auto answer = m_run.echo.waitProbes(m_handle, waiting, until);
        switch (answer.result.outcome) {
        case EchoOutcome::Answered:
        case EchoOutcome::SendFailed:
            if (!contact.answered(answer))
                window.answered(answer);
            break;
        case EchoOutcome::WaitFailed:
            contact.failed();
            window.failAll(answer.result);
            break;
        case EchoOutcome::TimedOut: {
            // Only now: the wait takes every answer already queued first, so
            // none that came in meanwhile is taken for silence.
            const auto now = HopWindow::Clock::now();
            contact.expire(now);
            window.expire(now);
            break;
        }
        case EchoOutcome::Interrupted: // a stop, seen by the loop's check, or a name
            break;
        }
    }
    if (!tableOpen)
        return !stopping();
    m_rows.finish([&] { showProgress(window.nextToWrite()); });
    m_stopped = stopping();
    return true;
}

int Trace::run()
{
    RunEchoHandle handle(m_run);
    if (!handle.valid())
        return 1;
    m_handle = handle.get();
    m_run.reports.event(makeRunEvent<RunStartEvent>(m_tag, m_run.shownDetail()));

    // A channel that holds one probe at a time (a stable TCP flow: one
    // connection per address and port pair) traces hop after hop.
    const bool inParallel = m_settings.m_fastTrace && !m_run.echo.oneProbeAtATime(m_handle);
    if (!(inParallel ? traceInParallel() : traceOneByOne())) {
        // Stopped while contacting: no table, no beep.
        reportEnd(RunEndEvent::Ending::StoppedContacting);
        return 0;
    }

    if (!m_stopped && findsPathMtu())
        findPathMtu();
    if (m_settings.m_bBeep == 1)
        m_run.reports.beep();
    reportEnd(m_stopped ? RunEndEvent::Ending::Stopped : RunEndEvent::Ending::Completed);
    return 0;
}

} // namespace

int TraceWorker(RunContext &run)
{
    const int result = Trace(run).run();
    run.reports.finished(run);
    return result;
}
