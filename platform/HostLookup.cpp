#include "platform/HostLookup.h"

#include "platform/SocketError.h"

#include <netdb.h>
#include <sys/socket.h>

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
    // Only IPv4: the resolver answers AF_INET unless the process asked it for
    // mapped IPv6 addresses (RES_USE_INET6), which this program never does.
    if (host.h_addrtype == AF_INET && host.h_length == int(sizeof(quint32))) {
        for (char **address = host.h_addr_list; address && *address; ++address) {
            quint32 value;
            std::memcpy(&value, *address, sizeof value);
            entry.addresses.append(value);
        }
    }
    return entry;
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
    return lookup(
        [&](hostent *host, char *buffer, size_t size, hostent **result, int *hostError) {
            return ::gethostbyname_r(name.constData(), host, buffer, size, result, hostError);
        },
        entry);
}

int lookupHostByAddress(quint32 address, HostEntry &entry)
{
    return lookup(
        [&](hostent *host, char *buffer, size_t size, hostent **result, int *hostError) {
            return ::gethostbyaddr_r(&address, sizeof address, AF_INET, host, buffer, size, result,
                                     hostError);
        },
        entry);
}

} // namespace platform
