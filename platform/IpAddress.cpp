/*
 * Moves addresses between their stored form and the socket structures, copying bytes with memcpy
 * so that network order is kept and no alignment is assumed. Both families share one 16-byte
 * array, and the family decides how it is read. An IPv4 address fills four bytes and leaves the
 * others and the scope zero, which the defaulted comparisons rely on.
 */
#include "platform/IpAddress.h"

#include <netinet/in.h>

#include <cstring>

namespace platform {

IpAddress::IpAddress(std::uint32_t v4NetworkOrder)
{
    std::memcpy(m_bytes.data(), &v4NetworkOrder, sizeof v4NetworkOrder);
}

IpAddress IpAddress::fromV6(const std::array<std::uint8_t, 16> &bytes, std::uint32_t scopeId)
{
    IpAddress address;
    address.m_family = Family::V6;
    address.m_bytes = bytes;
    address.m_scopeId = scopeId;
    return address;
}

IpAddress IpAddress::fromSockaddr(const sockaddr_in6 &address)
{
    std::array<std::uint8_t, 16> bytes;
    std::memcpy(bytes.data(), &address.sin6_addr, bytes.size());
    return fromV6(bytes, address.sin6_scope_id);
}

std::uint32_t IpAddress::v4() const
{
    if (!isV4())
        return 0;
    std::uint32_t address = 0;
    std::memcpy(&address, m_bytes.data(), sizeof address);
    return address;
}

bool IpAddress::isV6LinkLocal() const
{
    // The prefix is ten bits long, so only the top two bits of the second byte count: fe80 to febf
    // pass, fec0 does not.
    return isV6() && m_bytes[0] == 0xfe && (m_bytes[1] & 0xc0) == 0x80;
}

bool IpAddress::isV6Loopback() const
{
    static constexpr std::array<std::uint8_t, 16> Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return isV6() && m_bytes == Loopback;
}

void IpAddress::toSockaddr(sockaddr_in6 &address) const
{
    address = {};
    address.sin6_family = AF_INET6;
    std::memcpy(&address.sin6_addr, m_bytes.data(), m_bytes.size());
    address.sin6_scope_id = m_scopeId;
}

std::size_t IpAddress::toSockaddr(sockaddr_storage &address) const
{
    // Clears the port too, so a caller must set it afterwards.
    address = {};
    if (isV6()) {
        toSockaddr(reinterpret_cast<sockaddr_in6 &>(address));
        return sizeof(sockaddr_in6);
    }
    auto &v4Address = reinterpret_cast<sockaddr_in &>(address);
    v4Address.sin_family = AF_INET;
    v4Address.sin_addr.s_addr = v4();
    return sizeof(sockaddr_in);
}

} // namespace platform
