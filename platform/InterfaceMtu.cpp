#include "platform/InterfaceMtu.h"

#include "platform/UniqueFd.h"

#include <cstring>
#include <memory>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The source address the kernel picks for the destination: connect() on a
// UDP socket does the routing lookup and sends nothing.
//   ENETUNREACH, EHOSTUNREACH  no route: nothing
//   EINVAL, EACCES             a blackhole or prohibit route: nothing
std::optional<sockaddr_storage> sourceTowards(const IpAddress &destination)
{
    sockaddr_storage peer{};
    const std::size_t peerSize = destination.toSockaddr(peer);
    UniqueFd socket(::socket(peer.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!socket)
        return std::nullopt;
    // Any port: the route does not depend on it, and nothing is sent.
    if (peer.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(peer).sin6_port = htons(9);
    else
        reinterpret_cast<sockaddr_in &>(peer).sin_port = htons(9);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&peer), socklen_t(peerSize)) != 0)
        return std::nullopt;
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr *>(&local), &localSize) != 0)
        return std::nullopt;
    return local;
}

// The same address bytes (a link-local address's zone is the device itself).
bool sameAddress(const sockaddr *address, const sockaddr_storage &wanted)
{
    if (!address || address->sa_family != wanted.ss_family)
        return false;
    if (address->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr
            == reinterpret_cast<const sockaddr_in &>(wanted).sin_addr.s_addr;
    if (address->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6 &>(wanted).sin6_addr, sizeof(in6_addr))
            == 0;
    return false;
}

} // namespace

std::optional<std::string> outgoingDevice(const IpAddress &destination)
{
    const auto source = sourceTowards(destination);
    if (!source)
        return std::nullopt;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs *)> owner(list, ::freeifaddrs);
    // The kernel picks the source from the outgoing device's own addresses
    // where it has one of the family (RFC 6724 rule 5 for IPv6), so the
    // device holding the source is the one the route names.
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (sameAddress(entry->ifa_addr, *source))
            return std::string(entry->ifa_name);
    }
    return std::nullopt;
}

std::optional<int> deviceMtu(const std::string &device)
{
    if (device.empty() || device.size() >= IFNAMSIZ)
        return std::nullopt;
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return std::nullopt;
    ifreq request{};
    std::memcpy(request.ifr_name, device.data(), device.size());
    // ENODEV: no such device (it went away since the look-up).
    if (::ioctl(socket.get(), SIOCGIFMTU, &request) != 0)
        return std::nullopt;
    return request.ifr_mtu;
}

std::optional<int> interfaceMtuTowards(const IpAddress &destination)
{
    const auto device = outgoingDevice(destination);
    return device ? deviceMtu(*device) : std::nullopt;
}

} // namespace platform
