#include "PacketCapture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <optional>

using platform::IpAddress;
using platform::UniqueFd;

namespace {

std::uint16_t word(const std::uint8_t *bytes)
{
    return std::uint16_t(bytes[0] << 8 | bytes[1]);
}

// An echo request to `destination` in an IP packet, as a cooked AF_PACKET
// socket hands it over (from the IP header on).
std::optional<PacketCapture::Echo> parseEcho(const std::uint8_t *packet, std::size_t size,
                                             const IpAddress &destination)
{
    const std::uint8_t *icmp = nullptr;
    if (destination.isV4()) {
        if (size < 20 || (packet[0] >> 4) != 4 || packet[9] != 1)
            return std::nullopt;
        const std::size_t header = std::size_t(packet[0] & 0x0f) * 4;
        if (size < header + 8 || std::memcmp(packet + 16, destination.v6Bytes().data(), 4) != 0)
            return std::nullopt;
        icmp = packet + header;
        if (icmp[0] != 8)
            return std::nullopt;
    } else {
        // No extension headers on the testbed's echo requests.
        if (size < 48 || (packet[0] >> 4) != 6 || packet[6] != 58
            || std::memcmp(packet + 24, destination.v6Bytes().data(), 16) != 0)
            return std::nullopt;
        icmp = packet + 40;
        if (icmp[0] != 128)
            return std::nullopt;
    }
    return PacketCapture::Echo{word(icmp + 4), word(icmp + 6), word(icmp + 2)};
}

} // namespace

PacketCapture::PacketCapture(const std::string &netns, const IpAddress &destination, std::string *why)
    : m_destination(destination)
{
    UniqueFd home(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC));
    UniqueFd target(::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC));
    if (!home || !target || ::setns(target.get(), CLONE_NEWNET) < 0) {
        *why = "cannot enter namespace " + netns + ": " + std::strerror(errno);
        return;
    }
    const int protocol = htons(destination.isV4() ? ETH_P_IP : ETH_P_IPV6);
    m_socket = UniqueFd(::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
    if (!m_socket)
        *why = std::string("cannot open a packet socket: ") + std::strerror(errno);
    if (::setns(home.get(), CLONE_NEWNET) < 0) {
        *why = std::string("cannot return to the test's namespace: ") + std::strerror(errno);
        m_socket.reset();
    }
}

std::vector<PacketCapture::Echo> PacketCapture::take(std::size_t count, std::chrono::milliseconds within)
{
    std::vector<Echo> echoes;
    const auto until = std::chrono::steady_clock::now() + within;
    std::uint8_t packet[2048];
    while (echoes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{m_socket.get(), POLLIN, 0};
        if (::poll(&ready, 1, int(left.count())) <= 0)
            continue;
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size = ::recvfrom(m_socket.get(), packet, sizeof packet, 0,
                                        reinterpret_cast<sockaddr *>(&from), &fromSize);
        // The request as it arrived from the router, not a copy leaving
        // this host (h2 sends nothing to itself over the link).
        if (size <= 0 || from.sll_pkttype == PACKET_OUTGOING)
            continue;
        if (const auto echo = parseEcho(packet, std::size_t(size), m_destination))
            echoes.push_back(*echo);
    }
    return echoes;
}
