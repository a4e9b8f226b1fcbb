#include "platform/TcpProbeSocket.h"

#include "platform/EchoSocketOptions.h"
#include "platform/IpStatus.h"
#include "platform/ErrorQueueAnswer.h"
#include "platform/QueuedError.h"
#include "platform/ReceiveStamp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// What of a SYN an error quotes and is worth reading: nothing is matched
// by it (each probe has its socket), the buffer only takes the entry.
constexpr std::size_t QuotedBufferSize = 64;

// Error queue entries read per probe socket and wake-up.
constexpr int MaxReadsPerWake = 16;

bool setInt(int fd, int level, int name, int value)
{
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

} // namespace

TcpProbeSocket::TcpProbeSocket(IpAddress::Family family, const ProbeFlow &flow, std::unique_ptr<WakeBell> bell)
    : TransportChannel(family, flow, std::move(bell)), m_quoted(QuotedBufferSize)
{
}

std::shared_ptr<TcpProbeSocket> TcpProbeSocket::open(IpAddress::Family family, const ProbeFlow &flow, int *error)
{
    // The sockets come with the probes; a first one here reports at once
    // what would keep every probe from going (EAFNOSUPPORT: no IPv6;
    // EACCES, EPERM: a security module forbids TCP sockets).
    const bool v6 = family == IpAddress::Family::V6;
    if (!UniqueFd(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP))) {
        *error = errno;
        return nullptr;
    }
    auto bell = WakeBell::make(error);
    if (!bell)
        return nullptr;
    return std::shared_ptr<TcpProbeSocket>(new TcpProbeSocket(family, flow, std::move(bell)));
}

UniqueFd TcpProbeSocket::openProbeSocket(const EchoRequest &request, int *error)
{
    UniqueFd socket(::socket(isV6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket) {
        *error = errno; // EMFILE, ENFILE, ENOBUFS
        return {};
    }
    const int fd = socket.get();
    enableReceiveStamps(fd);
    const int level = isV6() ? SOL_IPV6 : SOL_IP;
    // RECVERR: a router's time exceeded is queued with its address (and
    // also ends the connect with EHOSTUNREACH). SYNCNT 1: one retransmitted
    // SYN at most while the probe waits. LINGER 0: close() resets an
    // accepted connection at once instead of a FIN exchange and TIME_WAIT.
    const linger reset{1, 0};
    if (!setInt(fd, level, isV6() ? IPV6_RECVERR : IP_RECVERR, 1)
        || !setInt(fd, level, isV6() ? IPV6_RECVHOPLIMIT : IP_RECVTTL, 1) || !setInt(fd, IPPROTO_TCP, TCP_SYNCNT, 1)
        || ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) < 0) {
        *error = errno;
        return {};
    }
    // A stable flow's IPv6 flow label stays 0: the kernel would derive it
    // from a hash drawn anew for every socket, and routers that hash the
    // label would spread the probes.
    if (isV6() && m_flow.stable && !setInt(fd, SOL_IPV6, IPV6_AUTOFLOWLABEL, 0)) {
        *error = errno;
        return {};
    }
    EchoSocketOptions options(m_family);
    if (const int refused = options.apply(fd, request.ttl, request.tos, request.fragmentation())) {
        *error = refused;
        return {};
    }
    if (m_flow.stable) {
        // The first probe's source port for every probe. REUSEADDR: the
        // port of a probe just reset may be bound again at once.
        sockaddr_storage local{};
        const socklen_t size = socketAddress(isV6() ? IpAddress::fromV6({}) : IpAddress(), m_sourcePort, local);
        // EADDRINUSE: another program took the port meanwhile.
        if (!setInt(fd, SOL_SOCKET, SO_REUSEADDR, 1) || ::bind(fd, reinterpret_cast<sockaddr *>(&local), size) < 0) {
            *error = errno;
            return {};
        }
    }
    return socket;
}

ProbeSent TcpProbeSocket::sendProbe(const EchoRequest &request)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {std::nullopt, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    if (request.destination.family() != m_family)
        return {std::nullopt, EchoResult::sendFailed(EAFNOSUPPORT)};
    // One at a time: the earlier probe of a stable flow holds the address
    // and port pair, and is given up by this one.
    if (m_flow.stable)
        m_probes.clear();

    int error = 0;
    UniqueFd socket = openProbeSocket(request, &error);
    if (!socket)
        return {std::nullopt, EchoResult::sendFailed(error)};
    sockaddr_storage to{};
    const socklen_t toSize = socketAddress(request.destination, m_flow.destinationPort(), to);
    Probe probe{std::move(socket), request.destination, SteadyClock::now(), std::nullopt};
    int connected = 0;
    do {
        connected = ::connect(probe.socket.get(), reinterpret_cast<const sockaddr *>(&to), toSize);
    } while (connected < 0 && errno == EINTR);
    // EINPROGRESS: the SYN is out. 0 or ECONNREFUSED: answered at once (on
    // loopback). ENETUNREACH, EHOSTUNREACH, EACCES (a prohibit route, an
    // output firewall rule), EINVAL (blackhole): refused before sending.
    // EADDRNOTAVAIL: no source port left (or a stable flow's is taken).
    if (connected < 0 && errno != EINPROGRESS) {
        if (errno != ECONNREFUSED)
            return {std::nullopt, EchoResult::sendFailed(errno)};
        probe.early = connectOutcome(probe, ECONNREFUSED);
    } else if (connected == 0) {
        probe.early = connectOutcome(probe, 0);
    }
    if (m_flow.stable && m_sourcePort == 0) {
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        if (::getsockname(probe.socket.get(), reinterpret_cast<sockaddr *>(&local), &size) == 0)
            m_sourcePort = portOf(local);
    }
    if (++m_sequence == 0)
        ++m_sequence;
    const ProbeTicket ticket{request.destination, m_sequence, probe.sentAt};
    m_probes.insert_or_assign(m_sequence, std::move(probe));
    return {ticket, {}};
}

void TcpProbeSocket::forgetUnawaited(std::span<const ProbeTicket> waiting)
{
    // A probe the caller no longer waits for was given up: its socket goes
    // (a SYN still unanswered is simply abandoned).
    std::erase_if(m_probes, [&](const auto &entry) {
        return std::none_of(waiting.begin(), waiting.end(),
                            [&](const ProbeTicket &ticket) { return ticket.sequence == entry.first; });
    });
}

std::optional<EchoResult> TcpProbeSocket::connectOutcome(const Probe &probe, int error) const
{
    EchoResult result = EchoResult::withOutcome(EchoOutcome::Answered);
    result.address = probe.destination;
    const auto seen = SteadyClock::now() - probe.sentAt;
    result.roundTrip = seen;
    if (error == ECONNREFUSED) {
        result.status = IpStatus::DestPortUnreachable;
        return result;
    }
    // ECONNRESET: the connection was made (SYN-ACK) and the destination
    // reset it before the probe was looked at (a server that accepts and
    // closes at once): accepted all the same.
    if (error != 0 && error != ECONNRESET)
        return std::nullopt;
    result.status = IpStatus::Success;
    // The kernel timed the handshake from its SYN to the SYN-ACK (its first
    // round-trip sample, microseconds); it cannot be longer than we saw.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(probe.socket.get(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_rtt > 0) {
        const auto measured = std::chrono::microseconds(info.tcpi_rtt);
        if (measured <= seen)
            result.roundTrip = measured;
    }
    return result;
}

std::optional<EchoResult> TcpProbeSocket::outcome(Probe &probe)
{
    const int fd = probe.socket.get();
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        PacketRead read;
        QueuedError entry;
        const QueueRead got = readQueuedError(fd, m_family, m_quoted, read, entry);
        if (got == QueueRead::Empty)
            break;
        if (got == QueueRead::Other)
            continue;
        if (!entry.fromNetwork(m_family))
            return EchoResult::sendFailed(int(entry.record.ee_errno));
        if (auto result = errorQueueAnswer(entry, read, probe.sentAt, m_family))
            return result;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    if (auto answer = connectOutcome(probe, error))
        return answer;
    // ETIMEDOUT: the kernel gave up its SYNs before the caller did; the
    // probe waits for its time-out. EHOSTUNREACH, ENETUNREACH without a
    // queued error: a local failure (no neighbour answered ARP or ND).
    if (error == ETIMEDOUT)
        return std::nullopt;
    return EchoResult::sendFailed(error);
}

ProbeAnswer TcpProbeSocket::waitProbes(std::span<const ProbeTicket> waiting, SteadyClock::time_point until)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {0, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    forgetUnawaited(waiting);
    const auto early = std::find_if(m_probes.begin(), m_probes.end(), [](const auto &entry) {
        return entry.second.early.has_value();
    });
    if (early != m_probes.end()) {
        const ProbeAnswer answer{early->first, *early->second.early};
        m_probes.erase(early);
        return answer;
    }
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<quint16> sequences;
        for (const auto &[sequence, probe] : m_probes) {
            if (!probe.socket)
                continue; // the kernel gave up on it; left to its time-out
            fds.push_back({probe.socket.get(), POLLOUT, 0});
            sequences.push_back(sequence);
        }
        if (auto none = waitReady(fds, until))
            return *none;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            Probe &probe = m_probes.at(sequences[i]);
            if (auto result = outcome(probe)) {
                const ProbeAnswer answer{sequences[i], *result};
                m_probes.erase(sequences[i]);
                return answer;
            }
            probe.socket.reset();
        }
    }
}

} // namespace platform
