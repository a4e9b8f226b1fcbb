#include "platform/IcmpPacket.h"

#include "platform/IpStatus.h"

#include <algorithm>
#include <cstring>

namespace platform::icmp {

namespace {

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return std::uint16_t((bytes[offset] << 8) | bytes[offset + 1]);
}

// Addresses stay in network byte order: the four bytes as they are.
std::uint32_t readAddress(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t address = 0;
    std::memcpy(&address, bytes.data() + offset, sizeof address);
    return address;
}

IpAddress readAddress6(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::array<std::uint8_t, 16> address;
    std::memcpy(address.data(), bytes.data() + offset, address.size());
    return IpAddress::fromV6(address);
}

// Fragment offset field (RFC 791): a later fragment carries no ICMP header.
bool isLaterFragment(std::span<const std::uint8_t> ipHeader)
{
    return (read16(ipHeader, 6) & 0x1fff) != 0;
}

// The echo request an ICMP error quotes (RFC 792: the original IP header
// plus at least the first 8 bytes of its data), if it quotes one.
void parseQuotedPacket(std::span<const std::uint8_t> quoted, Message &msg)
{
    if (quoted.size() < MinIpHeaderSize || (quoted[0] >> 4) != 4)
        return;
    const std::size_t headerSize = std::size_t(quoted[0] & 0x0f) * 4;
    if (headerSize < MinIpHeaderSize || quoted.size() < headerSize + HeaderSize)
        return;
    if (quoted[9] != ProtocolIcmp || isLaterFragment(quoted))
        return;
    msg.quoted = parseQuotedEcho(quoted.subspan(headerSize, HeaderSize));
    if (msg.quoted)
        msg.quotedDestination = readAddress(quoted, 16);
}

// The echo request an ICMPv6 error quotes (RFC 4443: as much of the
// offending packet as fits). Only a packet whose first header is ICMPv6 is
// ours: echo requests carry no extension headers.
void parseQuoted6Packet(std::span<const std::uint8_t> quoted, Message &msg)
{
    if (quoted.size() < Ip6HeaderSize + HeaderSize || (quoted[0] >> 4) != 6)
        return;
    if (quoted[6] != ProtocolIcmp6)
        return;
    msg.quoted = parseQuotedEcho(quoted.subspan(Ip6HeaderSize, HeaderSize), IpAddress::Family::V6);
    if (msg.quoted)
        msg.quotedDestination = readAddress6(quoted, 24);
}

// What an error says beyond its quote: the MTU it names, the extensions
// it carries.
void readErrorDetails(std::span<const std::uint8_t> message, IpAddress::Family family, Message &msg)
{
    msg.mtu = namedMtu(message, family);
    const auto offset = extensionOffset(message, family);
    if (!offset)
        return;
    msg.extensions = decodeExtensionStructure(message.subspan(*offset));
    if (!msg.extensions.empty())
        msg.extensionStructure = message.subspan(*offset);
}

void writeEchoHeader(std::vector<std::uint8_t> &out, std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence,
                     std::span<const std::uint8_t> payload)
{
    out.assign(HeaderSize + payload.size(), 0);
    out[0] = type;
    out[1] = 0;
    out[4] = std::uint8_t(identifier >> 8);
    out[5] = std::uint8_t(identifier);
    out[6] = std::uint8_t(sequence >> 8);
    out[7] = std::uint8_t(sequence);
    if (!payload.empty())
        std::memcpy(out.data() + HeaderSize, payload.data(), payload.size());
}

} // namespace

std::uint16_t checksum(std::span<const std::uint8_t> bytes)
{
    // At most 32768 words of 0xffff: the sum fits in 32 bits before folding.
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += std::uint32_t(bytes[i] << 8 | bytes[i + 1]);
    if (i < bytes.size())
        sum += std::uint32_t(bytes[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return std::uint16_t(~sum);
}

void buildEchoRequest(std::vector<std::uint8_t> &out, std::uint16_t identifier, std::uint16_t sequence,
                      std::span<const std::uint8_t> payload)
{
    writeEchoHeader(out, TypeEchoRequest, identifier, sequence, payload);
    const std::uint16_t sum = checksum(out);
    out[2] = std::uint8_t(sum >> 8);
    out[3] = std::uint8_t(sum);
}

void buildEcho6Request(std::vector<std::uint8_t> &out, std::uint16_t identifier, std::uint16_t sequence,
                       std::span<const std::uint8_t> payload)
{
    writeEchoHeader(out, Type6EchoRequest, identifier, sequence, payload);
}

std::optional<QuotedEcho> parseQuotedEcho(std::span<const std::uint8_t> icmpHeader, IpAddress::Family family)
{
    const std::uint8_t request = family == IpAddress::Family::V6 ? Type6EchoRequest : TypeEchoRequest;
    if (icmpHeader.size() < HeaderSize || icmpHeader[0] != request)
        return std::nullopt;
    return QuotedEcho{read16(icmpHeader, 4), read16(icmpHeader, 6)};
}

std::optional<Message> parseIcmpMessage(std::span<const std::uint8_t> message)
{
    if (message.size() < HeaderSize || checksum(message) != 0)
        return std::nullopt;
    Message msg;
    msg.type = message[0];
    msg.code = message[1];
    if (msg.type == TypeEchoReply || msg.type == TypeEchoRequest) {
        msg.identifier = read16(message, 4);
        msg.sequence = read16(message, 6);
        msg.payload = message.subspan(HeaderSize);
    } else if (isError(msg.type)) {
        parseQuotedPacket(message.subspan(HeaderSize), msg);
        readErrorDetails(message, IpAddress::Family::V4, msg);
    }
    return msg;
}

std::optional<Message> parseIcmp6Message(std::span<const std::uint8_t> message)
{
    if (message.size() < HeaderSize)
        return std::nullopt;
    Message msg;
    msg.family = IpAddress::Family::V6;
    msg.type = message[0];
    msg.code = message[1];
    if (msg.type == Type6EchoReply || msg.type == Type6EchoRequest) {
        msg.identifier = read16(message, 4);
        msg.sequence = read16(message, 6);
        msg.payload = message.subspan(HeaderSize);
    } else if (isError(msg.type, IpAddress::Family::V6)) {
        parseQuoted6Packet(message.subspan(HeaderSize), msg);
        readErrorDetails(message, IpAddress::Family::V6, msg);
    }
    return msg;
}

bool carriesMtu(std::uint8_t type, std::uint8_t code, IpAddress::Family family)
{
    constexpr std::uint8_t CodeFragmentationNeeded = 4;
    if (family == IpAddress::Family::V6)
        return type == Type6PacketTooBig;
    return type == TypeDestUnreachable && code == CodeFragmentationNeeded;
}

std::uint32_t namedMtu(std::span<const std::uint8_t> message, IpAddress::Family family)
{
    if (message.size() < HeaderSize || !carriesMtu(message[0], message[1], family))
        return 0;
    if (family == IpAddress::Family::V6)
        return std::uint32_t(read16(message, 4)) << 16 | read16(message, 6);
    return read16(message, 6);
}

std::optional<Message> parseIpPacket(std::span<const std::uint8_t> packet)
{
    if (packet.size() < MinIpHeaderSize || (packet[0] >> 4) != 4)
        return std::nullopt;
    const std::size_t headerSize = std::size_t(packet[0] & 0x0f) * 4;
    if (headerSize < MinIpHeaderSize || headerSize > packet.size())
        return std::nullopt;
    // A packet shorter than its total length was cut somewhere; the checksum
    // alone would not tell (cutting trailing zero bytes keeps it right).
    // Bytes beyond the total length are padding.
    const std::size_t totalLength = read16(packet, 2);
    if (totalLength < headerSize || totalLength > packet.size())
        return std::nullopt;
    if (packet[9] != ProtocolIcmp || isLaterFragment(packet))
        return std::nullopt;
    auto msg = parseIcmpMessage(packet.subspan(headerSize, totalLength - headerSize));
    if (!msg)
        return std::nullopt;
    msg->ttl = packet[8];
    msg->source = readAddress(packet, 12);
    return msg;
}

bool isError(std::uint8_t type, IpAddress::Family family)
{
    if (family == IpAddress::Family::V6)
        return type >= Type6DestUnreachable && type <= Type6ParameterProblem;
    return type == TypeDestUnreachable || type == TypeSourceQuench || type == TypeTimeExceeded
        || type == TypeParameterProblem;
}

namespace {

std::optional<std::uint32_t> ip6StatusFor(std::uint8_t type, std::uint8_t code)
{
    switch (type) {
    case Type6EchoReply:
        return IpStatus::Success;
    case Type6DestUnreachable:
        switch (code) {
        case 0: // no route to destination
            return IpStatus::DestNetUnreachable;
        case 4:
            return IpStatus::DestPortUnreachable;
        default: // administratively prohibited, address unreachable, reject route ...
            return IpStatus::DestHostUnreachable;
        }
    case Type6PacketTooBig:
        return IpStatus::PacketTooBig;
    case Type6TimeExceeded:
        // Code 1: fragment reassembly time exceeded; 0: hop limit exceeded in transit.
        return code == 1 ? IpStatus::TtlExpiredReassembly : IpStatus::TtlExpiredTransit;
    case Type6ParameterProblem:
        return IpStatus::ParameterProblem;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::uint32_t> ipStatusFor(std::uint8_t type, std::uint8_t code, IpAddress::Family family)
{
    if (family == IpAddress::Family::V6)
        return ip6StatusFor(type, code);
    switch (type) {
    case TypeEchoReply:
        return IpStatus::Success;
    case TypeDestUnreachable:
        switch (code) {
        case 0:  // net unreachable
        case 6:  // destination network unknown
        case 9:  // network administratively prohibited
        case 11: // network unreachable for type of service
            return IpStatus::DestNetUnreachable;
        case 2:
            return IpStatus::DestProtocolUnreachable;
        case 3:
            return IpStatus::DestPortUnreachable;
        case 4: // fragmentation needed and don't-fragment set
            return IpStatus::PacketTooBig;
        default: // host unreachable, host unknown, prohibited, filtered ...
            return IpStatus::DestHostUnreachable;
        }
    case TypeSourceQuench:
        return IpStatus::SourceQuench;
    case TypeTimeExceeded:
        // Code 1: fragment reassembly time exceeded; 0 (and anything else): TTL in transit.
        return code == 1 ? IpStatus::TtlExpiredReassembly : IpStatus::TtlExpiredTransit;
    case TypeParameterProblem:
        return IpStatus::ParameterProblem;
    default:
        return std::nullopt;
    }
}

bool answers(const Message &msg, const EchoRequestKey &key)
{
    if (msg.family != key.destination.family())
        return false;
    const std::uint8_t reply = msg.family == IpAddress::Family::V6 ? Type6EchoReply : TypeEchoReply;
    if (msg.type == reply) {
        return (!key.matchIdentifier || msg.identifier == key.identifier)
            && msg.sequence == key.sequence;
    }
    if (isError(msg.type, msg.family) && msg.quoted) {
        return (!key.matchIdentifier || msg.quoted->identifier == key.identifier)
            && msg.quoted->sequence == key.sequence && msg.quotedDestination == key.destination;
    }
    return false;
}

} // namespace platform::icmp
