#include "platform/IcmpPacket.h"
#include "platform/ProbeFlow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sequence numbers where a carry or a sign would show: the first, a byte
// boundary, the middle, the last, and the ones' complement "negative zero".
const std::uint16_t Sequences[] = {0, 1, 2, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 0x1234};

// The trace's payload: "Vel" and two zero bytes.
const Bytes Payload = {0x56, 0x65, 0x6c, 0x00, 0x00};

std::uint16_t echoChecksum(std::uint16_t identifier, std::uint16_t sequence, const Bytes &payload)
{
    Bytes request;
    icmp::buildEchoRequest(request, identifier, sequence, payload);
    return std::uint16_t(request[2] << 8 | request[3]);
}

// The UDP checksum (RFC 768) of a datagram from 198.18.1.2:40000 to
// 198.18.4.2:33434, over the IPv4 pseudo-header, the header and the payload.
std::uint16_t udpChecksum(const Bytes &payload)
{
    const auto length = std::uint16_t(8 + payload.size());
    Bytes bytes = {
        198, 18, 1, 2,                                 // source address
        198, 18, 4, 2,                                 // destination address
        0, 17,                                         // zero, protocol UDP
        std::uint8_t(length >> 8), std::uint8_t(length), // UDP length
        0x9c, 0x40,                                    // source port 40000
        0x82, 0x9a,                                    // destination port 33434
        std::uint8_t(length >> 8), std::uint8_t(length), // length
        0, 0,                                          // checksum, zero while summed
    };
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return icmp::checksum(bytes);
}

TEST(ProbeFlow, aStableEchoKeepsItsChecksumOverEverySequence)
{
    const std::uint16_t first = echoChecksum(0x4242, 0, flow::stableEchoPayload(0, Payload));
    for (const std::uint16_t sequence : Sequences) {
        const Bytes payload = flow::stableEchoPayload(sequence, Payload);
        EXPECT_EQ(echoChecksum(0x4242, sequence, payload), first) << "sequence " << sequence;
        // Only the first word is the compensation; the rest is the data.
        ASSERT_EQ(payload.size(), Payload.size());
        EXPECT_EQ(Bytes(payload.begin() + 2, payload.end()), Bytes(Payload.begin() + 2, Payload.end()));
    }
}

TEST(ProbeFlow, aShortEchoPayloadIsPaddedToTheCompensation)
{
    for (const Bytes &data : {Bytes{}, Bytes{0x56}}) {
        const Bytes payload = flow::stableEchoPayload(0x0102, data);
        EXPECT_EQ(payload, (Bytes{0xFE, 0xFD}));
        EXPECT_EQ(echoChecksum(7, 0x0102, payload), echoChecksum(7, 9, flow::stableEchoPayload(9, data)));
    }
}

TEST(ProbeFlow, aUdpProbeKeepsItsChecksumAndNamesItsSequence)
{
    const std::uint16_t first = udpChecksum(flow::udpProbePayload(0, Payload));
    for (const std::uint16_t sequence : Sequences) {
        const Bytes payload = flow::udpProbePayload(sequence, Payload);
        EXPECT_EQ(udpChecksum(payload), first) << "sequence " << sequence;
        EXPECT_EQ(flow::udpProbeSequence(payload), sequence);
        // What a router quotes may end anywhere after the tag.
        EXPECT_EQ(flow::udpProbeSequence({payload.data(), flow::UdpTagSize}), sequence);
    }
}

TEST(ProbeFlow, aQuotedPayloadThatIsNotOurTagNamesNoProbe)
{
    struct Case {
        const char *name;
        Bytes quoted;
    };
    const Case cases[] = {
        {"nothing quoted (RFC 792's 8 bytes end at the UDP header)", {}},
        {"cut inside the tag", {0x00, 0x05, 0xFF}},
        {"compensation does not match", {0x00, 0x05, 0xFF, 0xFB}},
        {"someone else's datagram", {0x56, 0x65, 0x6c, 0x00}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(flow::udpProbeSequence(c.quoted), std::nullopt) << c.name;
}

TEST(ProbeFlow, portsPerProtocolAndFlow)
{
    struct Case {
        const char *name;
        ProbeFlow flow;
        std::uint16_t sequence;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"UDP stable, traceroute's port", {ProbeProtocol::Udp, 0, true}, 7, 33434},
        {"UDP varying, first probe", {ProbeProtocol::Udp, 0, false}, 1, 33434},
        {"UDP varying, one port further per probe", {ProbeProtocol::Udp, 0, false}, 30, 33463},
        {"UDP varying wraps past 65535 to 1", {ProbeProtocol::Udp, 65535, false}, 2, 1},
        {"UDP stable, the given port", {ProbeProtocol::Udp, 53, true}, 9, 53},
        {"TCP default port", {ProbeProtocol::Tcp, 0, false}, 3, 443},
    };
    for (const Case &c : cases) {
        const std::uint16_t port = c.flow.protocol == ProbeProtocol::Udp ? c.flow.udpPort(c.sequence)
                                                                         : c.flow.destinationPort();
        EXPECT_EQ(port, c.port) << c.name;
    }
}

} // namespace
