#include "platform/EchoSocket.h"

#include "platform/DatagramSend.h"
#include "platform/IpStatus.h"
#include "platform/PacketRead.h"
#include "platform/RawIcmpFilter.h"
#include "platform/ReceiveStamp.h"

#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Packets read per wake-up of poll() before the deadline is looked at again,
// so that a flood of foreign ICMP cannot keep a wait past its time-out.
constexpr int MaxReadsPerWake = 64;

// Stale packets (or errors) dropped before a send; the queue is bounded by
// the receive buffer, this bounds the loop should packets keep arriving.
constexpr int MaxStalePackets = 1024;

// The largest IPv4 datagram (and IPv6 packet without a jumbo payload).
constexpr std::size_t ReceiveBufferSize = 65536;

// Raw sockets see every ICMP message the host receives, so the identifier
// tells our replies from those of other programs (a concurrent `ping -f`)
// and of our other handles. A random start makes a clash with another
// process unlikely; counting up from it keeps this process's handles apart.
quint16 nextIdentifier()
{
    static std::atomic<quint16> next{quint16(std::random_device{}() ^ quint32(::getpid()))};
    return next.fetch_add(1);
}

timespec toTimespec(Clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return timespec{time_t(seconds.count()), long(nanoseconds.count())};
}

EchoResult failed(int error)
{
    return EchoResult::sendFailed(error);
}

EchoResult withOutcome(EchoOutcome outcome)
{
    return EchoResult::withOutcome(outcome);
}

// The address a socket call filled in; 0.0.0.0 when it filled in none.
IpAddress socketAddress(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return IpAddress::fromSockaddr(reinterpret_cast<const sockaddr_in6 &>(address));
    if (address.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in &>(address).sin_addr.s_addr;
    return {};
}

// IP_RECVERR_RFC4884, IPV6_RECVERR_RFC4884 (Linux 5.9): an error queue
// entry says where the extension structure of a multi-part answer starts
// in its payload (sock_extended_err.ee_rfc4884). ENOPROTOOPT on an older
// kernel: the answers come without their extensions, nothing else changes.
void enableMultipartErrors(int fd, int level, int option)
{
    const int on = 1;
    ::setsockopt(fd, level, option, &on, sizeof on);
}

// The extensions of an error queue entry: its payload is the quoted packet
// from our ICMP header on, padded to the original datagram's length, then
// the structure, where the kernel found one it could check. The kernel
// also looks for them in a parameter problem, which raw sockets do not.
icmp::Extensions entryExtensions(const sock_extended_err &error, std::span<const quint8> payload,
                                 IpAddress::Family family)
{
    const std::size_t offset = error.ee_rfc4884.len;
    if (!icmp::carriesExtensions(error.ee_type, family) || offset == 0
        || (error.ee_rfc4884.flags & SO_EE_RFC4884_FLAG_INVALID) || offset > payload.size())
        return {};
    return icmp::decodeExtensionStructure(payload.subspan(offset));
}

// The same host, whatever zone the kernel reports a global address with.
bool sameHost(const IpAddress &a, const IpAddress &b)
{
    return a.family() == b.family() && a.v6Bytes() == b.v6Bytes();
}

} // namespace

EchoSocket::EchoSocket(EchoSocketKind kind, IpAddress::Family family, UniqueFd socket,
                       UniqueFd wakeFd, quint16 identifier)
    : m_kind(kind)
    , m_family(family)
    , m_socket(std::move(socket))
    , m_wakeFd(std::move(wakeFd))
    , m_identifier(identifier)
    , m_options(family)
    , m_receiveBuffer(ReceiveBufferSize)
{
}

EchoSocket::~EchoSocket() = default;

std::shared_ptr<EchoSocket> EchoSocket::open(EchoSocketKind kind, IpAddress::Family family,
                                             int *error)
{
    // Raw: EPERM without CAP_NET_RAW, which the window's process never has;
    // its raw sockets are the probe helper's (ProbeHelperChannel).
    UniqueFd socket = openSocket(kind, family, error);
    if (!socket)
        return nullptr;

    UniqueFd wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wakeFd) {
        *error = errno;
        return nullptr;
    }
    const quint16 identifier = nextIdentifier();
    if (kind == EchoSocketKind::Raw)
        icmp::attachIdentifierFilter(socket.get(), family, identifier);
    return std::shared_ptr<EchoSocket>(new EchoSocket(kind, family, std::move(socket),
                                                      std::move(wakeFd), identifier));
}

void EchoSocket::discardQueuedPackets(int fd)
{
    // The queue is bounded by the receive buffer; the count bounds the loop
    // should packets keep arriving.
    quint8 packet[64];
    for (int i = 0; i < MaxStalePackets; ++i) {
        if (::recv(fd, packet, sizeof packet, MSG_DONTWAIT | MSG_TRUNC) >= 0)
            continue;
        // EAGAIN: the queue is empty. A datagram socket reports a pending
        // ICMP error once this way (EHOSTUNREACH, EMSGSIZE ...), its details
        // on the error queue: the packets behind it are still to go. EINTR:
        // once more.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
    }
}

UniqueFd EchoSocket::openSocket(EchoSocketKind kind, IpAddress::Family family, int *error)
{
    const int type = kind == EchoSocketKind::Datagram ? SOCK_DGRAM : SOCK_RAW;
    const bool v6 = family == IpAddress::Family::V6;
    // Datagram: EACCES outside ping_group_range. Raw: EPERM without CAP_NET_RAW.
    // Either, IPv6: EAFNOSUPPORT on a kernel without IPv6.
    UniqueFd fd(::socket(v6 ? AF_INET6 : AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC,
                         v6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP));
    if (!fd) {
        *error = errno;
        return {};
    }
    if (!configureSocket(kind, family, fd.get(), error))
        return {};
    return fd;
}

bool EchoSocket::configureSocket6(EchoSocketKind kind, int fd, int *error)
{
    // IPV6_RECVHOPLIMIT: every packet carries the hop limit it arrived with
    // (neither kind of ICMPv6 socket sees the IPv6 header).
    const int on = 1;
    if (::setsockopt(fd, SOL_IPV6, IPV6_RECVHOPLIMIT, &on, sizeof on) < 0) {
        *error = errno;
        return false;
    }
    if (kind == EchoSocketKind::Datagram) {
        // IPV6_RECVERR: ICMPv6 errors answering our requests are queued on
        // the error queue with the offender's address.
        if (::setsockopt(fd, SOL_IPV6, IPV6_RECVERR, &on, sizeof on) < 0) {
            *error = errno;
            return false;
        }
        enableMultipartErrors(fd, SOL_IPV6, IPV6_RECVERR_RFC4884);
        return true;
    }
    // A raw socket receives the errors as packets.
    icmp::passEchoAnswersOnly(fd, IpAddress::Family::V6);
    return true;
}

bool EchoSocket::configureSocket(EchoSocketKind kind, IpAddress::Family family, int fd, int *error)
{
    // Receive stamps for the round trips (see answerRoundTrip()); without
    // them the read time serves.
    enableReceiveStamps(fd);
    if (family == IpAddress::Family::V6)
        return configureSocket6(kind, fd, error);
    if (kind == EchoSocketKind::Datagram) {
        // IP_RECVERR: ICMP errors answering our requests are queued on the
        // error queue with the offender's address instead of being reduced
        // to an errno. IP_RECVTTL: every reply carries its TTL.
        const int on = 1;
        if (::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on) < 0
            || ::setsockopt(fd, SOL_IP, IP_RECVTTL, &on, sizeof on) < 0) {
            *error = errno;
            return false;
        }
        enableMultipartErrors(fd, SOL_IP, IP_RECVERR_RFC4884);
    } else {
        icmp::passEchoAnswersOnly(fd, IpAddress::Family::V4);
    }
    return true;
}

void EchoSocket::wake()
{
    // The flag is the wake-up; the eventfd only rings the bell for a poll().
    m_wakePending.store(true);
    // EAGAIN would need the counter to reach 2^64 - 1.
    while (::eventfd_write(m_wakeFd.get(), 1) < 0 && errno == EINTR) {
    }
}

void EchoSocket::close()
{
    m_closed.store(true);
    wake();
}

bool EchoSocket::consumeWake()
{
    // No system call unless a wake-up is pending.
    if (!m_wakePending.exchange(false))
        return false;
    silenceBell();
    return true;
}

void EchoSocket::silenceBell()
{
    eventfd_t value = 0;
    // EAGAIN: the bell is silent already (or its wake() has not rung it yet).
    while (::eventfd_read(m_wakeFd.get(), &value) < 0 && errno == EINTR) {
    }
}

void EchoSocket::discardErrorQueue()
{
    quint8 data[64];
    alignas(cmsghdr) char control[512];
    for (int i = 0; i < MaxStalePackets; ++i) {
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(m_socket.get(), &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0 && errno != EINTR)
            return; // EAGAIN: the queue is empty
    }
}

EchoResult EchoSocket::echo(const EchoRequest &request)
{
    std::lock_guard lock(m_sendMutex);
    if (m_closed.load() || consumeWake())
        return withOutcome(EchoOutcome::Interrupted);
    // Answers and errors still queued belong to earlier requests (answers
    // that came after their time-out, a refused packet) or to nobody (a
    // packet made to look like the answer to the next request); none may
    // pass for this one. One that slips in before the send is older than
    // the request, which answerRoundTrip() tells.
    if (m_kind == EchoSocketKind::Datagram)
        discardErrorQueue();
    discardQueuedPackets(m_socket.get());
    const ProbeSent sent = sendLocked(request);
    if (!sent.ticket)
        return sent.failure;
    return waitLocked({&*sent.ticket, 1}, sent.ticket->sentAt + request.timeout).result;
}

ProbeSent EchoSocket::sendProbe(const EchoRequest &request)
{
    std::lock_guard lock(m_sendMutex);
    if (m_closed.load() || consumeWake())
        return {std::nullopt, withOutcome(EchoOutcome::Interrupted)};
    // Queued answers and errors are left alone: they may answer probes
    // still in flight. None can pass for this one: they are older.
    return sendLocked(request);
}

ProbeAnswer EchoSocket::waitProbes(std::span<const ProbeTicket> waiting, Clock::time_point until)
{
    std::lock_guard lock(m_sendMutex);
    if (m_closed.load() || consumeWake())
        return {0, withOutcome(EchoOutcome::Interrupted)};
    return waitLocked(waiting, until);
}

ProbeSent EchoSocket::sendLocked(const EchoRequest &request)
{
    if (const int error = m_options.apply(m_socket.get(), request.ttl, request.tos, request.fragmentation()))
        return {std::nullopt, failed(error)};

    const quint16 sequence = ++m_sequence;
    const QByteArray data = request.payload();
    std::span<const quint8> payload(reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()));
    std::vector<quint8> stablePayload;
    if (request.stableFlow) {
        stablePayload = flow::stableEchoPayload(sequence, payload);
        payload = stablePayload;
    }
    // A destination of the other family cannot be reached on this socket.
    if (request.destination.family() != m_family)
        return {std::nullopt, failed(EAFNOSUPPORT)};
    sockaddr_storage to{};
    socklen_t toSize = 0;
    if (isV6()) {
        icmp::buildEcho6Request(m_request, m_identifier, sequence, payload);
        request.destination.toSockaddr(reinterpret_cast<sockaddr_in6 &>(to));
        toSize = sizeof(sockaddr_in6);
    } else {
        icmp::buildEchoRequest(m_request, m_identifier, sequence, payload);
        auto &to4 = reinterpret_cast<sockaddr_in &>(to);
        to4.sin_family = AF_INET;
        to4.sin_addr.s_addr = request.destination.v4();
        toSize = sizeof(sockaddr_in);
    }

    // An error that answered an earlier request may fail the send once;
    // see sendPastPendingErrors().
    Clock::time_point sentAt;
    const ssize_t sent = sendPastPendingErrors(m_socket.get(), m_request, to, toSize, &sentAt);
    if (sent < 0) {
        // The kernel refused the packet; nothing went out:
        //  EMSGSIZE      don't-fragment and the packet exceeds the route's MTU
        //                or a path MTU learnt from "fragmentation needed";
        //                any packet above 65535 bytes
        //  ENETUNREACH   no route to the destination
        //  EHOSTUNREACH  an "unreachable" route
        //  EACCES        a "prohibit" route, or a broadcast destination
        //  EINVAL        a "blackhole" route
        //  EPERM         an output firewall rule dropped it
        //  EINVAL        (IPv6) a link-local destination without its zone
        //  ENOBUFS, EAGAIN  the transmit queue is full
        return {std::nullopt, failed(errno)};
    }
    return {ProbeTicket{request.destination, sequence, sentAt}, {}};
}

ProbeAnswer EchoSocket::waitLocked(std::span<const ProbeTicket> waiting, Clock::time_point deadline)
{
    // On loopback, and wherever the answer beats a system call, it is queued
    // already: look before polling. This is also the one look a time-out
    // of 0 gets.
    if (auto answer = readAnswers(waiting))
        return *answer;

    pollfd fds[2] = {{m_socket.get(), POLLIN, 0}, {m_wakeFd.get(), POLLIN, 0}};
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline)
            return {0, withOutcome(EchoOutcome::TimedOut)};
        const timespec wait = toTimespec(deadline - now);
        const int ready = ::ppoll(fds, 2, &wait, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            // ENOMEM is the only other errno for valid arguments: the request
            // went out but its answer can no longer be waited for.
            EchoResult result = withOutcome(EchoOutcome::WaitFailed);
            result.error = errno;
            return {0, result};
        }
        if (fds[1].revents & POLLIN) {
            silenceBell();
            // A bell without a pending flag is late news of a wake-up that an
            // earlier call has used up: keep waiting.
            if (m_wakePending.exchange(false))
                return {0, withOutcome(EchoOutcome::Interrupted)};
        }
        if (fds[0].revents & POLLERR) {
            if (auto answer = readErrorQueue(waiting))
                return *answer;
            // A pending socket error without a queued entry (a raw socket
            // has no error queue) would keep POLLERR raised: clear it.
            clearPendingError(m_socket.get());
        }
        if (fds[0].revents & POLLIN) {
            if (auto answer = readAnswers(waiting))
                return *answer;
        }
    }
}

const ProbeTicket *EchoSocket::answeredTicket(const icmp::Message &answer,
                                              std::span<const ProbeTicket> waiting) const
{
    for (const ProbeTicket &ticket : waiting) {
        const icmp::EchoRequestKey key{ticket.destination, m_identifier, ticket.sequence,
                                       m_kind == EchoSocketKind::Raw};
        if (icmp::answers(answer, key))
            return &ticket;
    }
    return nullptr;
}

std::optional<ProbeAnswer> EchoSocket::readAnswers(std::span<const ProbeTicket> waiting)
{
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        PacketRead read;
        const ssize_t received = read.receive(m_socket.get(), m_receiveBuffer);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return std::nullopt;
            // A datagram socket also reports a queued ICMP error once through
            // an ordinary receive (EHOSTUNREACH, ENETUNREACH, EMSGSIZE,
            // EPROTO ...); the details wait on the error queue. Any other
            // errno passes (ENOMEM); the wait goes on.
            if (m_kind == EchoSocketKind::Datagram)
                return readErrorQueue(waiting);
            return std::nullopt;
        }

        // Cannot happen with a buffer of the largest datagram; a cut packet
        // is never taken for an answer all the same.
        if (read.truncated())
            continue;
        const std::span<const quint8> bytes(m_receiveBuffer.data(), std::size_t(received));
        const std::optional<icmp::Message> answer = m_kind == EchoSocketKind::Raw && !isV6()
            ? icmp::parseIpPacket(bytes)
            : parseDatagram(bytes, read);
        if (!answer)
            continue; // damaged
        const ProbeTicket *ticket = answeredTicket(*answer, waiting);
        if (!ticket)
            continue; // someone else's packet, or an answer no longer awaited
        const auto status = icmp::ipStatusFor(answer->type, answer->code, m_family);
        if (!status)
            continue;
        const auto roundTrip = read.roundTripSince(ticket->sentAt);
        if (!roundTrip)
            continue; // queued before the request left: not its answer

        EchoResult result = withOutcome(EchoOutcome::Answered);
        result.address = answer->source;
        result.status = *status;
        result.ttl = answer->ttl;
        result.roundTrip = *roundTrip;
        result.mtu = answer->mtu;
        result.extensions = answer->extensions;
        if (!icmp::isError(answer->type, m_family))
            result.data = QByteArray(reinterpret_cast<const char *>(answer->payload.data()),
                                     qsizetype(answer->payload.size()));
        return ProbeAnswer{ticket->sequence, result};
    }
    return std::nullopt;
}

std::optional<icmp::Message> EchoSocket::parseDatagram(std::span<const quint8> bytes,
                                                       const PacketRead &read) const
{
    // The ICMP message alone, as an ICMP datagram socket and any ICMPv6
    // socket hand it over: the sender comes with the address, the TTL (hop
    // limit) with the control data.
    auto answer = isV6() ? icmp::parseIcmp6Message(bytes) : icmp::parseIcmpMessage(bytes);
    if (!answer)
        return std::nullopt;
    const int ttlLevel = isV6() ? SOL_IPV6 : SOL_IP;
    const int ttlType = isV6() ? IPV6_HOPLIMIT : IP_TTL;
    const sockaddr_storage &from = read.sender();
    if (isV6())
        answer->source = IpAddress::fromSockaddr(reinterpret_cast<const sockaddr_in6 &>(from));
    else
        answer->source = reinterpret_cast<const sockaddr_in &>(from).sin_addr.s_addr;
    if (const auto ttl = read.controlInt(ttlLevel, ttlType))
        answer->ttl = quint8(*ttl);
    return answer;
}

std::optional<ProbeAnswer> EchoSocket::readErrorQueue(std::span<const ProbeTicket> waiting)
{
    for (int i = 0; i < MaxReadsPerWake; ++i) {
        PacketRead read;
        const ssize_t received = read.receive(m_socket.get(), m_receiveBuffer, MSG_ERRQUEUE);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt; // EAGAIN: the queue is empty
        }

        sock_extended_err error{};
        bool haveError = false;
        sockaddr_storage offender{};
        const int level = isV6() ? SOL_IPV6 : SOL_IP;
        const int errorType = isV6() ? IPV6_RECVERR : IP_RECVERR;
        const std::size_t offenderSize = isV6() ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        auto &msg = const_cast<msghdr &>(read.message()); // CMSG_NXTHDR takes a non-const header
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == level && c->cmsg_type == errorType && c->cmsg_len >= CMSG_LEN(sizeof error)) {
                std::memcpy(&error, CMSG_DATA(c), sizeof error);
                haveError = true;
                // SO_EE_OFFENDER: the address of the host that sent the error
                // follows the record.
                if (c->cmsg_len >= CMSG_LEN(sizeof error + offenderSize))
                    std::memcpy(&offender, CMSG_DATA(c) + sizeof error, offenderSize);
            }
        }
        if (!haveError)
            continue;

        if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
            // The kernel refused to send our packet after sendto() had taken
            // it. Such entries quote nothing to match: with one request
            // awaited (echo() emptied the queue before its send) it is that
            // one's, reported like a refusal by sendto(); with several it
            // cannot be told whose, and the probes are left to their time-out.
            if (waiting.size() == 1)
                return ProbeAnswer{waiting.front().sequence, failed(int(error.ee_errno))};
            continue;
        }
        if (error.ee_origin != (isV6() ? SO_EE_ORIGIN_ICMP6 : SO_EE_ORIGIN_ICMP))
            continue;
        // The queued payload starts with our echo request's ICMP header as
        // the router quoted it (the rest of the quote, and a multi-part
        // answer's extensions, follow); the kernel matched the identifier.
        const std::span<const quint8> quoted(m_receiveBuffer.data(), std::size_t(received));
        const auto echo = icmp::parseQuotedEcho(quoted, m_family);
        if (!echo)
            continue;
        const auto ticket = std::find_if(waiting.begin(), waiting.end(), [&](const ProbeTicket &t) {
            return t.sequence == echo->sequence && sameHost(socketAddress(read.sender()), t.destination);
        });
        if (ticket == waiting.end())
            continue;
        const auto status = icmp::ipStatusFor(error.ee_type, error.ee_code, m_family);
        if (!status || !icmp::isError(error.ee_type, m_family))
            continue;
        // The entry keeps the stamp of the ICMP error it came from.
        const auto roundTrip = read.roundTripSince(ticket->sentAt);
        if (!roundTrip)
            continue; // queued before the request left: not its answer

        EchoResult result = withOutcome(EchoOutcome::Answered);
        result.address = socketAddress(offender);
        result.status = *status;
        result.ttl = quint8(read.controlInt(level, isV6() ? IPV6_HOPLIMIT : IP_TTL).value_or(0));
        result.roundTrip = *roundTrip;
        // ee_info: the MTU a "fragmentation needed" or "packet too big" names.
        if (icmp::carriesMtu(error.ee_type, error.ee_code, m_family))
            result.mtu = error.ee_info;
        if (!read.truncated())
            result.extensions = entryExtensions(error, quoted, m_family);
        return ProbeAnswer{ticket->sequence, result};
    }
    return std::nullopt;
}

} // namespace platform
