#pragma once

#include "platform/IcmpExtensions.h"
#include "platform/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// ICMP echo packets as plain bytes (RFC 792, and RFC 4443 for ICMPv6):
// building an echo request,
// parsing what an ICMP socket receives, deciding whether it answers our
// request, and the IP status an answer stands for. No system calls here, so
// every function can be fed hand-made and malformed packets in tests.
// Addresses are in network byte order (as in EchoReply); identifiers and
// sequence numbers are plain numbers read big-endian from the wire.
namespace platform::icmp {

// RFC 792 message types used here.
constexpr std::uint8_t TypeEchoReply = 0;
constexpr std::uint8_t TypeDestUnreachable = 3;
constexpr std::uint8_t TypeSourceQuench = 4;
constexpr std::uint8_t TypeEchoRequest = 8;
constexpr std::uint8_t TypeTimeExceeded = 11;
constexpr std::uint8_t TypeParameterProblem = 12;

// RFC 4443 message types used here.
constexpr std::uint8_t Type6DestUnreachable = 1;
constexpr std::uint8_t Type6PacketTooBig = 2;
constexpr std::uint8_t Type6TimeExceeded = 3;
constexpr std::uint8_t Type6ParameterProblem = 4;
constexpr std::uint8_t Type6EchoRequest = 128;
constexpr std::uint8_t Type6EchoReply = 129;

constexpr std::size_t HeaderSize = 8;     // type, code, checksum, identifier, sequence
constexpr std::size_t MinIpHeaderSize = 20;
constexpr std::uint8_t ProtocolIcmp = 1;
constexpr std::size_t Ip6HeaderSize = 40;
constexpr std::uint8_t ProtocolIcmp6 = 58;

// The Internet checksum (RFC 1071) of bytes, as the 16-bit value that is
// written big-endian into the checksum field. Over a whole message that
// carries a correct checksum it yields 0.
std::uint16_t checksum(std::span<const std::uint8_t> bytes);

// Replaces out with an echo request (type 8, code 0) carrying payload.
void buildEchoRequest(std::vector<std::uint8_t> &out, std::uint16_t identifier, std::uint16_t sequence,
                      std::span<const std::uint8_t> payload);

// Replaces out with an ICMPv6 echo request (type 128, code 0) carrying
// payload. Its checksum stays 0: it covers a pseudo-header with the source
// address only the kernel knows, and the kernel fills it in on every ICMPv6
// socket.
void buildEcho6Request(std::vector<std::uint8_t> &out, std::uint16_t identifier, std::uint16_t sequence,
                       std::span<const std::uint8_t> payload);

// The identifier and sequence of an echo request quoted in an ICMP error.
struct QuotedEcho {
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
};

// One received ICMP message. For echo messages, identifier, sequence and
// payload are its own; for errors (unreachable, source quench, time
// exceeded, parameter problem) `quoted` holds the echo request it quotes, if
// it quotes one, `mtu` what a "fragmentation needed" or "packet too big"
// names, and `extensions` what a multi-part answer carries (IcmpExtensions.h).
struct Message {
    IpAddress::Family family = IpAddress::Family::V4;
    std::uint8_t type = 0;
    std::uint8_t code = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    std::span<const std::uint8_t> payload;     // echo messages: the data after the header
    std::uint8_t ttl = 0;                      // from the IP header; 0 when there was none
    IpAddress source;                    // from the IP header; 0.0.0.0 when there was none
    std::optional<QuotedEcho> quoted;    // errors only
    IpAddress quotedDestination;         // errors: destination of the quoted packet
    std::uint32_t mtu = 0;               // the next hop's MTU; 0: none named
    Extensions extensions;
    // The bytes they were decoded from (RFC 4884 extension structure, inside
    // the message); empty when none decoded.
    std::span<const std::uint8_t> extensionStructure;
};

// The MTU a "fragmentation needed" (RFC 1191: type 3 code 4, the next-hop
// MTU in bytes 6 and 7) or "packet too big" (RFC 4443 3.2: type 2, bytes 4
// to 7) names; 0 for other messages, and where the router named none.
std::uint32_t namedMtu(std::span<const std::uint8_t> message, IpAddress::Family family);
bool carriesMtu(std::uint8_t type, std::uint8_t code, IpAddress::Family family);

// What a raw ICMP socket receives: an IPv4 header followed by the ICMP
// message. Nothing for packets that are not well-formed IPv4 ICMP with a
// correct ICMP checksum, or that are a later fragment.
std::optional<Message> parseIpPacket(std::span<const std::uint8_t> packet);

// What an ICMP datagram socket receives: the ICMP message alone.
std::optional<Message> parseIcmpMessage(std::span<const std::uint8_t> message);

// What an ICMPv6 socket receives, raw or datagram: the ICMPv6 message alone
// (source and hop limit come with the socket's address and control data).
// The kernel has verified its checksum. Errors (unreachable, packet too big,
// time exceeded, parameter problem) quote the IPv6 packet they answer.
std::optional<Message> parseIcmp6Message(std::span<const std::uint8_t> message);

// The first 8 bytes of an ICMP message, if they are an echo request header
// of the family. This is the payload the error queue of a datagram socket
// carries.
std::optional<QuotedEcho> parseQuotedEcho(std::span<const std::uint8_t> icmpHeader,
                                          IpAddress::Family family = IpAddress::Family::V4);

// True for the error types that may answer an echo request.
bool isError(std::uint8_t type, IpAddress::Family family = IpAddress::Family::V4);

// The IP status (IpStatus) an echo reply or ICMP error of this type and code
// stands for; nothing for other types. ICMPv6 errors map to the status of
// their ICMP counterpart: no route to the net, prohibited and unreachable
// addresses to the host, port to port, packet too big to "fragmentation
// needed", time exceeded and parameter problem to theirs.
std::optional<std::uint32_t> ipStatusFor(std::uint8_t type, std::uint8_t code,
                                   IpAddress::Family family = IpAddress::Family::V4);

// The request an answer is looked for.
struct EchoRequestKey {
    IpAddress destination;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    bool matchIdentifier = true; // false on datagram sockets: the kernel sets and filters it
};

// True if msg answers the request: an echo reply with its identifier and
// sequence (from any host; its data may differ from what was sent, and is
// then shown as it came back), or an error quoting the request (its
// identifier and sequence, sent to its destination).
bool answers(const Message &msg, const EchoRequestKey &key);

} // namespace platform::icmp
