#include "platform/EchoSocketOptions.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace platform {

EchoSocketOptions::EchoSocketOptions(IpAddress::Family family)
    : m_family(family)
    // A new IPv6 socket discovers path MTUs as the route says (WANT); only
    // a probe changes that, so the first ordinary request costs no call.
    , m_pmtuDiscovery(family == IpAddress::Family::V6 ? IPV6_PMTUDISC_WANT : -1)
{
}

int EchoSocketOptions::setOption(int fd, int level, int name, int value, int &current)
{
    // Socket options persist, so only changes are passed to the kernel.
    if (value == current)
        return 0;
    if (::setsockopt(fd, level, name, &value, sizeof value) < 0)
        return errno;
    current = value;
    return 0;
}

int EchoSocketOptions::apply6(int fd, int ttl, int tos, Fragmentation fragmentation)
{
    const auto set = [fd](int name, int value, int &current) {
        return setOption(fd, SOL_IPV6, name, value, current);
    };
    // IPV6_UNICAST_HOPS: -1 is the route's default; 0 is refused (EINVAL)
    // as IP_TTL refuses it.
    if (ttl == 0)
        return EINVAL;
    if (const int error = set(IPV6_UNICAST_HOPS, ttl, m_ttl))
        return error;
    if (const int error = set(IPV6_TCLASS, tos, m_tos))
        return error;
    // IPv6 routers never fragment. IPV6_DONTFRAG set: the kernel refuses a
    // packet above the path MTU with EMSGSIZE (in probing mode: above the
    // interface's MTU); clear: this host fragments it.
    const int discovery = fragmentation == Fragmentation::ProbeMtu ? IPV6_PMTUDISC_PROBE : IPV6_PMTUDISC_WANT;
    if (const int error = set(IPV6_MTU_DISCOVER, discovery, m_pmtuDiscovery))
        return error;
    return set(IPV6_DONTFRAG, fragmentation == Fragmentation::Allowed ? 0 : 1, m_dontFragment6);
}

int EchoSocketOptions::apply(int fd, int ttl, int tos, Fragmentation fragmentation)
{
    if (m_family == IpAddress::Family::V6)
        return apply6(fd, ttl, tos, fragmentation);
    const auto set = [fd](int name, int value, int &current) {
        return setOption(fd, SOL_IP, name, value, current);
    };
    // IP_TTL: EINVAL for 0 (no packet may leave with TTL 0); the request
    // then fails before anything is sent.
    if (const int error = set(IP_TTL, ttl, m_ttl))
        return error;
    if (const int error = set(IP_TOS, tos, m_tos))
        return error;
    // DO: the kernel sets DF and refuses a packet above the path MTU with
    // EMSGSIZE; PROBE: DF too, limited by the interface's MTU only; DONT:
    // DF stays clear and the packet is fragmented as needed.
    const int discovery = fragmentation == Fragmentation::ProbeMtu   ? IP_PMTUDISC_PROBE
                        : fragmentation == Fragmentation::DontFragment ? IP_PMTUDISC_DO
                                                                       : IP_PMTUDISC_DONT;
    return set(IP_MTU_DISCOVER, discovery, m_pmtuDiscovery);
}

} // namespace platform
