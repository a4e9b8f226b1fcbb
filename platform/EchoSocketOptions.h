#pragma once

#include "platform/IpAddress.h"

// The per-request options of an ICMP or ICMPv6 socket (TTL or hop limit,
// TOS or traffic class, fragmentation), remembered so that only changes
// reach the kernel. Shared by the in-process echo sockets and the probe
// helper's raw sockets; no Qt here. Not thread-safe: one per socket, used
// by whoever sends on it.
namespace platform {

// How a request may be fragmented on its way.
enum class Fragmentation {
    Allowed,      // DF clear (IPv4); this host fragments what exceeds the path MTU
    DontFragment, // DF set; a packet above the path MTU the kernel knows is refused (EMSGSIZE)
    // DF set in the kernel's probing mode (IP_PMTUDISC_PROBE,
    // IPV6_PMTUDISC_PROBE): only the interface's MTU limits the packet, so
    // a path MTU cached from earlier answers (this run's or another
    // program's) neither refuses nor shrinks a probe of the path.
    ProbeMtu,
};

class EchoSocketOptions {
public:
    explicit EchoSocketOptions(IpAddress::Family family);

    // Sets them on fd; 0 or the errno of the refused option (EINVAL for a
    // TTL of 0: no packet may leave with it). ttl -1: the route's default.
    int apply(int fd, int ttl, int tos, Fragmentation fragmentation);

private:
    int apply6(int fd, int ttl, int tos, Fragmentation fragmentation);
    // Sets a socket option unless `current` says it has that value already;
    // 0 or the errno.
    static int setOption(int fd, int level, int name, int value, int &current);

    const IpAddress::Family m_family;
    int m_ttl = -2;           // last value set (IPv6: hop limit), -2 = unknown
    int m_tos = -1;           // -1 = unknown
    int m_pmtuDiscovery = -1; // IP_MTU_DISCOVER, IPv6: IPV6_MTU_DISCOVER; -1 = unknown
    int m_dontFragment6 = -1; // IPV6_DONTFRAG; -1 = unknown
};

} // namespace platform
