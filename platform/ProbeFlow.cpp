/*
 * Chooses the destination port of a probe and builds payloads whose checksum stays the same from
 * one sequence to the next. The builders write the sequence's complement over the start of a copy
 * of the data, and UDP payloads carry the sequence in front of it. The reader accepts a quoted
 * payload only when the two words still match.
 */
#include "platform/ProbeFlow.h"

#include <algorithm>

namespace platform {

std::uint16_t ProbeFlow::destinationPort() const
{
    if (port != 0)
        return port;
    return protocol == ProbeProtocol::Tcp ? TcpDefaultPort : UdpBasePort;
}

std::uint16_t ProbeFlow::udpPort(std::uint16_t sequence) const
{
    const std::uint32_t first = destinationPort();
    // Sequence 0 shares the first port with sequence 1. From 33434, sequence 32102 gets 65535 and
    // 32103 wraps to 1, skipping port 0.
    if (stable || sequence == 0)
        return std::uint16_t(first);
    // Sequence 1 goes to the first port, as traceroute's first probe does.
    return std::uint16_t((first - 1 + (sequence - 1)) % 65535 + 1);
}

namespace flow {

namespace {

void putWord(std::vector<std::uint8_t> &out, std::size_t at, std::uint16_t word)
{
    out[at] = std::uint8_t(word >> 8);
    out[at + 1] = std::uint8_t(word);
}

std::vector<std::uint8_t> padded(std::span<const std::uint8_t> data, std::size_t least)
{
    std::vector<std::uint8_t> out(data.begin(), data.end());
    // Longer data keeps its size; only shorter data grows.
    if (out.size() < least)
        out.resize(least, 0);
    return out;
}

} // namespace

std::uint16_t checksumCompensation(std::uint16_t sequence)
{
    return std::uint16_t(~sequence);
}

std::vector<std::uint8_t> stableEchoPayload(std::uint16_t sequence, std::span<const std::uint8_t> data)
{
    // The echo header's sequence sits at an even offset and so does the
    // payload's first word: both are summed as whole 16-bit words.
    std::vector<std::uint8_t> out = padded(data, 2);
    putWord(out, 0, checksumCompensation(sequence));
    return out;
}

std::vector<std::uint8_t> udpProbePayload(std::uint16_t sequence, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out = padded(data, UdpTagSize);
    putWord(out, 0, sequence);
    putWord(out, 2, checksumCompensation(sequence));
    return out;
}

std::optional<std::uint16_t> udpProbeSequence(std::span<const std::uint8_t> quotedPayload)
{
    if (quotedPayload.size() < UdpTagSize)
        return std::nullopt;
    const auto word = [&](std::size_t at) {
        return std::uint16_t(quotedPayload[at] << 8 | quotedPayload[at + 1]);
    };
    const std::uint16_t sequence = word(0);
    // Sequence 0x1234 must be followed by 0xEDCB; other data passes only if its words happen to be
    // complements.
    if (word(2) != checksumCompensation(sequence))
        return std::nullopt;
    return sequence;
}

} // namespace flow

} // namespace platform
