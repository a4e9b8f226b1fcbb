#include "engine/RunContext.h"

#include "engine/EchoHandleFailure.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "settings/ProbeSettings.h"

#include <algorithm>
#include <chrono>
#include <utility>

void RunStopToken::cancel()
{
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so a waiter cannot find it false and then miss the notification.
    m_cancelled.store(true);
    wakeLocked();
}

void RunStopToken::close()
{
    std::lock_guard lock(m_mutex);
    m_closing.store(true);
    wakeLocked();
}

// Callers hold m_mutex, so the handle cannot be detached and closed during the interrupt.
void RunStopToken::wakeLocked()
{
    if (m_echo)
        m_echo->interrupt(m_handle);
    m_changed.notify_all();
}

void RunStopToken::attachEcho(platform::EchoService &service, int handle)
{
    std::lock_guard lock(m_mutex);
    m_echo = &service;
    m_handle = handle;
    // A stop that came before the handle existed still wakes its first echo.
    if (stopping())
        service.interrupt(handle);
}

void RunStopToken::detachEcho()
{
    std::lock_guard lock(m_mutex);
    m_echo = nullptr;
    m_handle = -1;
}

void RunStopToken::setHopNamesWakeEcho(bool wake)
{
    std::lock_guard lock(m_mutex);
    m_hopNamesWakeEcho = wake;
}

void RunStopToken::deliverHopName(quint32 hop, std::optional<QString> name)
{
    std::lock_guard lock(m_mutex);
    m_hopNames[hop] = std::move(name);
    if (m_hopNamesWakeEcho && m_echo)
        m_echo->interrupt(m_handle);
    m_changed.notify_all();
}

std::map<quint32, std::optional<QString>> RunStopToken::takeHopNames()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_hopNames, {});
}

void RunStopToken::waitHopNames()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_hopNames.empty() || stopping(); });
}

RunTag RunContext::tag() const
{
    return {runId, kind, round, destination, host};
}

ShownDetail RunContext::shownDetail() const
{
    ShownDetail detail;
    detail.verbose = settings.m_bVerbose;
    detail.returnedData = settings.m_bShowReturnedData;
    detail.statistics = settings.m_bStatistics;
    detail.names = settings.m_bTraceDNS;
    detail.dontFragment = settings.m_bDontFragment;
    return detail;
}

platform::ProbeFlow probeFlowFor(const ProbeSettings &settings, RunKind kind)
{
    platform::ProbeFlow flow;
    const int protocol = settings.m_nProbeProtocol;
    if (protocol == int(platform::ProbeProtocol::Tcp)) {
        flow.protocol = platform::ProbeProtocol::Tcp;
        flow.port = quint16(std::clamp(settings.m_nProbePort.load(), 1, 65535));
    } else if (protocol == int(platform::ProbeProtocol::Udp) && kind == RunKind::Trace) {
        flow.protocol = platform::ProbeProtocol::Udp;
    }
    flow.stable = settings.m_bStableFlows;
    return flow;
}

platform::EchoResult RunContext::asReply(const platform::EchoResult &result, platform::ProbeProtocol protocol) const
{
    platform::EchoResult shown = result;
    if (protocol != platform::ProbeProtocol::Icmp && result.reached(destination, protocol))
        shown.status = IpStatus::Success;
    return shown;
}

namespace {

// A handle kept from an earlier round may hold answers that came after
// their round, and a wake-up (a late hop name) that no call used up: a wait
// for no probe takes both, as answers to probes no longer awaited. The
// second wait is for the answers when the first one met the wake-up.
void settleKeptHandle(platform::EchoService &echo, int handle)
{
    for (int wait = 0; wait < 2; ++wait) {
        const auto answer = echo.waitProbes(handle, {}, std::chrono::steady_clock::now());
        if (answer.result.outcome != platform::EchoOutcome::Interrupted)
            return;
    }
}

} // namespace

RunEchoHandle::RunEchoHandle(RunContext &run) : m_run(run)
{
    const platform::ProbeFlow flow = run.probeFlow();
    const platform::IpAddress::Family family = run.destination.family();
    if (flow.stable && run.stableFlow.fits(family, flow)) {
        m_handle = run.stableFlow.get();
        m_stable = true;
        settleKeptHandle(run.echo, m_handle);
        run.stop.attachEcho(run.echo, m_handle);
        return;
    }
    // A handle kept for another flow (the protocol, port, flows or family
    // changed since the last round): that flow ends here.
    run.stableFlow.reset();
    m_handle = run.echo.createHandle(family, flow);
    if (m_handle < 0) {
        run.handleFailed = true;
        const QString text = echoHandleFailureText(run.echo.lastError(),
                                                   QString::fromStdString(run.echo.probeHelperPath()), flow.protocol);
        run.reports.event(EchoHandleFailedEvent{run.tag(), text});
        auto end = makeRunEvent<RunEndEvent>(run.tag(), run.shownDetail());
        end.ending = RunEndEvent::Ending::NoHandle;
        run.reports.event(std::move(end));
        run.reports.warning(text);
        return;
    }
    if (flow.stable) {
        run.stableFlow = StableFlowHandle(run.echo, m_handle, family, flow);
        m_stable = true;
    }
    run.stop.attachEcho(run.echo, m_handle);
}

RunEchoHandle::~RunEchoHandle()
{
    if (m_handle < 0)
        return;
    m_run.stop.detachEcho();
    if (!m_stable)
        m_run.echo.closeHandle(m_handle);
}
