/*
 * Turns the probe messages into big-endian byte vectors and back, for both ends of the socket
 * pair. encodeRequest() and decodeReply() serve the window, decodeRequest() and encodeReply() the
 * helper. An encoder appends its fields in order through a Writer, while a decoder picks them out
 * by fixed offset through a Reader, so a field added or moved in one needs the same change in its
 * counterpart and in the sizes. The decoders compare the length before they read, because the
 * Reader checks no bounds. Nothing is shared between calls.
 */
#include "platform/ProbeProtocol.h"

#include <algorithm>
#include <array>

namespace platform::probe {

namespace {

// Whole message lengths, header included: 8 + 4 + 4 for Hello, 8 + 4 + 8 for Sent, 8 + 1 + 1 + 2
// for Refused. decodeReply() demands them exactly.
constexpr std::size_t HelloSize = 16;
constexpr std::size_t SentSize = 20;
constexpr std::size_t RefusedSize = 12;
constexpr std::uint8_t FlagDontFragment = 0x01;
constexpr std::uint8_t FlagProbeMtu = 0x02;
constexpr std::uint8_t FlagStableChecksum = 0x04;
constexpr std::uint8_t Family4 = 4;
constexpr std::uint8_t Family6 = 6;

// Appends numbers big-endian.
class Writer {
public:
    // `size` only reserves memory; the message is as long as what is put into it, so a wrong value
    // here goes unnoticed until the other end decodes.
    Writer(MessageType type, std::uint32_t token, std::size_t size)
    {
        m_bytes.reserve(size);
        put8(Version);
        put8(std::uint8_t(type));
        put16(0);
        put32(token);
    }

    void put8(std::uint8_t value) { m_bytes.push_back(value); }
    // The casts keep the low bits: 0x1234 goes out as 0x12, then 0x34. The wider puts split their
    // value the same way, high half first.
    void put16(std::uint16_t value)
    {
        put8(std::uint8_t(value >> 8));
        put8(std::uint8_t(value));
    }
    void put32(std::uint32_t value)
    {
        put16(std::uint16_t(value >> 16));
        put16(std::uint16_t(value));
    }
    void put64(std::uint64_t value)
    {
        put32(std::uint32_t(value >> 32));
        put32(std::uint32_t(value));
    }
    void putBytes(std::span<const std::uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void putAddress(const IpAddress &address)
    {
        putBytes(address.v6Bytes()); // IPv4: its four bytes, then zeros
        put32(address.scopeId());
    }

    // Leaves the Writer without its bytes, so this is the last call on it.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads numbers big-endian at fixed offsets; the caller checks the size first.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t get8(std::size_t at) const { return m_bytes[at]; }
    // The bytes are promoted to int before the shift, so no bit is lost: 0x01, 0x02 gives 258.
    std::uint16_t get16(std::size_t at) const { return std::uint16_t(m_bytes[at] << 8 | m_bytes[at + 1]); }
    std::uint32_t get32(std::size_t at) const { return std::uint32_t(get16(at)) << 16 | get16(at + 2); }
    std::uint64_t get64(std::size_t at) const { return std::uint64_t(get32(at)) << 32 | get32(at + 4); }
    // A view into the message, not a copy. `at` may equal the message's length when `size` is 0,
    // which is how an empty payload at the end is read.
    std::span<const std::uint8_t> bytes(std::size_t at, std::size_t size) const { return m_bytes.subspan(at, size); }

    // The address at `at` (16 bytes, then the scope) of the family byte, or
    // nothing when an IPv4 address has anything after its four bytes.
    std::optional<IpAddress> address(std::uint8_t family, std::size_t at) const
    {
        std::array<std::uint8_t, 16> raw;
        std::copy_n(m_bytes.begin() + std::ptrdiff_t(at), raw.size(), raw.begin());
        const std::uint32_t scope = get32(at + 16);
        if (family == Family6)
            return IpAddress::fromV6(raw, scope);
        // A family byte that is neither 4 nor 6 ends here too.
        if (family != Family4 || scope != 0 || std::any_of(raw.begin() + 4, raw.end(), [](auto b) { return b != 0; }))
            return std::nullopt;
        // Copied byte for byte instead of read with get32(), so the value keeps network byte order
        // in memory whatever the host's own order is.
        std::uint32_t v4 = 0;
        std::copy_n(raw.begin(), sizeof v4, reinterpret_cast<std::uint8_t *>(&v4));
        return IpAddress(v4);
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::uint8_t familyByte(const IpAddress &address)
{
    return address.isV6() ? Family6 : Family4;
}

Refused refused(std::uint32_t token, Refusal reason)
{
    return Refused{token, reason};
}

} // namespace

std::size_t maxPayload(IpAddress::Family family)
{
    return family == IpAddress::Family::V6 ? MaxPayload6 : MaxPayload4;
}

std::vector<std::uint8_t> encodeRequest(const ProbeRequest &request)
{
    // Cut to the same limit that decodeRequest() applies, which also keeps the size within its
    // 16-bit field.
    const std::size_t size = std::min(request.payload.size(), maxPayload(request.destination.family()));
    Writer out(MessageType::Probe, request.token, ProbeFixedSize + size);
    out.put8(std::uint8_t(request.kind));
    out.put8(familyByte(request.destination));
    out.put8(std::uint8_t((request.dontFragment ? FlagDontFragment : 0) | (request.probeMtu ? FlagProbeMtu : 0)
                          | (request.stableChecksum ? FlagStableChecksum : 0)));
    out.put8(request.tos);
    // -1 travels as 0xFFFF; decodeRequest() casts back to a signed 16-bit value and gets -1 again.
    out.put16(std::uint16_t(std::int16_t(request.ttl)));
    out.put16(std::uint16_t(size));
    out.put32(request.timeoutMs);
    out.putAddress(request.destination);
    out.putBytes(std::span(request.payload).first(size));
    return out.take();
}

std::variant<ProbeRequest, Refused> decodeRequest(std::span<const std::uint8_t> message)
{
    // Judged before the version or any other field: 40 + 65527 = 65567 bytes is the most a request
    // can have.
    if (message.size() > MaxRequestSize)
        return refused(message.size() >= HeaderSize ? Reader(message).get32(4) : 0, Refusal::Oversized);
    // The token ends at byte 8, so a shorter message is refused with token 0.
    if (message.size() < HeaderSize)
        return refused(0, Refusal::Truncated);
    const Reader in(message);
    const std::uint32_t token = in.get32(4);
    // The version comes before the other fields, whose meaning depends on it: a 10-byte message of
    // another version is WrongVersion, not Truncated.
    if (in.get8(0) != Version)
        return refused(token, Refusal::WrongVersion);
    if (in.get8(1) != std::uint8_t(MessageType::Probe))
        return refused(token, Refusal::UnknownType);
    if (in.get16(2) != 0)
        return refused(token, Refusal::BadField);
    // Every fixed offset read below lies under 40; the last is the scope at 36 to 39. This check
    // has to stay ahead of them.
    if (message.size() < ProbeFixedSize)
        return refused(token, Refusal::Truncated);
    if (in.get8(8) != std::uint8_t(ProbeKind::IcmpEcho))
        return refused(token, Refusal::UnknownKind);

    ProbeRequest request;
    request.token = token;
    request.kind = ProbeKind::IcmpEcho;
    const auto destination = in.address(in.get8(9), 20);
    const std::uint8_t flags = in.get8(10);
    const int ttl = std::int16_t(in.get16(12));
    request.timeoutMs = in.get32(16);
    // A probe of the path MTU is a don't-fragment probe: one form for it.
    const bool knownFlags = (flags & ~(FlagDontFragment | FlagProbeMtu | FlagStableChecksum)) == 0
        && (flags & (FlagDontFragment | FlagProbeMtu)) != FlagProbeMtu;
    // Of the flag values, 0x03 passes, 0x02 alone does not, and 0x08 is an unknown bit.
    if (!destination || !knownFlags || ttl < -1 || ttl > 255 || request.timeoutMs > MaxTimeoutMs)
        return refused(token, Refusal::BadField);
    request.destination = *destination;
    request.dontFragment = flags & FlagDontFragment;
    request.probeMtu = flags & FlagProbeMtu;
    request.stableChecksum = flags & FlagStableChecksum;
    request.tos = in.get8(11);
    request.ttl = ttl;

    const std::size_t size = in.get16(14);
    // The family's own limit: a size of 65508 is Oversized for IPv4 but allowed for IPv6.
    if (size > maxPayload(request.destination.family()))
        return refused(token, Refusal::Oversized);
    // The length must match exactly. With a payload size of 10, 49 bytes are Truncated, 50 are
    // taken and 51 are TrailingBytes; only then is the payload read.
    if (message.size() < ProbeFixedSize + size)
        return refused(token, Refusal::Truncated);
    if (message.size() > ProbeFixedSize + size)
        return refused(token, Refusal::TrailingBytes);
    const auto payload = in.bytes(ProbeFixedSize, size);
    request.payload.assign(payload.begin(), payload.end());
    return request;
}

std::vector<std::uint8_t> encodeReply(const Reply &reply)
{
    if (const auto *hello = std::get_if<Hello>(&reply)) {
        Writer out(MessageType::Hello, 0, HelloSize);
        out.put32(std::uint32_t(hello->error4));
        out.put32(std::uint32_t(hello->error6));
        return out.take();
    }
    if (const auto *sent = std::get_if<Sent>(&reply)) {
        Writer out(MessageType::Sent, sent->token, SentSize);
        out.put32(std::uint32_t(sent->error));
        out.put64(std::uint64_t(sent->sentAtNs));
        return out.take();
    }
    if (const auto *answer = std::get_if<Answer>(&reply)) {
        // Data or extensions, never both: an echo reply has no extensions.
        const std::size_t size = std::min(answer->data.size(), MaxPayload6);
        // Data wins when both are filled: 4 bytes of data and 8 of extensions go out as 64 bytes,
        // with an extension size of 0.
        const std::size_t extensions = size > 0 ? 0 : std::min(answer->extensions.size(), MaxPayload6);
        Writer out(MessageType::Answer, answer->token, AnswerFixedSize + size + extensions);
        out.put32(answer->status);
        out.put8(familyByte(answer->address));
        out.put8(answer->ttl);
        out.put16(std::uint16_t(size));
        out.putAddress(answer->address);
        out.put64(std::uint64_t(answer->sentAtNs));
        out.put64(std::uint64_t(answer->receivedAtNs));
        out.put32(answer->mtu);
        out.put16(std::uint16_t(extensions));
        out.put16(0);
        out.putBytes(std::span(answer->data).first(size));
        out.putBytes(std::span(answer->extensions).first(extensions));
        return out.take();
    }
    // The three other alternatives have returned by now, so the variant holds a Refused.
    const auto &refusal = std::get<Refused>(reply);
    Writer out(MessageType::Refused, refusal.token, RefusedSize);
    out.put8(std::uint8_t(refusal.reason));
    out.put8(0);
    out.put16(0);
    return out.take();
}

// Unlike decodeRequest(), this gives no reason: one bad field discards the whole message.
std::optional<Reply> decodeReply(std::span<const std::uint8_t> message)
{
    if (message.size() < HeaderSize)
        return std::nullopt;
    const Reader in(message);
    if (in.get8(0) != Version || in.get16(2) != 0)
        return std::nullopt;
    const std::uint32_t token = in.get32(4);
    // A byte that names no MessageType matches no case and falls through to the final return.
    switch (MessageType(in.get8(1))) {
    case MessageType::Hello:
        // Hello belongs to no probe, so a token other than 0 marks it as malformed.
        if (message.size() != HelloSize || token != 0)
            return std::nullopt;
        return Hello{int(in.get32(8)), int(in.get32(12))};
    case MessageType::Sent:
        if (message.size() != SentSize)
            return std::nullopt;
        return Sent{token, int(in.get32(8)), std::int64_t(in.get64(12))};
    case MessageType::Answer: {
        if (message.size() < AnswerFixedSize)
            return std::nullopt;
        const std::size_t dataSize = in.get16(14);
        const std::size_t extensionSize = in.get16(56);
        // Both sizes come from the message itself and count only if they add up to its length: 64
        // bytes of data and no extensions need exactly 124. The reads of both parts below rely on
        // this.
        if ((dataSize > 0 && extensionSize > 0) || in.get16(58) != 0
            || message.size() != AnswerFixedSize + dataSize + extensionSize)
            return std::nullopt;
        const auto address = in.address(in.get8(12), 16);
        if (!address)
            return std::nullopt;
        // The values follow the declaration order of Answer, where mtu stands between data and
        // extensions; both vectors start empty and are filled below.
        Answer answer{token, in.get32(8), *address, in.get8(13), std::int64_t(in.get64(36)),
                      std::int64_t(in.get64(44)), {}, in.get32(52), {}};
        const auto data = in.bytes(AnswerFixedSize, dataSize);
        answer.data.assign(data.begin(), data.end());
        const auto extensions = in.bytes(AnswerFixedSize + dataSize, extensionSize);
        answer.extensions.assign(extensions.begin(), extensions.end());
        return answer;
    }
    case MessageType::Refused: {
        if (message.size() != RefusedSize)
            return std::nullopt;
        const std::uint8_t reason = in.get8(8);
        // The byte must lie within the enumerators, 1 to 8, before it is cast. A reason added
        // after Ancillary is dropped here until the upper bound moves with it.
        if (reason < std::uint8_t(Refusal::WrongVersion)
            || reason > std::uint8_t(Refusal::Ancillary) || in.get8(9) != 0 || in.get16(10) != 0)
            return std::nullopt;
        return Refused{token, Refusal(reason)};
    }
    // A Probe only travels towards the helper, so as a reply it is rejected like an unknown type.
    case MessageType::Probe:
        break;
    }
    return std::nullopt;
}

} // namespace platform::probe
