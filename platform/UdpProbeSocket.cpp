#include "platform/UdpProbeSocket.h"

#include "platform/DatagramSend.h"
#include "platform/ErrorQueueAnswer.h"
#include "platform/QueuedError.h"
#include "platform/ReceiveStamp.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Error queue entries and datagrams read per wake-up of poll(), so that a
// flood cannot keep a wait past its deadline.
constexpr int MaxReadsPerWake = 64;

// What of a probe an error may quote and is worth reading: the tag is at
// its start.
constexpr std::size_t QuotedBufferSize = 64;

} // namespace

UdpProbeSocket::UdpProbeSocket(IpAddress::Family family, const ProbeFlow &flow, UniqueFd socket,
                               std::unique_ptr<WakeBell> bell)
    : TransportChannel(family, flow, std::move(bell))
    , m_socket(std::move(socket))
    , m_options(family)
    , m_quoted(QuotedBufferSize)
{
}

std::shared_ptr<UdpProbeSocket> UdpProbeSocket::open(IpAddress::Family family, const ProbeFlow &flow, int *error)
{
    const bool v6 = family == IpAddress::Family::V6;
    // EAFNOSUPPORT: a kernel without IPv6; EMFILE, ENFILE, ENOBUFS: out of
    // descriptors or memory. EACCES, EPERM: a security module (SELinux,
    // AppArmor, seccomp) forbids UDP sockets to this program.
    UniqueFd socket(::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!socket) {
        *error = errno;
        return nullptr;
    }
    const int fd = socket.get();
    enableReceiveStamps(fd);
    // RECVERR: the ICMP errors our probes cause are queued with the
    // offender's address instead of being reduced to an errno; RECVTTL
    // (RECVHOPLIMIT): each carries the TTL it arrived with.
    const int on = 1;
    const int level = v6 ? SOL_IPV6 : SOL_IP;
    if (::setsockopt(fd, level, v6 ? IPV6_RECVERR : IP_RECVERR, &on, sizeof on) < 0
        || ::setsockopt(fd, level, v6 ? IPV6_RECVHOPLIMIT : IP_RECVTTL, &on, sizeof on) < 0) {
        *error = errno;
        return nullptr;
    }
    auto bell = WakeBell::make(error);
    if (!bell)
        return nullptr;
    return std::shared_ptr<UdpProbeSocket>(new UdpProbeSocket(family, flow, std::move(socket), std::move(bell)));
}

ProbeSent UdpProbeSocket::sendProbe(const EchoRequest &request)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {std::nullopt, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    if (request.destination.family() != m_family)
        return {std::nullopt, EchoResult::sendFailed(EAFNOSUPPORT)};
    if (const int error = m_options.apply(m_socket.get(), request.ttl, request.tos, request.fragmentation()))
        return {std::nullopt, EchoResult::sendFailed(error)};

    // 0 is never used: a varying flow's port counts from sequence 1.
    if (++m_sequence == 0)
        ++m_sequence;
    const quint16 sequence = m_sequence;
    // The UDP header is as long as the ICMP echo header, so the data fitted
    // to a packet size fits a UDP probe of that size as well.
    const QByteArray data = request.payload();
    const std::vector<quint8> payload = flow::udpProbePayload(
        sequence, {reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size())});
    sockaddr_storage to{};
    const socklen_t toSize = socketAddress(request.destination, m_flow.udpPort(sequence), to);
    SteadyClock::time_point sentAt;
    // The first send binds the socket to its source port, which every
    // later probe keeps. Refusals as for ICMP (EchoSocket::sendLocked):
    // EMSGSIZE, ENETUNREACH, EHOSTUNREACH, EACCES (a prohibit route or an
    // output firewall rule), EINVAL (blackhole), ENOBUFS.
    if (sendPastPendingErrors(m_socket.get(), payload, to, toSize, &sentAt) < 0)
        return {std::nullopt, EchoResult::sendFailed(errno)};
    return {ProbeTicket{request.destination, sequence, sentAt}, {}};
}

ProbeAnswer UdpProbeSocket::waitProbes(std::span<const ProbeTicket> waiting, SteadyClock::time_point until)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {0, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    // Answers queued before the call (on loopback, at once) come first.
    if (auto answer = readErrorQueue(waiting))
        return *answer;
    std::vector<pollfd> fds{{m_socket.get(), POLLIN, 0}};
    for (;;) {
        if (auto none = waitReady(fds, until))
            return *none;
        if (fds[0].revents & POLLIN)
            discardReceived();
        if (auto answer = readErrorQueue(waiting))
            return *answer;
        // A pending error without a queued entry would keep POLLERR raised.
        if (fds[0].revents & POLLERR)
            clearPendingError(m_socket.get());
    }
}

void UdpProbeSocket::discardReceived()
{
    // A UDP service that answers a probe: traceroute takes that for the
    // destination as well, but no probe goes to a port with a service on
    // purpose; the datagram is dropped (and the probe times out). A read
    // that fails reports a pending error, whose entry the error queue has.
    quint8 datagram[64];
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        if (::recv(m_socket.get(), datagram, sizeof datagram, MSG_DONTWAIT | MSG_TRUNC) < 0 && errno != EINTR)
            return;
    }
}

const ProbeTicket *UdpProbeSocket::answeredTicket(const QueuedError &entry, std::span<const ProbeTicket> waiting) const
{
    const std::optional<quint16> tagged = flow::udpProbeSequence(entry.quoted);
    const auto answers = [&](const ProbeTicket &ticket) {
        if (!sameHost(entry.destination, ticket.destination))
            return false;
        if (tagged)
            return *tagged == ticket.sequence;
        // No tag quoted: the port tells a varying flow's probes apart; a
        // stable flow's only when one is awaited.
        return entry.destinationPort == m_flow.udpPort(ticket.sequence) && (!m_flow.stable || waiting.size() == 1);
    };
    const auto ticket = std::find_if(waiting.begin(), waiting.end(), answers);
    return ticket == waiting.end() ? nullptr : &*ticket;
}

std::optional<ProbeAnswer> UdpProbeSocket::readErrorQueue(std::span<const ProbeTicket> waiting)
{
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        PacketRead read;
        QueuedError entry;
        const QueueRead got = readQueuedError(m_socket.get(), m_family, m_quoted, read, entry);
        if (got == QueueRead::Empty)
            return std::nullopt;
        if (got == QueueRead::Other)
            continue;
        if (!entry.fromNetwork(m_family)) {
            // SO_EE_ORIGIN_LOCAL: the kernel refused a probe after sendto()
            // took it (EMSGSIZE from a path MTU learnt meanwhile). It
            // quotes nothing to match: with one probe awaited it is that
            // one's; with several they are left to their time-out.
            if (waiting.size() == 1)
                return ProbeAnswer{waiting.front().sequence, EchoResult::sendFailed(int(entry.record.ee_errno))};
            continue;
        }
        const ProbeTicket *ticket = answeredTicket(entry, waiting);
        if (!ticket)
            continue; // an answer no longer awaited
        if (auto result = errorQueueAnswer(entry, read, ticket->sentAt, m_family))
            return ProbeAnswer{ticket->sequence, *result};
    }
    return std::nullopt;
}

} // namespace platform
