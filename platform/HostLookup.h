#pragma once

#include "platform/HostEntry.h"

#include <QByteArray>

// Blocking IPv4 lookups through the system resolver (glibc's name service
// switch: /etc/hosts, DNS, ...), asked the way `getent hosts` asks, so both
// answer alike on the same machine. Thread-safe; each call blocks until the
// name service answers or gives up (resolv.conf's timeout and attempts).

namespace platform {

// Name to host entry. Returns 0 and fills `entry`, or a SocketError code.
int lookupHostByName(const QByteArray &name, HostEntry &entry);

// Address (network byte order) to host entry. Returns 0 and fills `entry`,
// whose address list then holds the address asked about, or a SocketError
// code.
int lookupHostByAddress(quint32 address, HostEntry &entry);

// The socket error code for a resolver h_errno value (HOST_NOT_FOUND,
// TRY_AGAIN, NO_RECOVERY, NO_DATA, NETDB_INTERNAL ...).
int socketErrorFromResolver(int hostError);

} // namespace platform
