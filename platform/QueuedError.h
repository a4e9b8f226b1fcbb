#pragma once

#include "platform/IpAddress.h"
#include "platform/PacketRead.h"

#include <linux/errqueue.h>

#include <cstdint>
#include <span>

// One entry of a socket's error queue (IP_RECVERR, IPV6_RECVERR), as UDP
// and TCP probe sockets read the ICMP errors their probes caused, the way
// tracepath does: the error record (origin, errno, ICMP type and code), the
// host that sent it, the probe's destination and port as the kernel kept
// them, and what of the probe the error quoted. No Qt here.
namespace platform {

struct QueuedError {
    sock_extended_err record{};
    IpAddress offender;             // the router or host that sent the ICMP error
    IpAddress destination;          // the probe's destination
    std::uint16_t destinationPort = 0;
    // What the error quoted of the probe, as far as the buffer reaches:
    // UDP, the payload after the UDP header; TCP, from the TCP header on.
    std::span<const std::uint8_t> quoted;

    // An ICMP (ICMPv6) error from the network, not one of this host's own
    // refusals (SO_EE_ORIGIN_LOCAL).
    bool fromNetwork(IpAddress::Family family) const;
};

enum class QueueRead {
    Empty,  // nothing (more) queued
    Entry,  // `out` holds the entry
    Other,  // an entry without an error record: skip it
};

// Reads one entry without waiting into `buffer` (which `out.quoted` then
// points into), with its stamp and TTL in `read`.
QueueRead readQueuedError(int fd, IpAddress::Family family, std::span<std::uint8_t> buffer,
                          PacketRead &read, QueuedError &out);

// The address and port of a socket address the kernel filled in (0.0.0.0
// and 0 when it filled in none).
IpAddress addressOf(const sockaddr_storage &address);
std::uint16_t portOf(const sockaddr_storage &address);

// The same host, whatever zone the kernel reports a global address with.
bool sameHost(const IpAddress &a, const IpAddress &b);

} // namespace platform
