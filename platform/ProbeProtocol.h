#pragma once

#include "platform/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The messages between the window and its probe helper (helper/), one per
// datagram of a SOCK_SEQPACKET socket pair, numbers big-endian. The window
// asks for probes ("send this echo to that destination with this TTL, TOS,
// don't-fragment, payload and time-out") and the helper answers each with
// Sent (its send stamp, or the errno that kept it from going out) and, if
// an answer comes in time, Answer (status, address, TTL, both stamps, the
// data). There is no field for a raw header, a source address, a socket
// option or a filter: the helper sends only the probes described here.
//
// Every message starts with the same 8 bytes:
//   0  version (2)    1  type    2  reserved, 0 (2 bytes)    4  token (4 bytes)
// The token is the window's number for a probe; every reply about that
// probe carries it (0 in Hello).
//
// Probe (window -> helper), after the header:
//   8  kind: 1 ICMP echo (the byte a TCP or UDP probe will differ in)
//   9  family: 4 or 6
//  10  flags: bit 0 don't fragment; bit 1 path MTU probe (don't fragment
//      in the kernel's probing mode, so only with bit 0); bit 2 stable checksum
//      (the helper puts flow::checksumCompensation of its sequence number into the
//      first two payload bytes, so every probe of the flow has one checksum); the
//      others 0
//  11  TOS (IPv6: traffic class)
//  12  TTL (IPv6: hop limit), signed 16 bits: -1 the system default, 0..255
//  14  payload size, 16 bits: what the probe carries after its own header
//  16  time-out in ms, 32 bits: how long the helper matches answers to it
//  20  destination, 16 bytes (IPv4: the first 4, the rest 0)
//  36  IPv6 scope (interface index) of a link-local destination; IPv4: 0
//  40  the payload, exactly its size
// Hello (helper -> window, once, first): 8 errno of the IPv4 raw socket,
//     12 of the IPv6 one (0: open), 32 bits each.
// Sent: 8 errno (0: sent), 32 bits; 12 send stamp, 64 bits.
// Answer: 8 IP status (IpStatus), 32 bits; 12 family; 13 TTL of the answer;
//     14 data size, 16 bits; 16 answering address, 16 bytes; 32 its scope;
//     36 send stamp, 64 bits; 44 receive stamp, 64 bits; 52 the MTU a
//     "fragmentation needed" or "packet too big" names (0: none), 32 bits;
//     56 extension size, 16 bits; 58 reserved, 0 (2 bytes); 60 the data
//     (an echo reply's payload) or the extension structure (RFC 4884, an
//     error's, as the router sent it and the helper could decode it),
//     never both.
// Refused: 8 reason; 9..11 0.
// Stamps are nanoseconds of CLOCK_MONOTONIC (std::chrono::steady_clock),
// which every process on the host shares. The receive stamp is the
// kernel's (ReceiveStamp.h), carried over to that clock, or the read where
// the kernel gave none; an answer the kernel stamped before its probe was
// sent is never sent back as its Answer.
//
// No Qt here: the helper links this file.
namespace platform::probe {

constexpr std::uint8_t Version = 2;

enum class MessageType : std::uint8_t {
    Hello = 1,
    Probe = 2,
    Sent = 3,
    Answer = 4,
    Refused = 5,
};

enum class ProbeKind : std::uint8_t {
    IcmpEcho = 1,
};

constexpr std::size_t HeaderSize = 8;
constexpr std::size_t ProbeFixedSize = 40;
constexpr std::size_t AnswerFixedSize = 60;
// The window's longest time-out is 99 s.
constexpr std::uint32_t MaxTimeoutMs = 100000;
// The largest echo payloads: what fits into one IPv4 datagram after the IP
// and ICMP headers (65535 - 20 - 8), and into one IPv6 payload (65535 - 8).
constexpr std::size_t MaxPayload4 = 65507;
constexpr std::size_t MaxPayload6 = 65527;
constexpr std::size_t MaxRequestSize = ProbeFixedSize + MaxPayload6;
constexpr std::size_t MaxReplySize = AnswerFixedSize + MaxPayload6;

std::size_t maxPayload(IpAddress::Family family);

struct ProbeRequest {
    std::uint32_t token = 0;
    ProbeKind kind = ProbeKind::IcmpEcho;
    IpAddress destination;
    int ttl = -1;
    std::uint8_t tos = 0;
    bool dontFragment = false;
    bool probeMtu = false; // only with dontFragment
    bool stableChecksum = false;
    std::uint32_t timeoutMs = 0;
    std::vector<std::uint8_t> payload;

    friend bool operator==(const ProbeRequest &, const ProbeRequest &) = default;
};

// Why the helper did not take a request.
enum class Refusal : std::uint8_t {
    WrongVersion = 1,
    Truncated = 2,     // shorter than its fields say
    Oversized = 3,     // longer than any request, or a payload too large for the family
    UnknownType = 4,   // not a Probe
    UnknownKind = 5,   // not a kind of probe the helper sends
    BadField = 6,      // a value out of its range, a reserved bit or byte set
    TrailingBytes = 7, // more bytes than the payload size says
    Ancillary = 8,     // came with control data (descriptors, credentials)
};

struct Refused {
    std::uint32_t token = 0; // the request's, where it could be read
    Refusal reason = Refusal::BadField;

    friend bool operator==(const Refused &, const Refused &) = default;
};

struct Hello {
    int error4 = 0;
    int error6 = 0;

    friend bool operator==(const Hello &, const Hello &) = default;
};

struct Sent {
    std::uint32_t token = 0;
    int error = 0;
    std::int64_t sentAtNs = 0;

    friend bool operator==(const Sent &, const Sent &) = default;
};

struct Answer {
    std::uint32_t token = 0;
    std::uint32_t status = 0;
    IpAddress address;
    std::uint8_t ttl = 0;
    std::int64_t sentAtNs = 0;
    std::int64_t receivedAtNs = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t mtu = 0;
    std::vector<std::uint8_t> extensions; // the structure; empty when data is not

    friend bool operator==(const Answer &, const Answer &) = default;
};

using Reply = std::variant<Hello, Sent, Answer, Refused>;

// A request as the window sends it. The request must be well-formed (what
// decodeRequest() takes); the payload is cut at the family's maximum.
std::vector<std::uint8_t> encodeRequest(const ProbeRequest &request);

// A message as the helper received it, checked field by field: the request,
// or why it is refused. Any bytes at all are safe to pass.
std::variant<ProbeRequest, Refused> decodeRequest(std::span<const std::uint8_t> message);

std::vector<std::uint8_t> encodeReply(const Reply &reply);

// A reply as the window received it; nothing for a message that is not a
// well-formed reply of this version. Any bytes at all are safe to pass.
std::optional<Reply> decodeReply(std::span<const std::uint8_t> message);

} // namespace platform::probe
