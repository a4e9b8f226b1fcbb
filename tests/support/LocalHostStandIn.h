#pragma once

#include "platform/HostResolver.h"
#include "platform/NetworkInfo.h"

#include <QByteArray>

#include <netinet/in.h>

#include <climits>

// The system resolver, except that this machine's own host name (what the
// window's start-up looks up) resolves to 127.0.0.1 alone. A test program
// that starts the window installs it as the resolvers' default backend, so
// that the start-up writes the same lines into the Results pane and the log
// on every machine: none whether or not the host name resolves ("Local Host
// lookup failed" where it does not) and however many addresses it has (an
// "Additional Local IP address" line for each beyond the first). Every other
// name and every address is asked of the system as before.
inline platform::HostResolver::Backend localHostOnLoopback()
{
    QByteArray local;
    platform::localHostName(local, HOST_NAME_MAX + 1);
    const platform::HostResolver::Backend system = platform::HostResolver::systemBackend();
    return {[local, system](const QByteArray &name, platform::HostEntry &entry) {
                if (local.isEmpty() || name != local)
                    return system.byName(name, entry);
                entry = {local, {}, {platform::IpAddress(htonl(INADDR_LOOPBACK))}};
                return 0;
            },
            system.byAddress};
}
