#include "engine/PingRequestLoop.h"

#include "engine/EchoRequestData.h"
#include "engine/RunContext.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"

using platform::EchoOutcome;
using platform::EchoResult;

namespace {
// Every ping request leaves with this time-to-live.
constexpr int PingTtl = 200;
} // namespace

PingRequestLoop::PingRequestLoop(RunContext &run, int handle, PingCounts &counts)
    : m_run(run)
    , m_handle(handle)
    , m_counts(counts)
    , m_tag(run.tag())
    , m_dontFragment(run.settings.m_bDontFragment)
    , m_request(EchoRequestData::fromPingData(run.pingData).payload())
    , m_address(run.currentAddress)
    , m_protocol(run.probeFlow().protocol)
{
}

void PingRequestLoop::setPingingStatus()
{
    // Repeated with every echo (the bars follow each batch), made only
    // when the address in it changes.
    if (m_pingingStatus.isEmpty()) {
        m_pingingStatus = m_run.resolvedFromName
            ? formatString(loadString(StringId::StatusPingingResolved), {m_run.host, m_address.toString()})
            : formatString(loadString(StringId::StatusPinging), {m_run.host});
    }
    m_run.reports.status(m_pingingStatus);
}

void PingRequestLoop::noteAddress(const platform::IpAddress &address)
{
    if (address != m_address) {
        m_address = address;
        m_pingingStatus.clear();
    }
}

void PingRequestLoop::run()
{
    // A continuous run's later cycles go on with the table of its first.
    auto start = makeRunEvent<RunStartEvent>(m_tag, m_run.shownDetail());
    start.noEchoYet = m_counts.sent == 0;
    m_run.reports.event(std::move(start));
    requestAll();

    auto end = makeRunEvent<RunEndEvent>(m_tag, m_run.shownDetail());
    end.ending = m_stopped ? RunEndEvent::Ending::Stopped : RunEndEvent::Ending::Completed;
    end.closeAsked = m_run.stop.closing();
    end.counts = m_counts;
    m_run.reports.event(std::move(end));
}

void PingRequestLoop::requestAll()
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
            m_stopped = true;
            break;
        }
    }
}

void PingRequestLoop::sendRequest()
{
    const ProbeSettings &settings = m_run.settings;
    setPingingStatus();

    platform::EchoRequest request;
    request.destination = m_run.destination;
    request.data = m_request;
    request.ttl = PingTtl;
    request.dontFragment = m_dontFragment;
    request.timeout = std::chrono::milliseconds(quint32(settings.m_nTimeout) * 1000u);
    const qint64 sentAt = probeClockNowUs();
    // A TCP ping's SYN-ACK or RST is the destination's reply.
    const EchoResult result = m_run.asReply(m_run.echo.echo(m_handle, request), m_protocol);

    // Cut short by a cancel or the close: nothing timed out, nothing is lost.
    if (result.outcome == EchoOutcome::Interrupted)
        return;
    auto echo = makeRunEvent<EchoEvent>(m_tag, m_run.shownDetail());
    echo.sequence = ++m_counts.sent;
    echo.sentAtUs = sentAt;
    echo.doneAtUs = probeClockNowUs();
    echo.result = result;
    echo.stopAsked = m_run.stop.stopping();
    echo.closeAsked = m_run.stop.closing();
    // The rows say whether the requests carried don't-fragment.
    echo.detail.dontFragment = m_dontFragment;
    if (result.isReplyFrom(m_run.destination)) {
        m_counts.countReply(result.roundTripMs());
        noteAddress(result.address);
    }
    m_run.reports.event(std::move(echo));
}
