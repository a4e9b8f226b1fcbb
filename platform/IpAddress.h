#pragma once

// <array> brings <compare> (C++20), for operator<=>. Included on its own
// ahead of any Qt header, <compare> trips moc's parser, which reads this
// header through HostEntry.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Declared only: this header is shared with the probe helper, a program
// without Qt, which never converts addresses to or from text. The text
// functions are defined in IpAddressText.cpp, part of the Qt library.
class QString;
struct sockaddr_in6;
struct sockaddr_storage;

namespace platform {

// One IPv4 or IPv6 address, as the echo service, the resolver and the
// engine pass it around. An IPv6 address may carry the scope (interface
// index) it was given with, as a link-local address needs one to be
// reachable. A default-constructed address is the IPv4 address 0.0.0.0,
// which answers nothing and stands for "no address".
class IpAddress {
public:
    enum class Family { V4, V6 };

    constexpr IpAddress() = default;
    // An IPv4 address in network byte order (what inet_pton and sin_addr
    // hold). Implicit: the IPv4 code paths pass their addresses as they
    // always did.
    IpAddress(std::uint32_t v4NetworkOrder);
    // The 16 bytes of an IPv6 address, in network order.
    static IpAddress fromV6(const std::array<std::uint8_t, 16> &bytes, std::uint32_t scopeId = 0);
    static IpAddress fromSockaddr(const sockaddr_in6 &address);

    // Exactly an address and nothing else: a strict dotted quad, or an IPv6
    // text as inet_pton reads it, optionally in brackets and with a zone
    // ("fe80::1%eth0", by interface name or index). IPv4-mapped IPv6 texts
    // ("::ffff:1.2.3.4") are refused: this program sends IPv4 to IPv4
    // addresses.
    static std::optional<IpAddress> parse(const QString &text);

    Family family() const { return m_family; }
    bool isV4() const { return m_family == Family::V4; }
    bool isV6() const { return m_family == Family::V6; }
    // Network byte order; 0 for an IPv6 address.
    std::uint32_t v4() const;
    const std::array<std::uint8_t, 16> &v6Bytes() const { return m_bytes; }
    std::uint32_t scopeId() const { return m_scopeId; }
    // IPv6 link-local (fe80::/10) or loopback: meaningful on this host only.
    bool isV6LinkLocal() const;
    bool isV6Loopback() const;

    // "198.18.1.1", "2001:db8::1" (RFC 5952), "fe80::1%eth0".
    QString toString() const;
    void toSockaddr(sockaddr_in6 &address) const;
    // Either family, as sendto() takes it; the size of what was filled in.
    std::size_t toSockaddr(sockaddr_storage &address) const;

    friend bool operator==(const IpAddress &, const IpAddress &) = default;
    friend auto operator<=>(const IpAddress &, const IpAddress &) = default;

private:
    Family m_family = Family::V4;
    std::array<std::uint8_t, 16> m_bytes{}; // IPv4: the first four bytes, the rest zero
    std::uint32_t m_scopeId = 0;            // IPv6 only
};

} // namespace platform
