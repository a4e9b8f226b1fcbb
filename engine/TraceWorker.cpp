#include "engine/TraceWorker.h"

#include "engine/AddressTableRows.h"
#include "engine/ProbeSettings.h"
#include "engine/RunContext.h"
#include "output/RtfEscape.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

using platform::EchoOutcome;
using platform::EchoResult;

namespace {

// Every trace echo carries "Vel" and two zero bytes, whatever the ping data.
const QByteArray TraceRequest("Vel\0\0", 5);
// First contact: two echoes with the system's default TTL, 1.5 s each.
constexpr int ContactAttempts = 2;
constexpr quint32 ContactTimeoutMs = 1500;

class Trace {
public:
    explicit Trace(RunContext &run) : m_run(run), m_settings(run.settings) {}

    int run();

private:
    bool stopping() const { return m_run.stop.stopping(); }
    EchoResult echo(int ttl, quint32 timeoutMs);
    bool contactHost();
    void reportNotContacted();
    void traceHops();
    void writeHopRow(quint32 hop, const EchoResult &answer);
    QString rowTemplate(int stringId) const
    {
        return AddressTableRows::rowTemplate(stringId, m_run.destination.isV6());
    }

    RunContext &m_run;
    const ProbeSettings &m_settings;
    int m_handle = -1;
    bool m_reached = false;
};

EchoResult Trace::echo(int ttl, quint32 timeoutMs)
{
    platform::EchoRequest request;
    request.destination = m_run.destination;
    request.data = TraceRequest;
    request.ttl = ttl;
    request.timeout = std::chrono::milliseconds(timeoutMs);
    // Don't-fragment never applies to a trace.
    return m_run.echo.echo(m_handle, request);
}

// Returns false when a cancel or the close came during the contact.
bool Trace::contactHost()
{
    const QString status = m_run.resolvedFromName
        ? formatString(loadString(StringId::StatusContactingResolved),
                       {m_run.host, m_run.currentAddress.toString()})
        : formatString(loadString(StringId::StatusContacting), {m_run.host});
    m_run.reports.status(status);

    bool contacted = false;
    for (int attempt = 0; attempt < ContactAttempts && !stopping(); ++attempt) {
        if (echo(-1, ContactTimeoutMs).isReplyFrom(m_run.destination)) {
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
                             1);
    m_run.reports.status(formatString(loadString(StringId::StatusNotContacted), {m_run.host}));
    m_run.reports.resultText(loadString(StringId::RtfEmptyLine), 0);
}

void Trace::writeHopRow(quint32 hop, const EchoResult &answer)
{
    const QString address = answer.address.toString();
    QString row;
    if (!m_settings.m_bTraceDNS) {
        row = formatString(rowTemplate(StringId::TraceReplyRow), {hop, address, answer.roundTripMs()});
    } else {
        m_run.reports.status(formatString(loadString(StringId::StatusLookingUpHopName), {hop, address}));
        const auto name = m_run.reports.hopName(m_run, answer.address);
        // Abandoned by a cancel or the close: nothing more for this hop.
        if (!name)
            return;
        if (*name)
            row = formatString(rowTemplate(StringId::TraceDnsReplyRow),
                               {hop, address, answer.roundTripMs(), escapeRtf(**name)});
        else
            row = formatString(rowTemplate(StringId::TraceNoDnsNameRow),
                               {hop, address, answer.roundTripMs(), loadString(StringId::NoDnsNameFound)});
    }
    m_run.reports.resultText(row, 0);
}

void Trace::traceHops()
{
    quint32 hop = 0;
    // The hop limit and the time-out are re-read for every hop.
    while (m_settings.m_nHops > 0 && hop < quint32(m_settings.m_nHops.load())) {
        ++hop;
        m_run.reports.status(formatString(loadString(StringId::StatusTracingHop), {hop}));
        if (stopping())
            break;

        const EchoResult answer = echo(int(hop), quint32(m_settings.m_nTimeout) * 1000u);
        if (answer.answered()) {
            writeHopRow(hop, answer);
            if (answer.isReplyFrom(m_run.destination)) {
                m_run.reports.resultText(loadString(StringId::RtfHostReached), 2);
                m_reached = true;
                return;
            }
        } else if (m_settings.m_bVerbose && answer.outcome != EchoOutcome::Interrupted && !stopping()) {
            EchoFailureMessage failure;
            failure.status = answer.status;
            failure.sequence = 0;
            failure.hop = hop;
            failure.rowKind = quint32(m_settings.m_bTraceDNS ? EchoFailureRow::TraceWithDns
                                                             : EchoFailureRow::Trace);
            failure.wideAddressColumn = m_run.destination.isV6();
            m_run.reports.echoFailure(failure);
        }
        if (stopping())
            break;
    }
    if (stopping())
        m_run.reports.resultText(loadString(StringId::RtfTraceCanceled), 3);
}

int Trace::run()
{
    RunEchoHandle handle(m_run);
    if (!handle.valid())
        return 1;
    m_handle = handle.get();

    if (!contactHost()) {
        // Stopped while contacting: no table, no beep, no "not reached".
        m_run.reports.resultText(loadString(StringId::RtfTraceCanceled), 3);
        return 0;
    }

    m_run.reports.resultText(
        rowTemplate(m_settings.m_bTraceDNS ? StringId::TraceDnsHeaderRow : StringId::TraceHeaderRow), 5);
    traceHops();

    if (m_settings.m_bBeep == 1)
        m_run.reports.beep();
    if (!m_reached)
        m_run.reports.resultText(loadString(StringId::RtfHostNotReached), 2);
    return 0;
}

} // namespace

int TraceWorker(RunContext &run)
{
    const int result = Trace(run).run();
    run.reports.finished(run);
    return result;
}
