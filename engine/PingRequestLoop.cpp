#include "engine/PingRequestLoop.h"

#include "engine/AddressTableRows.h"
#include "engine/EchoRequestData.h"
#include "engine/EchoSample.h"
#include "engine/HostText.h"
#include "engine/RunContext.h"
#include "output/RtfEscape.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"

#include <algorithm>
#include <cstring>

using platform::EchoOutcome;
using platform::EchoResult;

namespace {
// Every ping request leaves with this time-to-live.
constexpr int PingTtl = 200;

// The status a failure row shows. A request the kernel refused as larger
// than the path allows with don't-fragment on gets the hint to switch
// don't-fragment off (status 0 with don't-fragment, as EchoStatusText reads
// it); every other failure shows its own status.
quint32 failureStatus(const EchoResult &result, bool dontFragment)
{
    if (dontFragment && result.outcome == EchoOutcome::SendFailed
        && result.status == IpStatus::PacketTooBig)
        return IpStatus::Success;
    return result.status;
}
} // namespace

PingRequestLoop::PingRequestLoop(RunContext &run, int handle, PingCounts &counts, Rules rules)
    : m_run(run)
    , m_handle(handle)
    , m_counts(counts)
    , m_rules(rules)
    , m_dontFragment(run.settings.m_bDontFragment)
    , m_request(EchoRequestData::fromPingData(run.pingData).payload())
    , m_address(run.currentAddress)
    , m_addressText(run.currentAddress.toString())
{
}

void PingRequestLoop::setPingingStatus()
{
    // Repeated with every echo (the bars follow each batch), made only
    // when the address in it changes.
    if (m_pingingStatus.isEmpty()) {
        m_pingingStatus = m_run.resolvedFromName
            ? formatString(loadString(StringId::StatusPingingResolved), {m_run.host, m_addressText})
            : formatString(loadString(StringId::StatusPinging), {m_run.host});
    }
    m_run.reports.status(m_pingingStatus);
}

const QString &PingRequestLoop::addressText(const platform::IpAddress &address)
{
    if (address != m_address) {
        m_address = address;
        m_addressText = address.toString();
        m_pingingStatus.clear();
    }
    return m_addressText;
}

void PingRequestLoop::run()
{
    const ProbeSettings &settings = m_run.settings;
    // The count is re-read every round: a change in the options pane takes
    // effect from the next request. A stop is honoured before every echo
    // and after it.
    for (quint32 round = 1; settings.m_nPackets >= 1 && round <= quint32(settings.m_nPackets.load());
         ++round) {
        if (!m_run.stop.stopping())
            sendRequest();
        if (m_run.stop.stopping()) {
            m_run.reports.resultText(loadString(StringId::RtfPingCanceled), TextStyle::Canceled);
            break;
        }
    }
}

void PingRequestLoop::sendRequest()
{
    const ProbeSettings &settings = m_run.settings;
    const quint64 number = m_counts.sent + 1;
    setPingingStatus();

    platform::EchoRequest request;
    request.destination = m_run.destination;
    request.data = m_request;
    request.ttl = PingTtl;
    request.dontFragment = m_dontFragment;
    request.timeout = std::chrono::milliseconds(quint32(settings.m_nTimeout) * 1000u);
    const EchoResult result = m_run.echo.echo(m_handle, request);

    // Cut short by a cancel or the close: nothing timed out, nothing is lost.
    if (result.outcome == EchoOutcome::Interrupted)
        return;
    ++m_counts.sent;
    m_run.reports.sample(echoSample(m_run, quint32(number), result, result.isReplyFrom(m_run.destination)));

    if (result.isReplyFrom(m_run.destination)) {
        m_counts.countReply(result.roundTripMs());
        writeReply(number, result);
    } else if (result.answered() && result.address != m_run.destination) {
        // A router answered for the destination (unreachable, time exceeded,
        // fragmentation needed ...).
        if (settings.m_bVerbose)
            m_run.reports.resultText(formatString(loadString(StringId::RtfHostResponded),
                                                  {result.address.toString()}),
                                     m_rules.otherHostStyle);
    } else {
        writeFailure(number, result);
    }
}

void PingRequestLoop::writeReply(quint64 number, const EchoResult &result)
{
    const ProbeSettings &settings = m_run.settings;
    const bool stopping = m_run.stop.stopping();
    addressText(result.address);
    if (settings.m_bVerbose) {
        // The request's text went out with two zero bytes after it.
        const quint32 bytesReceived = quint32(std::max<qsizetype>(result.data.size() - 2, 0));
        m_run.reports.resultText(formatString(AddressTableRows::rowTemplate(StringId::PingReplyRow,
                                                                            m_run.destination.isV6()),
                                              {QString::number(number), m_addressText,
                                               result.roundTripMs(), quint32(result.ttl),
                                               bytesReceived}),
                                 TextStyle::Plain);
    }
    if (settings.m_bShowReturnedData && !(m_rules.quietWhenStopping && stopping)) {
        // The request carried the low byte of each character, so Latin-1
        // turns the echoed bytes back into the same characters; the text
        // ends at the first zero byte.
        const QByteArray &data = result.data;
        const QString returned = QString::fromLatin1(
            data.constData(), qsizetype(::strnlen(data.constData(), std::size_t(data.size()))));
        m_run.reports.resultText(
            formatString(loadString(StringId::ReturnedDataRow), {escapeRtf(returned)}), TextStyle::Plain);
    }
}

void PingRequestLoop::writeFailure(quint64 number, const EchoResult &result)
{
    if (!m_run.settings.m_bVerbose || (m_rules.quietWhenStopping && m_run.stop.closing()))
        return;
    // An error from the destination itself (a firewall's port unreachable
    // or prohibited), a time-out, or a request the kernel refused.
    EchoFailureMessage failure;
    failure.status = failureStatus(result, m_dontFragment);
    failure.sequence = quint32(number);
    failure.hop = 0;
    failure.rowKind = quint32(EchoFailureRow::Ping);
    failure.wideAddressColumn = m_run.destination.isV6();
    m_run.reports.echoFailure(failure);
}
