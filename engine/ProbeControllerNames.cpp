// ProbeController's name side: the Lookup command, the requests to the host
// resolver and the handling of its answers, and the socket layer's start-up,
// report and clean-up. Everything here runs on the UI thread.

#include "engine/ProbeController.h"

#include "engine/FrameInterface.h"
#include "engine/LookupReport.h"
#include "engine/WinsockErrorText.h"
#include "output/RtfEscape.h"
#include "platform/NetworkInfo.h"
#include "platform/SocketError.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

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
        AppendResult(loadString(StringId::RtfNoLookupInProgress), QString(), TextStyle::Failure);
    } else {
        if (m_resolver.cancel(handle))
            AppendResult(loadString(StringId::RtfHostLookupCanceled), QString(), TextStyle::Failure);
        else
            AppendResult(loadString(StringId::RtfCancelLookupFailed),
                         WinsockErrorText(m_resolver.lastError()), TextStyle::Failure);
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
    AppendStamped(formatString(loadString(StringId::StartLookupLine), {escapeRtf(host)})
                  + loadString(StringId::StampPlaceholder));
}

void ProbeController::requestLookupByName(const QString &host)
{
    m_hostEntryBuf = {};
    m_pHostEntry = nullptr;
    m_state.m_hAsyncLookup = m_resolver.requestByName(host.toLocal8Bit());
    if (m_state.m_hAsyncLookup == 0) {
        AppendResult(formatString(loadString(StringId::RtfLookupRequestFailed),
                                  {WinsockErrorText(m_resolver.lastError())}),
                     QString(), TextStyle::Failure);
        endOperation();
    }
}

void ProbeController::requestLookupByAddress(const platform::IpAddress &address)
{
    m_hostEntryBuf = {};
    m_pHostEntry = nullptr;
    m_state.m_hAsyncLookup = m_resolver.requestByAddress(address);
    if (m_state.m_hAsyncLookup == 0) {
        AppendResult(loadString(StringId::RtfReverseLookupRequestFailed),
                     WinsockErrorText(m_resolver.lastError()), TextStyle::Failure);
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
        if (m_run)
            m_run->stop.deliverHopName(hop, error == 0 && !entry.officialName.isEmpty()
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
        AppendResult(loadString(StringId::RtfLocalHostLookupFailed), WinsockErrorText(error), TextStyle::Failure);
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
            AppendResult(loadString(StringId::RtfAdditionalLocalAddress), addresses.at(i).toString(), TextStyle::Plain);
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
        AppendResult(loadString(StringId::RtfHostLookupFailed), WinsockErrorText(error), TextStyle::Failure);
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

    const QString host = escapeRtf(hostText());
    if (m_state.m_bPinging) {
        AppendStamped(formatString(loadString(StringId::StartPingLine), {host, QStringLiteral("%s")}));
        startWorker(WorkerKind::Ping);
    } else if (m_state.m_bTracing) {
        startTraceRound(host);
    } else if (m_state.m_bLookingUp) {
        WriteLookupReport(m_writer, *m_pHostEntry);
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
        AppendResult(loadString(StringId::RtfWinsockStartupFailed),
                     WinsockErrorText(m_winsock->lastError()), TextStyle::Canceled);
        return;
    }
    if (m_winsock->grantedOtherVersion())
        m_frame.showPlainMessage(loadString(StringId::MsgWrongWinsockVersion), PlainBoxIcon::None);

    const QString started = CWinsock::startedLine(m_winsock->record());
    setStatus(started);
    AppendResult(started, QString(), TextStyle::Notice);

    QByteArray name;
    const int error = platform::localHostName(name, LocalHostNameSize);
    if (error != 0) {
        const QString line = formatString(loadString(StringId::RtfLocalHostNameFailed),
                                          {WinsockErrorText(error)});
        AppendResult(line, QString(), TextStyle::Failure);
        setStatus(line);
    }

    // Whatever the buffer holds is looked up, also after a failure. The
    // handle stays out of m_hAsyncLookup: the Lookup command cannot cancel it.
    m_state.m_bLocalLookup = 1;
    m_localLookup = m_resolver.requestByName(name);
    if (m_localLookup == 0) {
        m_state.m_bLocalLookup = 0;
        AppendResult(loadString(StringId::RtfLocalHostLookupFailed),
                     WinsockErrorText(m_resolver.lastError()), TextStyle::Failure);
    }
}

void ProbeController::ShowWinsockInformation()
{
    // Before a start-up, or after a failed one, the record is empty.
    const platform::StartupRecord record = m_winsock ? m_winsock->record() : platform::StartupRecord();
    for (const CWinsock::ReportLine &line : CWinsock::informationLines(record))
        AppendResult(line.text, QString(), line.style);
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
