#include "PacketCapture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>

#include <netinet/in.h>

#include <array>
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

// A probe to `destination` in an IP packet: its flow, where it is an ICMP
// echo request, a UDP datagram or a TCP SYN (no ACK).
std::optional<PacketCapture::Flow> parseFlow(const std::uint8_t *packet, std::size_t size,
                                             const IpAddress &destination)
{
    PacketCapture::Flow flow;
    const std::uint8_t *l4 = nullptr;
    std::size_t l4Size = 0;
    if (destination.isV4()) {
        if (size < 20 || (packet[0] >> 4) != 4 || std::memcmp(packet + 16, destination.v6Bytes().data(), 4) != 0)
            return std::nullopt;
        const std::size_t header = std::size_t(packet[0] & 0x0f) * 4;
        if (size < header + 8)
            return std::nullopt;
        std::uint32_t source = 0;
        std::memcpy(&source, packet + 12, 4);
        flow.source = IpAddress(source);
        flow.protocol = packet[9];
        l4 = packet + header;
        l4Size = size - header;
    } else {
        // No extension headers on the testbed's probes.
        if (size < 48 || (packet[0] >> 4) != 6 || std::memcmp(packet + 24, destination.v6Bytes().data(), 16) != 0)
            return std::nullopt;
        std::array<std::uint8_t, 16> source{};
        std::memcpy(source.data(), packet + 8, 16);
        flow.source = IpAddress::fromV6(source);
        flow.protocol = packet[6];
        flow.flowLabel = std::uint32_t(packet[1] & 0x0f) << 16 | std::uint32_t(packet[2]) << 8 | packet[3];
        l4 = packet + 40;
        l4Size = size - 40;
    }
    switch (flow.protocol) {
    case IPPROTO_ICMP:
    case IPPROTO_ICMPV6:
        if (l4[0] != (flow.protocol == IPPROTO_ICMP ? 8 : 128))
            return std::nullopt;
        flow.checksum = word(l4 + 2);
        flow.identifier = word(l4 + 4);
        return flow;
    case IPPROTO_TCP:
        // Flags (byte 13): SYN without ACK; the resets that end a probe are
        // no probes.
        if (l4Size < 14 || (l4[13] & 0x12) != 0x02)
            return std::nullopt;
        [[fallthrough]];
    case IPPROTO_UDP:
        flow.sourcePort = word(l4);
        flow.destinationPort = word(l4 + 2);
        return flow;
    default:
        return std::nullopt;
    }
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
    // Room for every probe of a test's rounds until takeFlows() (root may
    // pass net.core.rmem_max; where it may not, the default buffer stays).
    const int buffer = 8 << 20;
    if (m_socket)
        ::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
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
        const std::size_t size = receive(packet, sizeof packet);
        if (size == 0)
            continue;
        if (const auto echo = parseEcho(packet, size, m_destination))
            echoes.push_back(*echo);
    }
    return echoes;
}

std::size_t PacketCapture::receive(std::uint8_t *packet, std::size_t size)
{
    // Bounded: a queue that keeps filling is left for the next call.
    for (int i = 0; i < 4096; ++i) {
        sockaddr_ll from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(m_socket.get(), packet, size, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (got < 0)
            return 0; // EAGAIN: nothing left
        // The probe as it arrived from the router, not a copy leaving this
        // host (the destination sends nothing to itself over the link).
        if (got > 0 && from.sll_pkttype != PACKET_OUTGOING)
            return std::size_t(got);
    }
    return 0;
}

std::vector<PacketCapture::Flow> PacketCapture::takeFlows()
{
    std::vector<Flow> flows;
    std::uint8_t packet[2048];
    // More than a large buffer holds: probes that keep coming are left.
    for (int i = 0; i < 65536; ++i) {
        const std::size_t size = receive(packet, sizeof packet);
        if (size == 0)
            break;
        if (const auto flow = parseFlow(packet, size, m_destination))
            flows.push_back(*flow);
    }
    return flows;
}
