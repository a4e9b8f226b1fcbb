#include "helper/ProbeServer.h"

#include "platform/IcmpPacket.h"
#include "platform/PacketRead.h"
#include "platform/ProbeFlow.h"

#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

using namespace platform;

namespace {

// Packets read per wake-up before the window's requests are looked at
// again, so that a flood of foreign ICMP cannot starve them.
constexpr int MaxReadsPerWake = 64;

// The largest IPv4 datagram (and IPv6 packet without a jumbo payload).
constexpr std::size_t ReceiveBufferSize = 65536;

std::int64_t nanoseconds(ProbeServer::Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

timespec toTimespec(ProbeServer::Clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return timespec{time_t(seconds.count()), long(rest.count())};
}

} // namespace

ProbeServer::ProbeServer(UniqueFd channel, RawSocket raw4, RawSocket raw6, std::uint16_t identifier)
    : m_channel(std::move(channel))
    , m_raw4(std::move(raw4), IpAddress::Family::V4)
    , m_raw6(std::move(raw6), IpAddress::Family::V6)
    , m_identifier(identifier)
    , m_rate(Burst, Interval, Clock::now())
    , m_buffer(std::max(probe::MaxRequestSize + 1, ReceiveBufferSize))
{
}

int ProbeServer::run()
{
    if (!reply(probe::Hello{m_raw4.raw.error, m_raw6.raw.error}))
        return 0;
    while (m_open) {
        const Clock::time_point now = Clock::now();
        m_table.expire(now);
        // Over the rate the requests wait in the pair (the window waits for
        // each one's Sent), so a flood only slows down.
        const Clock::time_point nextRequest = m_rate.nextAllowed(now);
        const bool takesRequests = nextRequest <= now;
        std::optional<Clock::time_point> wakeAt = m_table.nextExpiry();
        if (!takesRequests && (!wakeAt || nextRequest < *wakeAt))
            wakeAt = nextRequest;

        // POLLHUP comes whatever is asked for: the window's end is closed.
        pollfd fds[3] = {{m_channel.get(), short(takesRequests ? POLLIN : 0), 0},
                         {m_raw4.raw.fd.get(), POLLIN, 0},
                         {m_raw6.raw.fd.get(), POLLIN, 0}};
        const timespec wait = wakeAt ? toTimespec(std::max(*wakeAt - now, Clock::duration::zero())) : timespec{};
        if (::ppoll(fds, 3, wakeAt ? &wait : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            return 1; // ENOMEM: nothing more can be waited for
        }
        if (fds[1].revents & POLLIN)
            readAnswers(m_raw4);
        if (fds[2].revents & POLLIN)
            readAnswers(m_raw6);
        if (fds[0].revents & POLLIN)
            m_open = takeRequest();
        else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            m_open = false;
    }
    return 0;
}

bool ProbeServer::takeRequest()
{
    // No room for control data: descriptors or credentials sent along are
    // discarded by the kernel, which says so with MSG_CTRUNC.
    iovec iov{m_buffer.data(), probe::MaxRequestSize + 1};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    const ssize_t received = ::recvmsg(m_channel.get(), &msg, MSG_DONTWAIT);
    if (received < 0)
        return errno == EAGAIN || errno == EINTR; // ECONNRESET ...: the window is gone
    // The end of the pair (and an empty message, which cannot be told from it).
    if (received == 0)
        return false;
    const Clock::time_point now = Clock::now();
    m_rate.take(now);
    const std::span<const std::uint8_t> bytes(m_buffer.data(), std::size_t(received));
    std::variant<probe::ProbeRequest, probe::Refused> decoded = probe::decodeRequest(bytes);
    if (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) {
        const std::uint32_t token = bytes.size() >= probe::HeaderSize
            ? std::uint32_t(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7]
            : 0;
        decoded = probe::Refused{token, msg.msg_flags & MSG_CTRUNC ? probe::Refusal::Ancillary
                                                                   : probe::Refusal::Oversized};
    }
    if (const auto *refused = std::get_if<probe::Refused>(&decoded))
        return reply(*refused);
    serve(std::get<probe::ProbeRequest>(decoded));
    return m_open;
}

void ProbeServer::serve(const probe::ProbeRequest &request)
{
    Family &family = familyOf(request.destination);
    if (!family.raw.fd) {
        reply(probe::Sent{request.token, family.raw.error, 0});
        return;
    }
    const Fragmentation fragmentation = request.probeMtu   ? Fragmentation::ProbeMtu
                                      : request.dontFragment ? Fragmentation::DontFragment
                                                             : Fragmentation::Allowed;
    if (const int error = family.options.apply(family.raw.fd.get(), request.ttl, request.tos, fragmentation)) {
        reply(probe::Sent{request.token, error, 0});
        return;
    }
    const std::uint16_t sequence = ++m_sequence;
    const std::vector<std::uint8_t> payload = request.stableChecksum
        ? flow::stableEchoPayload(sequence, request.payload)
        : request.payload;
    if (family.v6)
        icmp::buildEcho6Request(m_echo, m_identifier, sequence, payload);
    else
        icmp::buildEchoRequest(m_echo, m_identifier, sequence, payload);
    sockaddr_storage to{};
    const socklen_t toSize = socklen_t(request.destination.toSockaddr(to));
    Clock::time_point sentAt;
    ssize_t sent = -1;
    do {
        sentAt = Clock::now();
        sent = ::sendto(family.raw.fd.get(), m_echo.data(), m_echo.size(), 0,
                        reinterpret_cast<const sockaddr *>(&to), toSize);
    } while (sent < 0 && errno == EINTR);
    // Refused by the kernel, nothing went out: EMSGSIZE (don't fragment
    // over the MTU), ENETUNREACH, EHOSTUNREACH, EACCES (prohibit route,
    // broadcast), EINVAL (blackhole route, an IPv6 link-local address
    // without its zone), EPERM (a firewall rule), ENOBUFS.
    if (sent < 0) {
        reply(probe::Sent{request.token, errno, 0});
        return;
    }
    m_table.add({request.token, request.destination, sequence, sentAt,
                 sentAt + std::chrono::milliseconds(request.timeoutMs)});
    reply(probe::Sent{request.token, 0, nanoseconds(sentAt)});
}

void ProbeServer::readAnswers(Family &family)
{
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        PacketRead read;
        const ssize_t received = read.receive(family.raw.fd.get(), {m_buffer.data(), ReceiveBufferSize});
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: the queue is empty
        }
        // Cannot happen with a buffer of the largest datagram; a cut packet
        // is never taken for an answer all the same.
        if (read.truncated())
            continue;
        const std::optional<icmp::Message> answer = parse(family, std::size_t(received), read);
        if (!answer)
            continue; // damaged
        const ProbeTable::Probe *probe = m_table.find(*answer, m_identifier);
        if (!probe)
            continue; // someone else's packet, or a probe forgotten
        const IpAddress::Family ipFamily = family.v6 ? IpAddress::Family::V6 : IpAddress::Family::V4;
        const auto status = icmp::ipStatusFor(answer->type, answer->code, ipFamily);
        if (!status)
            continue;
        const auto roundTrip = read.roundTripSince(probe->sentAt);
        if (!roundTrip)
            continue; // queued before the probe was sent: not its answer; the probe waits on
        // The kernel's receive stamp, on the steady clock of the send stamp.
        probe::Answer report{probe->token,
                             *status,
                             answer->source,
                             answer->ttl,
                             nanoseconds(probe->sentAt),
                             nanoseconds(probe->sentAt + *roundTrip),
                             {},
                             answer->mtu,
                             {answer->extensionStructure.begin(), answer->extensionStructure.end()}};
        if (!icmp::isError(answer->type, ipFamily))
            report.data.assign(answer->payload.begin(), answer->payload.end());
        m_table.remove(probe);
        if (!reply(report))
            return;
    }
}

std::optional<icmp::Message> ProbeServer::parse(const Family &family, std::size_t size,
                                                const PacketRead &read) const
{
    const std::span<const std::uint8_t> bytes(m_buffer.data(), size);
    if (!family.v6)
        return icmp::parseIpPacket(bytes); // the IP header gives source and TTL
    // An ICMPv6 socket hands over the message alone: the sender comes with
    // the address, the hop limit with the control data.
    auto answer = icmp::parseIcmp6Message(bytes);
    if (!answer)
        return std::nullopt;
    answer->source = IpAddress::fromSockaddr(reinterpret_cast<const sockaddr_in6 &>(read.sender()));
    if (const auto hopLimit = read.controlInt(SOL_IPV6, IPV6_HOPLIMIT))
        answer->ttl = std::uint8_t(*hopLimit);
    return answer;
}

bool ProbeServer::reply(const probe::Reply &reply)
{
    // Blocking: a window that reads nothing holds up only its own helper.
    // EPIPE, ECONNRESET: the window is gone.
    const std::vector<std::uint8_t> bytes = probe::encodeReply(reply);
    ssize_t sent = -1;
    do {
        sent = ::send(m_channel.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    m_open = m_open && sent >= 0;
    return m_open;
}
