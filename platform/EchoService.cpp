/*
 * Hands out integer handles for probe channels and passes sends, waits and wake-ups on to the
 * channel behind each handle. A backend opens the channels, while the service keeps them in a map
 * under m_mutex. Calls take a shared reference from the map and then work without the lock, so a
 * blocking wait on one handle holds up neither the others nor a close. Failures are returned in
 * the result and also noted in m_lastError. The EchoResult functions judge what an answer means
 * for a ping or a trace.
 */
#include "platform/EchoService.h"

#include "platform/EchoSocket.h"
#include "platform/IcmpPacket.h"
#include "platform/IpStatus.h"
#include "platform/ReceiveStamp.h"
#include "platform/TransportChannel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>

namespace platform {

namespace {

// The system's ICMP sockets, in this process or in a probe helper, with the
// kernel's receive stamps on from the start, so that even a socket's first
// answers carry them.
class SocketBackend : public EchoBackend {
public:
    SocketBackend(EchoSocketKind kind, std::string probeHelper)
        : m_kind(kind), m_probeHelper(std::move(probeHelper))
    {
    }

    std::shared_ptr<EchoChannel> open(IpAddress::Family family, int *error) override
    {
        // A forced kind is opened as asked, with no fallback if that fails; Automatic alone goes
        // on to the steps below.
        if (m_kind == EchoSocketKind::Helper)
            return ProbeHelperChannel::open(m_probeHelper, family, error);
        if (m_kind != EchoSocketKind::Automatic)
            return EchoSocket::open(m_kind, family, error);
        if (auto datagram = EchoSocket::open(EchoSocketKind::Datagram, family, error))
            return datagram;
        // EACCES: our group is outside net.ipv4.ping_group_range (the kernel
        // default "1 0" admits nobody); EPROTONOSUPPORT/ESOCKTNOSUPPORT: a
        // kernel without ICMP datagram sockets. The probe helper's raw
        // sockets may still be allowed (CAP_NET_RAW). Other errors (EMFILE,
        // ENOBUFS ...) would hit the helper just the same and are reported
        // as they are.
        if (*error == EACCES || *error == EPERM || *error == EPROTONOSUPPORT || *error == ESOCKTNOSUPPORT)
            return ProbeHelperChannel::open(m_probeHelper, family, error);
        return nullptr;
    }

private:
    const EchoSocketKind m_kind;
    const std::string m_probeHelper;
    // Constructed with the backend and so in place before the first open().
    const ReceiveStampKeeper m_stamps;
};

std::mutex defaultProbeHelperMutex;
std::string defaultProbeHelperPath; // guarded by defaultProbeHelperMutex; empty: beside the program

} // namespace

// Fits the data to a requested size of the whole IP packet. For 1500 bytes over IPv4, the 20-byte
// IP and 8-byte ICMP headers leave 1472: longer data is cut, shorter data is filled with zero
// bytes. A size smaller than the headers gives an empty payload, and a size of 0 or less sends the
// data as it is.
QByteArray EchoRequest::payload() const
{
    if (packetSize <= 0)
        return data;
    const int ipHeader = int(destination.isV6() ? icmp::Ip6HeaderSize : icmp::MinIpHeaderSize);
    const int size = std::max(0, packetSize - ipHeader - int(icmp::HeaderSize));
    QByteArray fitted = data.left(size);
    fitted.append(size - fitted.size(), '\0');
    return fitted;
}

Fragmentation EchoRequest::fragmentation() const
{
    // A fixed packet size takes precedence over dontFragment.
    if (packetSize > 0)
        return Fragmentation::ProbeMtu;
    return dontFragment ? Fragmentation::DontFragment : Fragmentation::Allowed;
}

quint32 EchoResult::roundTripMs() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(roundTrip).count();
    // Whole milliseconds, cut and not rounded: 1999 µs gives 1, and anything under a millisecond
    // gives 0. Values too large for the type stop at UINT_MAX instead of wrapping.
    return ms <= 0 ? 0 : ms >= qint64(UINT_MAX) ? UINT_MAX : quint32(ms);
}

bool EchoResult::isReplyFrom(const IpAddress &destination) const
{
    return outcome == EchoOutcome::Answered && status == IpStatus::Success && address == destination;
}

bool EchoResult::reached(const IpAddress &destination, ProbeProtocol protocol) const
{
    if (protocol == ProbeProtocol::Icmp)
        return isReplyFrom(destination);
    if (outcome != EchoOutcome::Answered || address != destination)
        return false;
    // A port-unreachable error sent by the destination itself proves that a UDP or TCP probe got
    // there; for TCP a success counts as well.
    return status == IpStatus::DestPortUnreachable || (protocol == ProbeProtocol::Tcp && status == IpStatus::Success);
}

// Tells whether probing further hops is pointless. Unlike reached(), it accepts an unreachable
// error from any address, so a router that refuses the destination ends the path too. Other
// statuses, such as an expired TTL, let it go on.
bool EchoResult::endsPath(const IpAddress &destination) const
{
    if (isReplyFrom(destination))
        return true;
    if (!answered())
        return false;
    switch (status) {
    case IpStatus::DestNetUnreachable:
    case IpStatus::DestHostUnreachable:
    case IpStatus::DestProtocolUnreachable:
    case IpStatus::DestPortUnreachable:
        return true;
    default:
        return false;
    }
}

EchoResult EchoResult::withOutcome(EchoOutcome outcome)
{
    EchoResult result;
    result.outcome = outcome;
    switch (outcome) {
    case EchoOutcome::TimedOut: result.status = IpStatus::TimedOut; break;
    case EchoOutcome::Interrupted: result.status = IpStatus::Interrupted; break;
    case EchoOutcome::WaitFailed: result.status = IpStatus::GeneralFailure; break;
    // These two keep the default status: an answer brings its own, and sendFailed() fills in the
    // one for a failed send.
    case EchoOutcome::Answered:
    case EchoOutcome::SendFailed: break;
    }
    return result;
}

EchoResult EchoResult::sendFailed(int error)
{
    EchoResult result;
    result.outcome = EchoOutcome::SendFailed;
    result.error = error;
    // The status may equal one that a router would report, for example ENETUNREACH as
    // DestNetUnreachable, though no host answered. Check the outcome before taking the status for
    // an answer.
    result.status = statusForSendError(error);
    return result;
}

quint32 statusForSendError(int error)
{
    switch (error) {
    case EMSGSIZE: return IpStatus::PacketTooBig;
    case ENETUNREACH: return IpStatus::DestNetUnreachable;
    case EHOSTUNREACH: return IpStatus::DestHostUnreachable;
    case EACCES:
    case EINVAL:
    case EADDRNOTAVAIL: return IpStatus::BadDestination;
    default: return IpStatus::GeneralFailure;
    }
}

// The backend is built from the member because the parameter has been moved from by then. This
// relies on m_probeHelper being declared before m_backend.
EchoService::EchoService(EchoSocketKind kind, std::string probeHelper)
    : m_kind(kind), m_probeHelper(std::move(probeHelper)), m_backend(std::make_shared<SocketBackend>(kind, m_probeHelper))
{
}

EchoService::EchoService(std::shared_ptr<EchoBackend> backend)
    : m_kind(EchoSocketKind::Automatic), m_probeHelper(defaultProbeHelper()), m_backend(std::move(backend))
{
}

// Read when a service is constructed, so setting another path later leaves existing services as
// they are.
std::string EchoService::defaultProbeHelper()
{
    std::lock_guard lock(defaultProbeHelperMutex);
    return defaultProbeHelperPath.empty() ? ProbeHelperChannel::besideProgram() : defaultProbeHelperPath;
}

void EchoService::setDefaultProbeHelper(std::string path)
{
    std::lock_guard lock(defaultProbeHelperMutex);
    defaultProbeHelperPath = std::move(path);
}

EchoService::~EchoService()
{
    std::map<int, std::shared_ptr<EchoChannel>> channels;
    {
        std::lock_guard lock(m_mutex);
        // Emptied under the lock but closed outside it, so that close() does not run with m_mutex
        // held.
        channels.swap(m_channels);
    }
    for (const auto &entry : channels)
        entry.second->close();
}

// ICMP goes through the backend's own open(), so the choice of socket kind applies to it alone;
// UDP and TCP flows get a transport channel directly.
std::shared_ptr<EchoChannel> EchoBackend::openFlow(IpAddress::Family family, const ProbeFlow &flow, int *error)
{
    if (flow.protocol == ProbeProtocol::Icmp)
        return open(family, error);
    return openTransportChannel(family, flow, error);
}

int EchoService::createHandle(IpAddress::Family family)
{
    return createHandle(family, ProbeFlow{});
}

int EchoService::createHandle(IpAddress::Family family, const ProbeFlow &flow)
{
    int error = 0;
    // Opened before the lock is taken, so a slow open does not stall calls on other handles.
    auto channel = m_backend->openFlow(family, flow, &error);
    if (!channel) {
        m_lastError.store(error);
        return InvalidHandle;
    }
    std::lock_guard lock(m_mutex);
    // Handles count up and come round again only after INT_MAX handles, so a
    // stale handle kept by mistake finds nothing rather than a new socket.
    const auto advance = [this] { m_nextHandle = m_nextHandle == INT_MAX ? 1 : m_nextHandle + 1; };
    // Matters after the wrap, when low numbers may still be open: after INT_MAX comes 1, and if 1
    // is in use the new handle is 2.
    while (m_channels.contains(m_nextHandle))
        advance();
    const int handle = m_nextHandle;
    advance();
    m_channels.emplace(handle, std::move(channel));
    return handle;
}

bool EchoService::closeHandle(int handle)
{
    std::shared_ptr<EchoChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_channels.find(handle);
        if (it == m_channels.end())
            return false;
        // Taken out of the map before it is closed, so later calls no longer find the handle and,
        // of two threads closing it, one gets true and the other false.
        channel = std::move(it->second);
        m_channels.erase(it);
    }
    // A send in progress holds its own reference; it wakes up and returns,
    // and the descriptors close when it lets go.
    channel->close();
    return true;
}

bool EchoService::oneProbeAtATime(int handle) const
{
    const auto channel = find(handle);
    return channel && channel->oneProbeAtATime();
}

void EchoService::interrupt(int handle)
{
    // An unknown handle is ignored, so a wake-up that comes after the close does no harm.
    if (const auto channel = find(handle))
        channel->wake();
}

EchoSocketKind EchoService::handleSocketKind(int handle) const
{
    const auto channel = find(handle);
    return channel ? channel->kind() : EchoSocketKind::Automatic;
}

std::size_t EchoService::openHandles() const
{
    std::lock_guard lock(m_mutex);
    return m_channels.size();
}

// Returns a counted reference, not a bare pointer: the channel stays alive for the caller even if
// another thread closes the handle right after the lock is released.
std::shared_ptr<EchoChannel> EchoService::find(int handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_channels.find(handle);
    return it == m_channels.end() ? nullptr : it->second;
}

EchoResult EchoService::echo(int handle, const EchoRequest &request)
{
    const auto channel = find(handle);
    if (!channel) {
        m_lastError.store(EBADF);
        return EchoResult::sendFailed(EBADF);
    }
    EchoResult result = channel->echo(request);
    // Time-outs and interruptions are not errors and leave m_lastError alone, and a success does
    // not reset it. With several threads the latest failure wins, so the errno of a particular
    // call is the one in its result.
    if (result.outcome == EchoOutcome::SendFailed || result.outcome == EchoOutcome::WaitFailed)
        m_lastError.store(result.error);
    return result;
}

ProbeSent EchoService::sendProbe(int handle, const EchoRequest &request)
{
    const auto channel = find(handle);
    if (!channel) {
        m_lastError.store(EBADF);
        return {std::nullopt, EchoResult::sendFailed(EBADF)};
    }
    ProbeSent sent = channel->sendProbe(request);
    // The failure part counts only without a ticket; with one, the probe is on its way and its
    // outcome comes from waitProbes().
    if (!sent.ticket && sent.failure.outcome == EchoOutcome::SendFailed)
        m_lastError.store(sent.failure.error);
    return sent;
}

ProbeAnswer EchoService::waitProbes(int handle, std::span<const ProbeTicket> waiting,
                                    std::chrono::steady_clock::time_point until)
{
    const auto channel = find(handle);
    if (!channel) {
        m_lastError.store(EBADF);
        return {0, EchoResult::sendFailed(EBADF)};
    }
    // Blocks without m_mutex held, so another thread can still send on, interrupt or close this
    // handle meanwhile.
    ProbeAnswer answer = channel->waitProbes(waiting, until);
    if (answer.result.outcome == EchoOutcome::SendFailed || answer.result.outcome == EchoOutcome::WaitFailed)
        m_lastError.store(answer.result.error);
    return answer;
}

} // namespace platform
