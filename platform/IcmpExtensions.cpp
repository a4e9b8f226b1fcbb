#include "platform/IcmpExtensions.h"

#include "platform/IcmpPacket.h"

#include <array>
#include <cstring>

namespace platform::icmp {

namespace {

constexpr std::size_t ExtensionHeaderSize = 4; // version, reserved, checksum
constexpr std::size_t ObjectHeaderSize = 4;    // length, class-num, c-type
constexpr std::uint8_t ExtensionVersion = 2;

constexpr std::uint8_t ClassMpls = 1;           // RFC 4950
constexpr std::uint8_t TypeMplsIncomingStack = 1;
constexpr std::uint8_t ClassInterfaceInfo = 2;  // RFC 5837

// RFC 5837 4.1: the c-type of an interface information object is a bit
// field: role in the top two bits, then two reserved ones, then which of the
// optional fields follow, in this order.
constexpr std::uint8_t HasIfIndex = 0x08;
constexpr std::uint8_t HasAddress = 0x04;
constexpr std::uint8_t HasName = 0x02;
constexpr std::uint8_t HasMtu = 0x01;

// RFC 5837 4.2, 4.3: address family numbers (IANA) of the address
// sub-object, and the longest name sub-object.
constexpr std::uint16_t AfiIpv4 = 1;
constexpr std::uint16_t AfiIpv6 = 2;
constexpr std::size_t MaxNameSubObject = 64;

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(read16(bytes, at)) << 16 | read16(bytes, at + 2);
}

// Reads the fields of an object's payload front to back; every read checks
// what is left and marks the payload broken instead of reading past it.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    std::span<const std::uint8_t> take(std::size_t size)
    {
        if (!m_ok || m_bytes.size() - m_at < size) {
            m_ok = false;
            return {};
        }
        const auto part = m_bytes.subspan(m_at, size);
        m_at += size;
        return part;
    }

    std::optional<std::uint32_t> take32()
    {
        const auto part = take(4);
        return m_ok ? std::optional(read32(part, 0)) : std::nullopt;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// RFC 4950 2.1: one 32-bit entry per label, as many as fill the payload.
bool decodeMplsStack(std::span<const std::uint8_t> payload, Extensions &out)
{
    if (payload.empty() || payload.size() % 4 != 0)
        return false;
    for (std::size_t at = 0; at < payload.size(); at += 4) {
        const std::uint32_t entry = read32(payload, at);
        out.mplsLabels.push_back(MplsLabel{entry >> 12, std::uint8_t((entry >> 9) & 0x7),
                                           (entry & 0x100) != 0, std::uint8_t(entry & 0xff)});
    }
    return true;
}

// RFC 5837 4.2: AFI, 16 reserved bits, the address of that family.
std::optional<IpAddress> readAddressSubObject(PayloadReader &in)
{
    const auto head = in.take(4);
    if (!in.ok())
        return std::nullopt;
    const std::uint16_t afi = read16(head, 0);
    if (afi == AfiIpv4) {
        const auto bytes = in.take(4);
        if (!in.ok())
            return std::nullopt;
        std::uint32_t v4 = 0; // network byte order: the bytes as they are
        std::memcpy(&v4, bytes.data(), sizeof v4);
        return IpAddress(v4);
    }
    if (afi == AfiIpv6) {
        const auto bytes = in.take(16);
        if (!in.ok())
            return std::nullopt;
        std::array<std::uint8_t, 16> v6;
        std::memcpy(v6.data(), bytes.data(), v6.size());
        return IpAddress::fromV6(v6);
    }
    return std::nullopt;
}

// RFC 5837 4.3: a length octet counting itself, a multiple of 4 up to 64,
// then the name, padded with NULs.
std::optional<std::string> readNameSubObject(PayloadReader &in)
{
    const auto lengthByte = in.take(1);
    if (!in.ok())
        return std::nullopt;
    const std::size_t length = lengthByte[0];
    if (length < 4 || length > MaxNameSubObject || length % 4 != 0)
        return std::nullopt;
    const auto text = in.take(length - 1);
    if (!in.ok())
        return std::nullopt;
    std::string name(reinterpret_cast<const char *>(text.data()), text.size());
    name.resize(std::strlen(name.c_str()));
    return name;
}

bool decodeInterfaceInfo(std::uint8_t cType, std::span<const std::uint8_t> payload, Extensions &out)
{
    InterfaceInfo info;
    info.role = InterfaceRole(cType >> 6);
    PayloadReader in(payload);
    if (cType & HasIfIndex)
        info.ifIndex = in.take32();
    if (cType & HasAddress) {
        info.address = readAddressSubObject(in);
        if (!info.address)
            return false;
    }
    if (cType & HasName) {
        auto name = readNameSubObject(in);
        if (!name)
            return false;
        info.name = std::move(*name);
    }
    if (cType & HasMtu)
        info.mtu = in.take32();
    // The flags say exactly what the object holds: a field cut short or
    // bytes left over mean it is not what it claims to be.
    if (!in.ok() || !in.atEnd())
        return false;
    out.interfaces.push_back(std::move(info));
    return true;
}

// False when the object is malformed, which voids the whole structure.
bool decodeObject(std::uint8_t classNum, std::uint8_t cType, std::span<const std::uint8_t> payload,
                  Extensions &out)
{
    if (classNum == ClassMpls && cType == TypeMplsIncomingStack)
        return decodeMplsStack(payload, out);
    if (classNum == ClassInterfaceInfo)
        return decodeInterfaceInfo(cType, payload, out);
    return true; // a class we do not read: skipped by its length
}

} // namespace

bool carriesExtensions(std::uint8_t type, IpAddress::Family family)
{
    if (family == IpAddress::Family::V6)
        return type == Type6TimeExceeded || type == Type6DestUnreachable;
    return type == TypeTimeExceeded || type == TypeDestUnreachable;
}

Extensions decodeExtensionStructure(std::span<const std::uint8_t> structure)
{
    if (structure.size() < ExtensionHeaderSize || (structure[0] >> 4) != ExtensionVersion)
        return {};
    // RFC 4884 7: a checksum of 0 means none was sent; any other must sum
    // the whole structure to 0.
    if (read16(structure, 2) != 0 && checksum(structure) != 0)
        return {};
    Extensions out;
    std::size_t at = ExtensionHeaderSize;
    while (at < structure.size()) {
        if (structure.size() - at < ObjectHeaderSize)
            return {};
        const std::size_t length = read16(structure, at);
        // A length below the object's own header would never advance.
        if (length < ObjectHeaderSize || length > structure.size() - at)
            return {};
        const auto payload = structure.subspan(at + ObjectHeaderSize, length - ObjectHeaderSize);
        if (!decodeObject(structure[at + 2], structure[at + 3], payload, out))
            return {};
        at += length;
    }
    return out;
}

std::optional<std::size_t> extensionOffset(std::span<const std::uint8_t> message, IpAddress::Family family)
{
    if (message.size() < HeaderSize || !carriesExtensions(message[0], family))
        return std::nullopt;
    const bool v6 = family == IpAddress::Family::V6;
    const std::size_t words = v6 ? message[4] : message[5];
    const std::size_t original = words * (v6 ? 8 : 4);
    // Zero: an answer from before RFC 4884, or one without extensions.
    if (original < MinOriginalDatagram)
        return std::nullopt;
    const std::size_t offset = HeaderSize + original;
    if (offset > message.size() || message.size() - offset < ExtensionHeaderSize)
        return std::nullopt;
    return offset;
}

Extensions decodeMessageExtensions(std::span<const std::uint8_t> message, IpAddress::Family family)
{
    const auto offset = extensionOffset(message, family);
    if (!offset)
        return {};
    return decodeExtensionStructure(message.subspan(*offset));
}

} // namespace platform::icmp
