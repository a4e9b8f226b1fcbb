#include "platform/HostLookup.h"

#include "platform/SocketError.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The reentrant calls keep the entry's strings and lists in a buffer of the
// caller's. Most answers fit the first size; a long alias chain or a long
// address list is answered with ERANGE, and the buffer grows up to a bound.
constexpr size_t FirstBufferSize = 1024;
constexpr size_t MaxBufferSize = 64 * 1024;

HostEntry entryFrom(const hostent &host)
{
    HostEntry entry;
    entry.officialName = QByteArray(host.h_name ? host.h_name : "");
    for (char **alias = host.h_aliases; alias && *alias; ++alias)
        entry.aliases.append(QByteArray(*alias));
    // A lookup by name asks for AF_INET (mapped IPv6 addresses would need
    // RES_USE_INET6, which this program never sets); a lookup of an IPv6
    // address answers AF_INET6.
    for (char **address = host.h_addr_list; address && *address; ++address) {
        if (host.h_addrtype == AF_INET && host.h_length == int(sizeof(quint32))) {
            quint32 value;
            std::memcpy(&value, *address, sizeof value);
            entry.addresses.append(value);
        } else if (host.h_addrtype == AF_INET6 && host.h_length == 16) {
            std::array<quint8, 16> value;
            std::memcpy(value.data(), *address, value.size());
            entry.addresses.append(IpAddress::fromV6(value));
        }
    }
    return entry;
}

// The name's addresses as getaddrinfo() orders them (RFC 6724, the order
// `ping` uses), and its canonical name. IPv4-mapped IPv6 addresses are left
// out: IPv4 is sent as IPv4.
struct AddressInfo {
    int error = SocketError::None;
    QList<IpAddress> addresses;
    QByteArray canonicalName;
};

int socketErrorFromAddrInfo(int error)
{
    switch (error) {
    case EAI_NONAME: return SocketError::HostNotFound;
    case EAI_AGAIN: return SocketError::TryAgain;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return SocketError::NoData;
    default: return SocketError::NoRecovery;
    }
}

AddressInfo addressInfo(const QByteArray &name)
{
    AddressInfo info;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address
    hints.ai_flags = AI_CANONNAME;
    addrinfo *list = nullptr;
    if (const int error = ::getaddrinfo(name.constData(), nullptr, &hints, &list)) {
        info.error = socketErrorFromAddrInfo(error);
        return info;
    }
    for (const addrinfo *ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_canonname && info.canonicalName.isEmpty())
            info.canonicalName = ai->ai_canonname;
        IpAddress address;
        if (ai->ai_family == AF_INET6) {
            const auto &in6 = *reinterpret_cast<const sockaddr_in6 *>(ai->ai_addr);
            if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr))
                continue;
            address = IpAddress::fromSockaddr(in6);
        } else if (ai->ai_family == AF_INET) {
            address = reinterpret_cast<const sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr;
        } else {
            continue;
        }
        if (!info.addresses.contains(address))
            info.addresses.append(address);
    }
    ::freeaddrinfo(list);
    if (info.addresses.isEmpty())
        info.error = SocketError::NoData;
    return info;
}

// The entry of the IPv4 lookup (official name, aliases, IPv4 addresses in
// the name service's order) with the IPv6 addresses added: in front when
// the system prefers IPv6 for the name, behind otherwise.
void addIpv6Addresses(HostEntry &entry, const AddressInfo &info)
{
    QList<IpAddress> v6;
    for (const IpAddress &address : info.addresses) {
        if (address.isV6())
            v6.append(address);
    }
    if (!info.addresses.isEmpty() && info.addresses.first().isV6())
        entry.addresses = v6 + entry.addresses;
    else
        entry.addresses += v6;
}

// Runs one reentrant lookup, growing its buffer while the answer does not
// fit. `call` is gethostbyname_r or gethostbyaddr_r with the question bound.
template <typename Call>
int lookup(Call &&call, HostEntry &entry)
{
    std::vector<char> buffer(FirstBufferSize);
    for (;;) {
        hostent host{};
        hostent *result = nullptr;
        int hostError = 0;
        const int rc = call(&host, buffer.data(), buffer.size(), &result, &hostError);
        if (result) {
            entry = entryFrom(*result);
            // A found name without an IPv4 address is "no data" to callers
            // that came for an address.
            return entry.addresses.isEmpty() ? SocketError::NoData : SocketError::None;
        }
        // ERANGE (h_errno NETDB_INTERNAL): the answer does not fit the buffer.
        if (rc == ERANGE) {
            if (buffer.size() >= MaxBufferSize)
                return SocketError::NoBufferSpace;
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return socketErrorFromResolver(hostError);
    }
}

} // namespace

int socketErrorFromResolver(int hostError)
{
    switch (hostError) {
    case HOST_NOT_FOUND: // NXDOMAIN, or no source of the name service knows it
        return SocketError::HostNotFound;
    case TRY_AGAIN: // SERVFAIL, REFUSED by every server, or no answer in time
        return SocketError::TryAgain;
    case NO_DATA: // the name exists, but has no record of the asked type
        return SocketError::NoData;
    case NO_RECOVERY: // FORMERR, NOTIMP, a malformed answer
    default:          // NETDB_INTERNAL: a local failure, errno tells which
        return SocketError::NoRecovery;
    }
}

int lookupHostByName(const QByteArray &name, HostEntry &entry)
{
    // The resolver reads a C string: a name with a NUL in it would be looked
    // up as its first part.
    if (name.contains('\0'))
        return SocketError::HostNotFound;
    // The IPv4 lookup gives the aliases getaddrinfo() does not know. A name
    // it does not find may still have IPv6 addresses ("no data" from DNS,
    // "not found" from /etc/hosts); a silent name server is not asked twice.
    const int error = lookup(
        [&](hostent *host, char *buffer, size_t size, hostent **result, int *hostError) {
            return ::gethostbyname_r(name.constData(), host, buffer, size, result, hostError);
        },
        entry);
    if (error == SocketError::TryAgain)
        return error;
    const AddressInfo info = addressInfo(name);
    if (error == SocketError::None) {
        addIpv6Addresses(entry, info);
        return SocketError::None;
    }
    if (info.error != SocketError::None)
        return error;
    entry = HostEntry();
    entry.officialName = info.canonicalName.isEmpty() ? name : info.canonicalName;
    entry.addresses = info.addresses;
    return SocketError::None;
}

int lookupHostByAddress(const IpAddress &address, HostEntry &entry)
{
    if (address.isV4()) {
        const quint32 v4 = address.v4();
        return lookup(
            [&](hostent *host, char *buffer, size_t size, hostent **result, int *hostError) {
                return ::gethostbyaddr_r(&v4, sizeof v4, AF_INET, host, buffer, size, result, hostError);
            },
            entry);
    }
    const int error = lookup(
        [&](hostent *host, char *buffer, size_t size, hostent **result, int *hostError) {
            return ::gethostbyaddr_r(address.v6Bytes().data(), 16, AF_INET6, host, buffer, size, result,
                                     hostError);
        },
        entry);
    // The address asked about, with the zone it was typed with.
    if (error == SocketError::None)
        entry.addresses = {address};
    return error;
}

} // namespace platform
