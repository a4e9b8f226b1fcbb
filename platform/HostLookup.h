#pragma once

#include "platform/HostEntry.h"

#include <QByteArray>

// Blocking lookups through the system resolver (glibc's name service
// switch: /etc/hosts, DNS, ...): names as `getent hosts` asks for them, plus
// their IPv6 addresses as getaddrinfo() orders them (`getent ahosts`). Thread-safe; each call blocks until the
// name service answers or gives up (resolv.conf's timeout and attempts).

namespace platform {

// Name to host entry: its IPv4 and IPv6 addresses, the family the system
// prefers for the name first. Returns 0 and fills `entry`, or a SocketError
// code.
int lookupHostByName(const QByteArray &name, HostEntry &entry);

// Address of either family to host entry. Returns 0 and fills `entry`,
// whose address list then holds the address asked about, or a SocketError
// code.
int lookupHostByAddress(const IpAddress &address, HostEntry &entry);

// The socket error code for a resolver h_errno value (HOST_NOT_FOUND,
// TRY_AGAIN, NO_RECOVERY, NO_DATA, NETDB_INTERNAL ...).
int socketErrorFromResolver(int hostError);

} // namespace platform
