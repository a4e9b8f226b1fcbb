#pragma once

#include "platform/IpAddress.h"

// The per-request options of an ICMP or ICMPv6 socket (TTL or hop limit,
// TOS or traffic class, don't-fragment), remembered so that only changes
// reach the kernel. Shared by the in-process echo sockets and the probe
// helper's raw sockets; no Qt here. Not thread-safe: one per socket, used
// by whoever sends on it.
namespace platform {

class EchoSocketOptions {
public:
    explicit EchoSocketOptions(IpAddress::Family family) : m_family(family) {}

    // Sets them on fd; 0 or the errno of the refused option (EINVAL for a
    // TTL of 0: no packet may leave with it). ttl -1: the route's default.
    int apply(int fd, int ttl, int tos, bool dontFragment);

private:
    int apply6(int fd, int ttl, int tos, bool dontFragment);
    // Sets a socket option unless `current` says it has that value already;
    // 0 or the errno.
    static int setOption(int fd, int level, int name, int value, int &current);

    const IpAddress::Family m_family;
    int m_ttl = -2;           // last value set (IPv6: hop limit), -2 = unknown
    int m_tos = -1;           // -1 = unknown
    int m_pmtuDiscovery = -1; // IPv6: IPV6_DONTFRAG; -1 = unknown
};

} // namespace platform
