#pragma once

#include "platform/IpAddress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// ICMP extension objects that routers append to time-exceeded and
// destination-unreachable answers (RFC 4884 multi-part messages): the MPLS
// label stack the probe travelled under (RFC 4950) and the interfaces the
// router names (RFC 5837). Pure functions of bytes, no Qt: the probe helper
// links them too. Decoding is all or nothing: a length field, checksum or
// object that does not add up yields no extensions at all, never a part of
// them, and never touches the answer they came with.
namespace platform::icmp {

// One label stack entry (RFC 3032 as quoted by RFC 4950).
struct MplsLabel {
    std::uint32_t label = 0;        // 20 bits
    std::uint8_t trafficClass = 0;  // 3 bits (the former EXP field)
    bool bottomOfStack = false;     // S
    std::uint8_t ttl = 0;

    friend bool operator==(const MplsLabel &, const MplsLabel &) = default;
};

// What an interface information object (RFC 5837) says the interface was
// to the probe.
enum class InterfaceRole : std::uint8_t {
    Incoming = 0,  // the probe arrived on it
    SubIp = 1,     // the sub-IP component (a member of a bundle) it arrived on
    Outgoing = 2,  // the probe would have left on it
    NextHop = 3,   // the next hop's interface the probe would have gone to
};

struct InterfaceInfo {
    InterfaceRole role = InterfaceRole::Incoming;
    std::optional<std::uint32_t> ifIndex;
    std::optional<IpAddress> address;
    std::string name; // as the router gives it (UTF-8 by the RFC), up to its first NUL; empty: none
    std::optional<std::uint32_t> mtu;

    friend bool operator==(const InterfaceInfo &, const InterfaceInfo &) = default;
};

// The extensions of one answer, in the order the router put them. Empty:
// none, or none that decoded.
struct Extensions {
    std::vector<MplsLabel> mplsLabels;     // top of the stack first
    std::vector<InterfaceInfo> interfaces;

    bool empty() const { return mplsLabels.empty() && interfaces.empty(); }
    friend bool operator==(const Extensions &, const Extensions &) = default;
};

// The least the original datagram field is padded to when extensions follow
// (RFC 4884 4.1).
constexpr std::size_t MinOriginalDatagram = 128;

// The extension structure (RFC 4884 7: header of version 2 and checksum,
// then objects by their lengths up to its end) of a multi-part message.
// Objects of classes and types other than MPLS label stacks (class 1, type
// 1) and interface information (class 2) are skipped by their length.
Extensions decodeExtensionStructure(std::span<const std::uint8_t> structure);

// True for the answers whose extensions are read: time exceeded and
// destination unreachable (RFC 4884 4, RFC 4443 for ICMPv6).
bool carriesExtensions(std::uint8_t type, IpAddress::Family family);

// Where the extension structure of a whole ICMP or ICMPv6 message (its own
// header first) starts, if it has one: a time-exceeded or
// destination-unreachable answer whose length field (IPv4: byte 5, in 32-bit
// words; IPv6: byte 4, in 64-bit words) counts an original datagram of at
// least 128 bytes with room for an extension header behind it. Nothing for a
// zero length field (a legacy answer) or one beyond the message.
std::optional<std::size_t> extensionOffset(std::span<const std::uint8_t> message, IpAddress::Family family);

// The extensions of a whole ICMP or ICMPv6 message (header first).
Extensions decodeMessageExtensions(std::span<const std::uint8_t> message, IpAddress::Family family);

} // namespace platform::icmp
