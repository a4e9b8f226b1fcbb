// ProbeController's name side: the Lookup command, the requests to the host
// resolver and the handling of its answers, and the socket layer's start-up,
// report and clean-up. Everything here runs on the UI thread.

#include "engine/ProbeController.h"

#include "engine/FrameInterface.h"
#include "platform/NetworkInfo.h"
#include "platform/SocketError.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "res/WinsockErrorText.h"

#include <algorithm>
#include <optional>

namespace {

// The buffer gethostname() fills at start-up; a longer name fails with
// "Bad address" and the part that fitted is looked up all the same.
constexpr int LocalHostNameSize = 64;

// The local host's addresses as the window shows them: the IPv4 ones first,
// in the name service's order (the title shows the first), then the IPv6
// ones, those reachable from other hosts before link-local and loopback.
QList<platform::IpAddress> localAddressOrder(const QList<platform::IpAddress> &addresses)
{
    const auto rank = [](const platform::IpAddress &address) {
        if (address.isV4())
            return 0;
        return address.isV6LinkLocal() || address.isV6Loopback() ? 2 : 1;
    };
    QList<platform::IpAddress> ordered = addresses;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto &a, const auto &b) { return rank(a) < rank(b); });
    return ordered;
}

// The address a ping or trace of a name goes to: the first the name service
// gave (the system's preference) of the IP versions allowed.
std::optional<platform::IpAddress> addressToProbe(const QList<platform::IpAddress> &addresses,
                                                  IpVersion version)
{
    for (const platform::IpAddress &address : addresses) {
        if (version == IpVersion::Automatic || (version == IpVersion::V4Only) == address.isV4())
            return address;
    }
    return std::nullopt;
}

} // namespace

void ProbeController::OnLookup()
{
    if (m_phases.closing())
        return;
    if (m_state.m_bLookingUp) {
        cancelLookupIfPending();
        m_phases.cancel(OperationKind::Lookup);
        return;
    }
    m_phases.start(OperationKind::Lookup);
    StartOperation();
}

void ProbeController::cancelLookupIfPending()
{
    if (m_state.m_hAsyncLookup == 0)
        return;
    CancelLookup();
    m_frame.RefreshBars();
}

void ProbeController::CancelLookup()
{
    const quintptr handle = m_state.m_hAsyncLookup;
    if (handle == 0) {
        notice(Notice::NoLookupInProgress);
    } else {
        if (m_resolver.cancel(handle))
            notice(Notice::HostLookupCanceled);
        else
            notice(Notice::CancelLookupFailed, QString(), m_resolver.lastError());
        m_state.m_hAsyncLookup = 0;
    }
    endOperation();
    m_frame.ReturnFocusToHostBox();
    setStatus(loadString(StringId::StatusReady));
}

void ProbeController::withdrawPendingLookup()
{
    const quintptr handle = m_state.m_hAsyncLookup.exchange(0);
    if (handle == 0)
        return;
    m_resolver.cancel(handle);
    endOperation();
}

void ProbeController::writeLookupStartLine(const QString &host)
{
    notice(Notice::StartLookup, host);
}

void ProbeController::requestLookupByName(const QString &host)
{
    m_hostEntryBuf = {};
    m_pHostEntry = nullptr;
    m_state.m_hAsyncLookup = m_resolver.requestByName(host.toLocal8Bit());
    if (m_state.m_hAsyncLookup == 0) {
        notice(Notice::LookupRequestFailed, QString(), m_resolver.lastError());
        endOperation();
    }
}

void ProbeController::requestLookupByAddress(const platform::IpAddress &address)
{
    m_hostEntryBuf = {};
    m_pHostEntry = nullptr;
    m_state.m_hAsyncLookup = m_resolver.requestByAddress(address);
    if (m_state.m_hAsyncLookup == 0) {
        notice(Notice::ReverseLookupRequestFailed, QString(), m_resolver.lastError());
        endOperation();
    }
}

void ProbeController::OnHostResolved(quintptr handle, int error, const platform::HostEntry &entry)
{
    // The resolver delivers only requests that were not withdrawn; an answer
    // that belongs to neither pending request is stale all the same.
    if (const auto hopLookup = m_hopLookups.find(handle); hopLookup != m_hopLookups.end()) {
        // A trace hop's name: the worker takes it when its row is due.
        const quint32 hop = hopLookup->second;
        m_hopLookups.erase(hopLookup);
        if (RunContext *run = m_host.currentRun())
            run->stop.deliverHopName(hop, error == 0 && !entry.officialName.isEmpty()
                                                ? std::optional<QString>(QString::fromLocal8Bit(entry.officialName))
                                                : std::nullopt);
    } else if (handle != 0 && handle == m_localLookup) {
        onLocalHostResolved(error, entry);
        m_localLookup = 0;
        m_state.m_bLocalLookup = 0;
    } else if (handle != 0 && handle == m_state.m_hAsyncLookup) {
        onCommandHostResolved(error, entry);
        m_state.m_hAsyncLookup = 0;
        m_phases.lookupAnswered();
    }
}

void ProbeController::onLocalHostResolved(int error, const platform::HostEntry &entry)
{
    if (error != 0) {
        notice(Notice::LocalHostLookupFailed, QString(), error);
    } else {
        // A command may have started before this answer: its address is not
        // ours to change.
        const bool ownsAddress = !m_state.anyOperation();
        const QList<platform::IpAddress> addresses = localAddressOrder(entry.addresses);
        if (ownsAddress)
            m_state.setCurrentAddress(addresses.first());
        m_frame.setMainWindowTitle(formatString(
            loadString(StringId::MainTitleLocalHost),
            {loadString(StringId::ProductText), QString::fromLocal8Bit(entry.officialName),
             addresses.first().toString()}));
        for (qsizetype i = 1; i < addresses.size(); ++i) {
            if (ownsAddress)
                m_state.setCurrentAddress(addresses.at(i));
            notice(Notice::AdditionalLocalAddress, addresses.at(i).toString());
        }
    }
    // The start-up line stays the status until this answer. A command given
    // before it came owns the status, the flags and the focus.
    if (!m_state.anyOperation()) {
        setStatus(loadString(StringId::StatusReady));
        m_frame.ReturnFocusToHostBox();
    }
}

void ProbeController::onCommandHostResolved(int error, const platform::HostEntry &entry)
{
    if (error != 0) {
        // The Graph pane names the host it found no address for; a Lookup
        // command charts nothing and leaves the pane alone.
        if (!m_state.m_bLookingUp)
            announceTarget(hostText(), QString(), true);
        setStatus(loadString(StringId::StatusReady));
        notice(Notice::HostLookupFailed, QString(), error);
        m_frame.ReturnFocusToHostBox();
        // A continuous run ends here too, without its summary.
        endOperation();
        return;
    }

    // A successful answer always carries an address (the resolver reports
    // "no data" otherwise). A ping or trace probes only the first one of
    // the IP version the options allow; a lookup lists them all.
    const auto probed = m_state.m_bLookingUp
        ? std::optional(entry.addresses.first())
        : addressToProbe(entry.addresses, IpVersion(m_settings.m_nIpVersion.load()));
    if (!probed) {
        // Only addresses of the other IP version: as a name without any.
        onCommandHostResolved(platform::SocketError::NoData, platform::HostEntry());
        return;
    }
    m_hostEntryBuf = entry;
    m_pHostEntry = &m_hostEntryBuf;
    m_state.setCurrentAddress(*probed);
    m_state.setDestination(*probed);
    m_state.m_bResolvedFromName = 1;
    if (!m_state.m_bLookingUp)
        announceTarget(hostText(), probed->toString());

    const QString host = hostText();
    if (m_state.m_bPinging) {
        notice(Notice::StartPing, host);
        startWorker(WorkerKind::Ping);
    } else if (m_state.m_bTracing) {
        startTraceRound(host);
    } else if (m_state.m_bLookingUp) {
        show(LookupAnswerEvent{*m_pHostEntry});
        m_hostEntryBuf = {};
        m_pHostEntry = nullptr;
        setStatus(loadString(StringId::StatusReady));
        m_frame.ReturnFocusToHostBox();
    } else if (m_settings.m_bContinuous || m_state.m_bContinuousActive) {
        // The run's start line was written by the Ping command.
        startWorker(WorkerKind::ContinuousPing);
    }
}

void ProbeController::StartNetworking()
{
    m_winsock = std::make_unique<CWinsock>();
    if (m_winsock->Startup() != CWinsock::Good) {
        notice(Notice::SocketLayerStartupFailed, QString(), m_winsock->lastError());
        return;
    }
    if (m_winsock->grantedOtherVersion())
        m_frame.showPlainMessage(loadString(StringId::MsgWrongWinsockVersion), PlainBoxIcon::None);

    // The status repeats the line as it stands.
    setStatus(show(SocketLayerEvent{m_winsock->record(), false}));

    QByteArray name;
    const int error = platform::localHostName(name, LocalHostNameSize);
    if (error != 0) {
        setStatus(notice(Notice::LocalHostNameFailed, QString(), error));
    }

    // Whatever the buffer holds is looked up, also after a failure. The
    // handle stays out of m_hAsyncLookup: the Lookup command cannot cancel it.
    m_state.m_bLocalLookup = 1;
    m_localLookup = m_resolver.requestByName(name);
    if (m_localLookup == 0) {
        m_state.m_bLocalLookup = 0;
        notice(Notice::LocalHostLookupFailed, QString(), m_resolver.lastError());
    }
}

void ProbeController::ShowWinsockInformation()
{
    // Before a start-up, or after a failed one, the record is empty.
    const platform::StartupRecord record = m_winsock ? m_winsock->record() : platform::StartupRecord();
    show(SocketLayerEvent{record, true});
}

void ProbeController::cleanupWinsock()
{
    if (!m_winsock)
        return;
    if (m_winsock->Cleanup() == CWinsock::Failed) {
        setStatus(formatString(loadString(StringId::StatusWsaCleanupFailure),
                               {WinsockErrorText(m_winsock->lastError())}));
        m_frame.ShowMessage(loadString(StringId::CaptionShutdownError), statusText(), MessageKind::Error);
    }
    m_winsock.reset();
}
