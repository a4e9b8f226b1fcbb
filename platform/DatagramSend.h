#pragma once

#include "platform/ReceiveStamp.h"

#include <sys/socket.h>

#include <cstdint>
#include <span>

namespace platform {

// Sends one datagram (an ICMP echo request, a UDP probe) on a socket that
// queues the ICMP errors of earlier sends (IP_RECVERR): the size sent, or
// -1 with errno, and the steady time it left at in *sentAt.
//
// An ICMP error that answered an earlier send is also kept as the socket's
// pending error, and a send fails with that error, unsent (the error itself
// waits on the error queue, for the probe it answers). So a send that fails
// is tried again a few times, each time after clearing the pending error:
// an error that came in between is gone by then, while a refusal of this
// packet comes back each time. The first try goes without clearing: mostly
// nothing is pending, and the check would cost a system call per probe.
ssize_t sendPastPendingErrors(int fd, std::span<const std::uint8_t> bytes, const sockaddr_storage &to,
                              socklen_t toSize, SteadyClock::time_point *sentAt);

// Reads and drops the socket's pending error (SO_ERROR).
void clearPendingError(int fd);

} // namespace platform
