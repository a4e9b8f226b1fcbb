// libFuzzer target: the ICMP and ICMPv6 reply parsers on any bytes, as a
// raw IPv4 socket (IPv4 header first), an ICMP datagram socket (the ICMP
// message alone) or an ICMPv6 socket (the ICMPv6 message alone) would
// receive them, and the error-queue header of either family. The first
// input byte picks the parser:
//   0 IPv4 packet, 1 ICMP message, 2 error-queue header (ICMP),
//   3 ICMPv6 message, 4 error-queue header (ICMPv6).
// A random ICMP message almost never carries a correct checksum, so the
// target writes the right one in before parsing: the checks behind the
// checksum are what is fuzzed (the kernel verifies ICMPv6 checksums, so
// its parser checks none). Besides the sanitizers' findings it checks that
// a parsed payload and extension structure lie inside the input (the
// extension decoder has a target of its own, icmp_extension_fuzzer).

#include "platform/IcmpPacket.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace platform::icmp;
using platform::IpAddress;

// Writes the Internet checksum of bytes [offset, end) into its field.
void fixChecksum(std::vector<quint8> &bytes, std::size_t offset)
{
    if (bytes.size() < offset + 4)
        return;
    bytes[offset + 2] = 0;
    bytes[offset + 3] = 0;
    const quint16 sum = checksum(std::span<const quint8>(bytes).subspan(offset));
    bytes[offset + 2] = quint8(sum >> 8);
    bytes[offset + 3] = quint8(sum & 0xff);
}

void checkInside(std::span<const quint8> part, const std::vector<quint8> &bytes)
{
    const quint8 *begin = bytes.data();
    const quint8 *end = begin + bytes.size();
    if (!part.empty() && (part.data() < begin || part.data() + part.size() > end))
        std::abort();
}

void checkPayloadInside(const std::optional<Message> &message, const std::vector<quint8> &bytes)
{
    if (!message)
        return;
    checkInside(message->payload, bytes);
    checkInside(message->extensionStructure, bytes);
}

// Whatever was parsed, matching it against a request must be safe: a
// request of the message's family, to the destination an error quotes,
// on a raw socket (identifier matched) and on a datagram socket (not).
void match(const std::optional<Message> &message)
{
    if (!message)
        return;
    const IpAddress destination = message->quoted ? message->quotedDestination
        : message->family == IpAddress::Family::V6 ? IpAddress::fromV6({})
                                                   : IpAddress();
    for (const bool matchIdentifier : {true, false})
        answers(*message, EchoRequestKey{destination, message->identifier, message->sequence, matchIdentifier});
    ipStatusFor(message->type, message->code, message->family);
}

void parseChecked(std::optional<Message> (*parse)(std::span<const quint8>), const std::vector<quint8> &bytes)
{
    const std::optional<Message> message = parse(bytes);
    checkPayloadInside(message, bytes);
    match(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0] % 5;
    std::vector<quint8> bytes(data + 1, data + size);
    switch (mode) {
    case 0:
        // IHL in 32-bit words: where the ICMP message starts.
        if (!bytes.empty())
            fixChecksum(bytes, std::size_t(bytes[0] & 0x0f) * 4);
        parseChecked(parseIpPacket, bytes);
        break;
    case 1:
        fixChecksum(bytes, 0);
        parseChecked(parseIcmpMessage, bytes);
        break;
    case 2:
        parseQuotedEcho(bytes, IpAddress::Family::V4);
        break;
    case 3:
        parseChecked(parseIcmp6Message, bytes);
        break;
    default:
        parseQuotedEcho(bytes, IpAddress::Family::V6);
        break;
    }
    return 0;
}
