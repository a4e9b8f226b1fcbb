#include "engine/TraceWorker.h"

#include "engine/ContactProbe.h"
#include "engine/EchoSample.h"
#include "engine/HopWindow.h"
#include "engine/HostText.h"
#include "engine/AddressTableRows.h"
#include "engine/RunContext.h"
#include "output/RtfEscape.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"

#include <algorithm>

using platform::EchoOutcome;
using platform::EchoResult;

namespace {

// Every trace echo carries "Vel" and two zero bytes, whatever the ping data.
const QByteArray TraceRequest("Vel\0\0", 5);
// First contact: two echoes with the system's default TTL, 1.5 s each.
constexpr int ContactAttempts = ContactProbe::Attempts;
constexpr std::chrono::milliseconds ContactTimeout = ContactProbe::Timeout;

class Trace {
public:
    explicit Trace(RunContext &run) : m_run(run), m_settings(run.settings) {}

    int run();

private:
    bool stopping() const { return m_run.stop.stopping(); }
    quint32 hopLimit() const { return quint32(std::max(m_settings.m_nHops.load(), 0)); }
    std::chrono::milliseconds hopTimeout() const { return std::chrono::seconds(m_settings.m_nTimeout.load()); }
    platform::EchoRequest request(int ttl, std::chrono::milliseconds timeout) const;
    void showContacting();
    bool contactHost();
    void reportNotContacted();
    void writeHeader();
    void showTracingHop(quint32 hop);
    bool traceOneByOne();
    void traceHops();
    bool traceInParallel();
    void sendHops(HopWindow &window);
    bool writeVerdicts(HopWindow &window);
    bool reportHop(quint32 hop, const EchoResult &result);
    // Returns the hop's name when one was found.
    QString writeHopRow(quint32 hop, const EchoResult &answer);
    QString rowTemplate(int stringId) const
    {
        return AddressTableRows::rowTemplate(stringId, m_run.destination.isV6());
    }

    RunContext &m_run;
    const ProbeSettings &m_settings;
    int m_handle = -1;
    bool m_reached = false;
    quint32 m_shownHop = 0;
};

platform::EchoRequest Trace::request(int ttl, std::chrono::milliseconds timeout) const
{
    platform::EchoRequest request;
    request.destination = m_run.destination;
    request.data = TraceRequest;
    request.ttl = ttl;
    request.timeout = timeout;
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

    bool contacted = false;
    for (int attempt = 0; attempt < ContactAttempts && !stopping(); ++attempt) {
        const auto contact = request(-1, ContactTimeout);
        if (m_run.echo.echo(m_handle, contact).isReplyFrom(m_run.destination)) {
            contacted = true;
            // No refresh: the status pane shows it at its next update.
            m_run.reports.status(loadString(StringId::StatusHostContacted), false);
            break;
        }
    }
    if (stopping())
        return false;
    if (!contacted)
        reportNotContacted();
    return true;
}

void Trace::reportNotContacted()
{
    // A destination that ignores echo requests can still be traced hop by
    // hop, so the trace goes on.
    m_run.reports.resultText(formatString(loadString(StringId::RtfNotContacted), {escapeRtf(m_run.host)}),
                             TextStyle::Failure);
    m_run.reports.status(formatString(loadString(StringId::StatusNotContacted), {m_run.host}));
    m_run.reports.resultText(loadString(StringId::RtfEmptyLine), TextStyle::Plain);
}

void Trace::writeHeader()
{
    m_run.reports.resultText(
        rowTemplate(m_settings.m_bTraceDNS ? StringId::TraceDnsHeaderRow : StringId::TraceHeaderRow), TextStyle::TableHeader);
}

QString Trace::writeHopRow(quint32 hop, const EchoResult &answer)
{
    const QString address = answer.address.toString();
    QString row;
    QString hopName;
    if (!m_settings.m_bTraceDNS) {
        row = formatString(rowTemplate(StringId::TraceReplyRow), {hop, address, answer.roundTripMs()});
    } else {
        m_run.reports.status(formatString(loadString(StringId::StatusLookingUpHopName), {hop, address}));
        const auto name = m_run.reports.hopName(m_run, answer.address);
        // Abandoned by a cancel or the close: nothing more for this hop.
        if (!name)
            return QString();
        if (*name) {
            hopName = **name;
            row = formatString(rowTemplate(StringId::TraceDnsReplyRow),
                               {hop, address, answer.roundTripMs(), escapeRtf(hopName)});
        } else {
            row = formatString(rowTemplate(StringId::TraceNoDnsNameRow),
                               {hop, address, answer.roundTripMs(), loadString(StringId::NoDnsNameFound)});
        }
    }
    m_run.reports.resultText(row, TextStyle::Plain);
    return hopName;
}

void Trace::showTracingHop(quint32 hop)
{
    if (hop == m_shownHop)
        return;
    m_shownHop = hop;
    m_run.reports.status(formatString(loadString(StringId::StatusTracingHop), {hop}));
}

// Writes a hop's row (or, verbose, the red row of a hop without an answer).
// True when the trace ends with this hop: the destination answered, or a
// router said it cannot be reached (listing that router again for every
// further hop would misrepresent the path).
bool Trace::reportHop(quint32 hop, const EchoResult &result)
{
    const QString name = result.answered() ? writeHopRow(hop, result) : QString();
    if (result.outcome != EchoOutcome::Interrupted)
        m_run.reports.sample(echoSample(m_run, hop, result, result.answered(), name));
    if (result.answered()) {
        if (result.isReplyFrom(m_run.destination)) {
            m_run.reports.resultText(loadString(StringId::RtfHostReached), TextStyle::Heading);
            m_reached = true;
            return true;
        }
        return HopWindow::endsPath(result, m_run.destination);
    }
    if (m_settings.m_bVerbose && result.outcome != EchoOutcome::Interrupted && !stopping()) {
        EchoFailureMessage failure;
        failure.status = result.status;
        failure.sequence = 0;
        failure.hop = hop;
        failure.rowKind = quint32(m_settings.m_bTraceDNS ? EchoFailureRow::TraceWithDns
                                                         : EchoFailureRow::Trace);
        failure.wideAddressColumn = m_run.destination.isV6();
        m_run.reports.echoFailure(failure);
    }
    return false;
}

// One hop after the other, each waiting for its answer or its time-out.
void Trace::traceHops()
{
    quint32 hop = 0;
    // The hop limit and the time-out are re-read for every hop.
    while (hop < hopLimit()) {
        ++hop;
        showTracingHop(hop);
        if (stopping())
            break;

        if (reportHop(hop, m_run.echo.echo(m_handle, request(int(hop), hopTimeout()))))
            return;
        if (stopping())
            break;
    }
    if (stopping())
        m_run.reports.resultText(loadString(StringId::RtfTraceCanceled), TextStyle::Canceled);
}

// The first contact and the hops, one after the other. False when a stop
// came during the contact.
bool Trace::traceOneByOne()
{
    if (!contactHost())
        return false;
    writeHeader();
    traceHops();
    return true;
}

// Sends the probes of the hops the window has room for; the hop limit and
// the time-out are re-read before each send.
void Trace::sendHops(HopWindow &window)
{
    while (const auto hop = window.nextToSend(hopLimit())) {
        const auto sent = m_run.echo.sendProbe(m_handle, request(int(*hop), hopTimeout()));
        if (sent.ticket)
            window.sent(*hop, *sent.ticket, hopTimeout());
        else if (sent.failure.outcome == EchoOutcome::Interrupted)
            return; // a stop: the caller's check ends the trace
        else
            window.sendFailed(*hop, sent.failure);
    }
}

// Writes the rows of the hops whose verdicts are in, in hop order. True
// when the trace ends: the end of the path, or every hop up to the limit.
bool Trace::writeVerdicts(HopWindow &window)
{
    // A name look-up while writing keeps the socket waiting: answers queue
    // up meanwhile and are taken afterwards.
    while (const auto verdict = window.takeNext(hopLimit())) {
        showTracingHop(verdict->hop);
        if (reportHop(verdict->hop, verdict->result))
            return true;
        if (stopping())
            return false;
    }
    if (window.done(hopLimit()))
        return true;
    showTracingHop(window.nextToWrite());
    return false;
}

// The first contact and a window of hops in flight at once on the run's
// one handle (the rules are HopWindow's), the contact's echoes among them.
// The rows wait until the contact is decided, so that the texts come in the
// order of the trace one hop after the other. False when a stop came
// before the contact was decided.
bool Trace::traceInParallel()
{
    showContacting();
    ContactProbe contact(m_run.destination);
    HopWindow window(m_run.destination);
    bool tableOpen = false;
    while (!stopping()) {
        if (contact.needsSend())
            contact.sent(m_run.echo.sendProbe(m_handle, request(-1, ContactTimeout)));
        sendHops(window);
        if (stopping())
            break;
        if (!tableOpen && contact.decided()) {
            if (contact.contacted())
                m_run.reports.status(loadString(StringId::StatusHostContacted), false);
            else
                reportNotContacted();
            writeHeader();
            tableOpen = true;
        }
        if (tableOpen && (writeVerdicts(window) || stopping()))
            break;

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
            // none that came in while the rows were written (a slow name
            // look-up) is taken for silence.
            const auto now = HopWindow::Clock::now();
            contact.expire(now);
            window.expire(now);
            break;
        }
        case EchoOutcome::Interrupted: // a stop, seen by the loop's check
            break;
        }
    }
    if (!stopping())
        return true;
    if (!tableOpen)
        return false;
    m_run.reports.resultText(loadString(StringId::RtfTraceCanceled), TextStyle::Canceled);
    return true;
}

int Trace::run()
{
    RunEchoHandle handle(m_run);
    if (!handle.valid())
        return 1;
    m_handle = handle.get();

    if (!(m_settings.m_fastTrace ? traceInParallel() : traceOneByOne())) {
        // Stopped while contacting: no table, no beep, no "not reached".
        m_run.reports.resultText(loadString(StringId::RtfTraceCanceled), TextStyle::Canceled);
        return 0;
    }

    if (m_settings.m_bBeep == 1)
        m_run.reports.beep();
    if (!m_reached)
        m_run.reports.resultText(loadString(StringId::RtfHostNotReached), TextStyle::Heading);
    return 0;
}

} // namespace

int TraceWorker(RunContext &run)
{
    const int result = Trace(run).run();
    run.reports.finished(run);
    return result;
}
