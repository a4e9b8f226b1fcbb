#include "platform/DatagramSend.h"

#include <cerrno>

namespace platform {

namespace {

// Sends of one packet, each after clearing the pending error, before its
// refusal is believed (a first send without clearing comes before them).
constexpr int MaxSendAttempts = 3;

} // namespace

void clearPendingError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
}

ssize_t sendPastPendingErrors(int fd, std::span<const std::uint8_t> bytes, const sockaddr_storage &to,
                              socklen_t toSize, SteadyClock::time_point *sentAt)
{
    ssize_t sent = -1;
    for (int attempt = 0; attempt <= MaxSendAttempts && sent < 0; ++attempt) {
        if (attempt > 0)
            clearPendingError(fd);
        *sentAt = SteadyClock::now();
        do {
            sent = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), toSize);
        } while (sent < 0 && errno == EINTR);
    }
    return sent;
}

} // namespace platform
