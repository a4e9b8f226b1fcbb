#include "platform/ReverseLookup.h"

#include "platform/HostLookup.h"

namespace platform {

std::optional<QString> reverseLookupName(quint32 address)
{
    // Every failure (not found, a server that does not answer ...) means
    // "no name" to the caller.
    HostEntry entry;
    if (lookupHostByAddress(address, entry) != 0 || entry.officialName.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(entry.officialName);
}

} // namespace platform
