/*
 * Takes one message off a socket's error queue and turns it into a QueuedError. readQueuedError()
 * receives the message, searches its control data for the error record, then fills in the
 * addresses and port through addressOf() and portOf(). The quoted bytes are a view into the
 * caller's buffer, so they last only until that buffer is reused or freed.
 */
#include "platform/QueuedError.h"

#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

bool QueuedError::fromNetwork(IpAddress::Family family) const
{
    // The origin must fit the family asked about: an ICMP record tested as V6 gives false.
    return record.ee_origin == (family == IpAddress::Family::V6 ? SO_EE_ORIGIN_ICMP6 : SO_EE_ORIGIN_ICMP);
}

QueueRead readQueuedError(int fd, IpAddress::Family family, std::span<std::uint8_t> buffer,
                          PacketRead &read, QueuedError &out)
{
    ssize_t received = -1;
    do {
        received = read.receive(fd, buffer, MSG_ERRQUEUE);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
        return QueueRead::Empty; // EAGAIN

    const bool v6 = family == IpAddress::Family::V6;
    const int level = v6 ? SOL_IPV6 : SOL_IP;
    const int type = v6 ? IPV6_RECVERR : IP_RECVERR;
    const std::size_t offenderSize = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    bool haveRecord = false;
    // Zeroed, so a record without a full offender address leaves the family unset and addressOf()
    // returns a default address.
    sockaddr_storage offender{};
    auto &msg = const_cast<msghdr &>(read.message()); // CMSG_NXTHDR takes a non-const header
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != level || c->cmsg_type != type || c->cmsg_len < CMSG_LEN(sizeof out.record))
            continue;
        std::memcpy(&out.record, CMSG_DATA(c), sizeof out.record);
        haveRecord = true;
        // SO_EE_OFFENDER: the address of the host that sent the error
        // follows the record.
        if (c->cmsg_len >= CMSG_LEN(sizeof out.record + offenderSize))
            std::memcpy(&offender, CMSG_DATA(c) + sizeof out.record, offenderSize);
    }
    // Here out is still as the caller passed it.
    if (!haveRecord)
        return QueueRead::Other;
    out.offender = addressOf(offender);
    out.destination = addressOf(read.sender());
    out.destinationPort = portOf(read.sender());
    // Caps the length at the buffer: 100 received with a 64-byte buffer quotes 64.
    out.quoted = buffer.first(std::min(std::size_t(received), buffer.size()));
    return QueueRead::Entry;
}

IpAddress addressOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return IpAddress::fromSockaddr(reinterpret_cast<const sockaddr_in6 &>(address));
    if (address.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in &>(address).sin_addr.s_addr;
    return {};
}

std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    // Ports are stored in network byte order: bytes 0x01 0xBB give 443.
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    return 0;
}

bool sameHost(const IpAddress &a, const IpAddress &b)
{
    // Comparing families keeps an IPv4 address from equalling an IPv6 one, whatever their bytes.
    return a.family() == b.family() && a.v6Bytes() == b.v6Bytes();
}

} // namespace platform
