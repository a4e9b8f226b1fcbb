// libFuzzer target: the ICMP reply parsers on any bytes, as a raw socket
// (IPv4 header first) or a datagram socket (the ICMP message alone) would
// receive them, and the error-queue header. The first input byte picks the
// parser. A random message almost never carries a correct ICMP checksum,
// so the target writes the right one in before parsing: the checks behind
// the checksum are what is fuzzed. Besides the sanitizers' findings it
// checks that a parsed payload lies inside the input.

#include "platform/IcmpPacket.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace platform::icmp;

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

void checkPayloadInside(const std::optional<Message> &message, const std::vector<quint8> &bytes)
{
    if (!message || message->payload.empty())
        return;
    const quint8 *begin = bytes.data();
    const quint8 *end = begin + bytes.size();
    if (message->payload.data() < begin || message->payload.data() + message->payload.size() > end)
        std::abort();
}

// Whatever was parsed, matching it against a request must be safe.
void match(const std::optional<Message> &message)
{
    if (!message)
        return;
    const EchoRequestKey key{message->quotedDestination, message->identifier, message->sequence, true,
                             message->payload};
    answers(*message, key);
    ipStatusFor(message->type, message->code);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 mode = data[0] % 3;
    std::vector<quint8> bytes(data + 1, data + size);
    if (mode == 0) {
        // IHL in 32-bit words: where the ICMP message starts.
        if (!bytes.empty())
            fixChecksum(bytes, std::size_t(bytes[0] & 0x0f) * 4);
        const std::optional<Message> message = parseIpPacket(bytes);
        checkPayloadInside(message, bytes);
        match(message);
    } else if (mode == 1) {
        fixChecksum(bytes, 0);
        const std::optional<Message> message = parseIcmpMessage(bytes);
        checkPayloadInside(message, bytes);
        match(message);
    } else {
        parseQuotedEcho(bytes);
    }
    return 0;
}
