#include "engine/TraceWorker.h"

#include "engine/EchoHandle.h"
#include "engine/HostText.h"
#include "engine/ProbeController.h"
#include "output/RtfEscape.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "platform/ReverseLookup.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <array>
#include <cstring>

using platform::EchoReply;
using platform::EchoService;

namespace {

// Every trace echo carries "Vel" and two zero bytes, whatever the ping data.
constexpr std::array<unsigned char, 5> TraceRequest{'V', 'e', 'l', 0, 0};
// First contact: two echoes with the system's default TTL, 1.5 s each.
constexpr int ContactAttempts = 2;
constexpr quint32 ContactTimeoutMs = 1500;

class Trace {
public:
    explicit Trace(ProbeController &frame)
        : m_frame(frame), m_state(frame.state()), m_settings(frame.settings())
    {
    }

    int run();

private:
    bool stopping() const { return m_state.m_bCancel || m_state.m_bClosing; }
    quint32 echo(const platform::IpOptionInformation *options, quint32 timeoutMs);
    const EchoReply &reply() const { return *reinterpret_cast<const EchoReply *>(m_reply.data()); }
    bool contactHost();
    void reportNotContacted();
    void traceHops();
    void writeHopRow(quint32 hop);
    void finish();
    int giveUpWithoutHandle();

    ProbeController &m_frame;
    OperationState &m_state;
    ProbeSettings &m_settings;
    QString m_host;
    bool m_reached = false;
    alignas(EchoReply) std::array<unsigned char, 64> m_reply{};
};

quint32 Trace::echo(const platform::IpOptionInformation *options, quint32 timeoutMs)
{
    m_reply.fill(0);
    return m_frame.echoService().sendEcho(m_state.m_hICMPHandle, m_state.m_dwDestAddr,
                                          TraceRequest.data(), quint16(TraceRequest.size()), options,
                                          m_reply.data(),
                                          EchoService::replyBufferSizeFor(quint16(TraceRequest.size())),
                                          timeoutMs);
}

int Trace::giveUpWithoutHandle()
{
    m_state.m_bTracing = false;
    m_state.m_bTraceWorkerRunning = false;
    m_frame.setStatus(loadString(StringId::StatusReady));
    m_frame.sendStatusRefresh();
    return 1;
}

// Returns false when a cancel or the close came during the contact.
bool Trace::contactHost()
{
    const QString status = m_state.m_bResolvedFromName
        ? formatString(loadString(StringId::StatusContactingResolved),
                       {m_host, HostText::dottedAddress(m_state.m_dwCurrentAddr)})
        : formatString(loadString(StringId::StatusContacting), {m_host});
    m_frame.setStatus(status);
    m_frame.sendStatusRefresh();

    bool contacted = false;
    for (int attempt = 0; attempt < ContactAttempts; ++attempt) {
        if (m_state.m_bCancel)
            return false;
        if (m_state.m_bClosing)
            break;
        if (echo(nullptr, ContactTimeoutMs) > 0 && reply().address == m_state.m_dwDestAddr) {
            contacted = true;
            // No refresh: the status pane shows it at its next update.
            m_frame.setStatus(loadString(StringId::StatusHostContacted));
            break;
        }
    }
    if (stopping())
        return false;

    EchoHandle::close(m_frame);
    if (!contacted)
        reportNotContacted();
    return true;
}

void Trace::reportNotContacted()
{
    // A destination that ignores echo requests can still be traced hop by
    // hop, so the trace goes on.
    m_frame.sendResultText(formatString(loadString(StringId::RtfNotContacted), {escapeRtf(m_host)}), 1);
    m_frame.setStatus(formatString(loadString(StringId::StatusNotContacted), {m_host}));
    m_frame.sendStatusRefresh();
    m_frame.sendResultText(loadString(StringId::RtfEmptyLine), 0);
}

void Trace::writeHopRow(quint32 hop)
{
    const EchoReply &answer = reply();
    m_state.m_dwCurrentAddr = answer.address;
    const QString address = HostText::dottedAddress(answer.address);
    QString row;
    if (!m_settings.m_bTraceDNS) {
        row = formatString(loadString(StringId::TraceReplyRow), {hop, address, answer.roundTripTime});
    } else {
        m_frame.setStatus(formatString(loadString(StringId::StatusLookingUpHopName), {hop, address}));
        m_frame.sendStatusRefresh();
        if (const auto name = platform::reverseLookupName(answer.address))
            row = formatString(loadString(StringId::TraceDnsReplyRow),
                               {hop, address, answer.roundTripTime, escapeRtf(*name)});
        else
            row = formatString(loadString(StringId::TraceNoDnsNameRow),
                               {hop, address, answer.roundTripTime, loadString(StringId::NoDnsNameFound)});
    }
    m_frame.sendResultText(row, 0);
}

void Trace::traceHops()
{
    platform::IpOptionInformation options;
    quint32 hop = 0;
    // The hop limit and the time-out are re-read for every hop.
    while (m_settings.m_nHops > 0 && hop < quint32(m_settings.m_nHops.load())) {
        ++hop;
        options.ttl = quint8(hop);
        options.tos = 0;
        options.flags = 0; // don't-fragment never applies to a trace
        m_reply.fill(0);
        m_frame.setStatus(formatString(loadString(StringId::StatusTracingHop), {hop}));
        m_frame.sendStatusRefresh();
        m_state.m_dwCurrentAddr = quint32(m_state.m_dwDestAddr);

        if (stopping() || m_state.m_hICMPHandle == EchoService::InvalidHandle)
            return;

        if (echo(&options, quint32(m_settings.m_nTimeout) * 1000u) == 0) {
            if (m_settings.m_bVerbose && !stopping()) {
                EchoFailureMessage failure;
                failure.status = reply().status;
                failure.sequence = 0;
                failure.hop = hop;
                failure.rowKind = quint32(m_settings.m_bTraceDNS ? EchoFailureRow::TraceWithDns
                                                                 : EchoFailureRow::Trace);
                m_frame.sendEchoFailure(failure);
            }
        } else {
            writeHopRow(hop);
            if (reply().address == m_state.m_dwDestAddr) {
                m_frame.sendResultText(loadString(StringId::RtfHostReached), 2);
                m_reached = true;
                return;
            }
        }
        if (stopping()) {
            m_frame.sendResultText(loadString(StringId::RtfTraceCanceled), 3);
            return;
        }
    }
}

void Trace::finish()
{
    EchoHandle::close(m_frame);
    m_state.m_bLookingUp = false;
    m_state.m_bTracing = false;
    m_state.m_bPinging = false;
    if (!m_state.m_bClosing) {
        m_frame.setStatus(loadString(StringId::StatusReady));
        m_frame.sendStatusRefresh();
    }
    m_state.m_bTraceWorkerRunning = false;
}

int Trace::run()
{
    if (stopping()) {
        m_state.m_bTracing = false;
        m_state.m_bTraceWorkerRunning = false;
        return 0;
    }
    m_state.m_bTraceWorkerRunning = true;
    m_host = m_frame.hostText();

    if (!EchoHandle::ensure(m_frame))
        return giveUpWithoutHandle();

    if (!contactHost()) {
        // Cancelled while contacting: no table, no beep, no "not reached".
        m_frame.sendResultText(loadString(StringId::RtfTraceCanceled), 3);
        finish();
        return 0;
    }
    if (!EchoHandle::ensure(m_frame))
        return giveUpWithoutHandle();

    m_frame.sendResultText(
        loadString(m_settings.m_bTraceDNS ? StringId::TraceDnsHeaderRow : StringId::TraceHeaderRow), 5);
    traceHops();

    if (m_settings.m_bBeep == 1)
        m_frame.requestBeep();
    if (!(m_reached && reply().address == m_state.m_dwDestAddr))
        m_frame.sendResultText(loadString(StringId::RtfHostNotReached), 2);
    finish();
    return 0;
}

} // namespace

int TraceWorker(ProbeController &frame)
{
    return Trace(frame).run();
}
