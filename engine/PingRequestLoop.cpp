#include "engine/PingRequestLoop.h"

#include "engine/EchoRequestData.h"
#include "engine/HostText.h"
#include "engine/ProbeController.h"
#include "output/RtfEscape.h"
#include "platform/IpStatus.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstring>

using platform::EchoReply;
using platform::EchoService;

namespace {
// Every ping request leaves with this time-to-live.
constexpr quint8 PingTtl = 200;
} // namespace

PingRequestLoop::PingRequestLoop(ProbeController &frame, PingTally &tally, Rules rules)
    : m_frame(frame), m_tally(tally), m_rules(rules)
{
    m_options.ttl = PingTtl;
    m_options.tos = 0;
    m_options.flags = frame.settings().m_bDontFragment ? platform::IpFlagDontFragment : 0;
}

void PingRequestLoop::setPingingStatus()
{
    const QString status = m_frame.state().m_bResolvedFromName
        ? formatString(loadString(StringId::StatusPingingResolved), {m_host, m_addressText})
        : formatString(loadString(StringId::StatusPinging), {m_host});
    m_frame.setStatus(status);
    m_frame.sendStatusRefresh();
}

void PingRequestLoop::run()
{
    OperationState &state = m_frame.state();
    ProbeSettings &settings = m_frame.settings();

    m_host = m_frame.hostText();
    m_addressText = HostText::dottedAddress(state.m_dwCurrentAddr);
    m_request = EchoRequestData::fromPingData(m_frame.pingData());

    // The count is re-read every round: a change in the options pane takes
    // effect from the next request.
    for (quint32 round = 1; settings.m_nPackets >= 1 && round <= quint32(settings.m_nPackets.load());
         ++round) {
        sendRequest(m_tally.countSent());
        if (state.m_bCancel || state.m_bClosing) {
            m_frame.sendResultText(loadString(StringId::RtfPingCanceled), 3);
            break;
        }
    }
}

void PingRequestLoop::sendRequest(quint32 number)
{
    OperationState &state = m_frame.state();
    const ProbeSettings &settings = m_frame.settings();

    m_reply.fill(0);
    setPingingStatus();
    const quint32 destination = state.m_dwDestAddr;
    const quint32 replies = m_frame.echoService().sendEcho(
        state.m_hICMPHandle, destination, m_request.bytes.data(), m_request.requestSize(), &m_options,
        m_reply.data(), EchoService::replyBufferSizeFor(m_request.requestSize()),
        quint32(settings.m_nTimeout) * 1000u);
    const auto *reply = reinterpret_cast<const EchoReply *>(m_reply.data());
    const bool stopping = state.m_bCancel || state.m_bClosing;

    if (replies > 0 && reply->address == destination) {
        m_tally.countReply(reply->roundTripTime);
        state.m_dwCurrentAddr = reply->address;
        m_addressText = HostText::dottedAddress(reply->address);
        if (settings.m_bVerbose) {
            // The echoed data is the request's text plus its two zero bytes.
            const quint32 bytesReceived = std::max(int(reply->dataSize) - 2, 0);
            m_frame.sendResultText(formatString(loadString(StringId::PingReplyRow),
                                                {number, m_addressText, reply->roundTripTime,
                                                 quint32(reply->options.ttl), bytesReceived}),
                                   0);
        }
        if (settings.m_bShowReturnedData && !(m_rules.quietWhenStopping && stopping)) {
            // The request carried the low byte of each character, so Latin-1
            // turns the echoed bytes back into the same characters.
            const char *data = static_cast<const char *>(reply->data);
            const QString returned =
                data ? QString::fromLatin1(data, qsizetype(::strnlen(data, reply->dataSize)))
                     : QString();
            m_frame.sendResultText(
                formatString(loadString(StringId::ReturnedDataRow), {escapeRtf(returned)}), 0);
        }
    } else if (replies > 0) {
        if (settings.m_bVerbose) {
            state.m_dwCurrentAddr = reply->address;
            m_frame.sendResultText(formatString(loadString(StringId::RtfHostResponded),
                                                {HostText::dottedAddress(reply->address)}),
                                   m_rules.otherHostStyle);
        }
    } else if (settings.m_bVerbose && state.m_hICMPHandle != EchoService::InvalidHandle
               && reply->status != IpStatus::Interrupted
               && !(m_rules.quietWhenStopping && state.m_bClosing)) {
        // An echo cut short by a cancel timed nothing out: no row for it.
        EchoFailureMessage failure;
        failure.status = reply->status;
        failure.sequence = number;
        failure.hop = 0;
        failure.rowKind = quint32(EchoFailureRow::Ping);
        m_frame.sendEchoFailure(failure);
    }
}
