#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How probes travel, and what keeps their flow the same for every probe of
// a run. Load balancers spread packets over equal-cost paths by a hash of
// header fields: addresses, protocol, ports, and for ICMP the identifier
// and sometimes the checksum. A stable flow ("Paris" probing) keeps all of
// them constant, so every hop of a trace lies on one path; varying flows
// change them per probe (classic traceroute: the UDP destination port, the
// TCP source port) and so discover the other paths.
//
// The payload functions keep the Internet checksum (RFC 1071) constant over
// sequence numbers: a 16-bit word w with sequence + w = 0xFFFF in ones'
// complement arithmetic, i.e. w = ~sequence, adds nothing to the sum
// (0xFFFF is ones' complement zero), so the checksum of an ICMP echo
// request (whose header carries the sequence) or of a UDP datagram (whose
// payload carries it) is the same for every sequence number.
//
// No Qt here: the probe helper links this file.
namespace platform {

// The values of the option Protocol.
enum class ProbeProtocol : std::uint8_t { Icmp = 0, Udp = 1, Tcp = 2 };

struct ProbeFlow {
    ProbeProtocol protocol = ProbeProtocol::Icmp;
    // The destination port of UDP and TCP probes; 0: the protocol's own
    // (defaultPort()).
    std::uint16_t port = 0;
    bool stable = true;

    // UDP: traceroute's first port (33434), unlikely to have a listener;
    // TCP: 443, the port firewalls most often let through.
    static constexpr std::uint16_t UdpBasePort = 33434;
    static constexpr std::uint16_t TcpDefaultPort = 443;
    std::uint16_t destinationPort() const;
    // The destination port of the UDP probe with this sequence number: the
    // same for a stable flow, one further per probe for varying flows
    // (wrapping within 1..65535).
    std::uint16_t udpPort(std::uint16_t sequence) const;

    bool operator==(const ProbeFlow &) const = default;
};

namespace flow {

// The word that keeps a checksum constant over the sequence, big-endian:
// ~sequence.
std::uint16_t checksumCompensation(std::uint16_t sequence);

// An ICMP echo payload for the stable flow: `data` with its first two
// bytes replaced by checksumCompensation(sequence) (padded to two bytes), so
// the request's checksum does not depend on the sequence.
std::vector<std::uint8_t> stableEchoPayload(std::uint16_t sequence, std::span<const std::uint8_t> data);

constexpr std::size_t UdpTagSize = 4;

// A UDP probe's payload: the sequence and its compensation (4 bytes) in
// place of the first bytes of `data` (padded to 4 bytes). The datagram's
// checksum is then the same for every sequence, and an ICMP error that
// quotes the payload names the probe it answers.
std::vector<std::uint8_t> udpProbePayload(std::uint16_t sequence, std::span<const std::uint8_t> data);

// The sequence a quoted UDP payload carries: nothing when it is shorter
// than the tag (a router that quotes only the 8 bytes RFC 792 asks for) or
// the two words do not belong together (not our probe).
std::optional<std::uint16_t> udpProbeSequence(std::span<const std::uint8_t> quotedPayload);

} // namespace flow

} // namespace platform
