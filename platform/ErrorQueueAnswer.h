#pragma once

#include "platform/EchoTypes.h"
#include "platform/PacketRead.h"
#include "platform/QueuedError.h"

#include <optional>

namespace platform {

// The answer an ICMP error read from a socket's error queue stands for,
// for a probe sent at `sentAt`: from the offender, with the IpStatus of its
// type and code, its TTL (hop limit) and the round trip to its receive
// stamp. Nothing when its type says nothing of a probe or it was stamped
// before the probe left (queued before: not its answer). Shared by the
// ICMP, UDP and TCP sockets of this process.
std::optional<EchoResult> errorQueueAnswer(const QueuedError &entry, const PacketRead &read,
                                           SteadyClock::time_point sentAt, IpAddress::Family family);

} // namespace platform
