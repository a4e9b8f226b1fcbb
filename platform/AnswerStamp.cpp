/*
 * Dates an answer on the steady clock from the kernel's wall-clock stamp. The two clocks share no
 * zero point, so the stamp is first turned into an age, and that age is subtracted from the steady
 * time of the read.
 */
#include "platform/AnswerStamp.h"

#include <cstring>

namespace platform::AnswerStamp {

std::optional<timespec> kernelStamp(msghdr &msg)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS
            && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec stamp{};
            // Copied rather than read through a cast pointer, since control data need not be
            // aligned for a timespec.
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            return stamp;
        }
    }
    return std::nullopt;
}

std::optional<Clock::time_point> arrival(const std::optional<timespec> &stamp, const timespec &realNow,
                                         Clock::time_point readAt, Clock::time_point sentAt)
{
    if (!stamp)
        return readAt;
    // The nanosecond part may be negative and the sum still holds: 10 s 100 ns less 9 s 900 ns is
    // 1 s - 800 ns = 999999200 ns.
    const auto age = std::chrono::seconds(realNow.tv_sec - stamp->tv_sec)
        + std::chrono::nanoseconds(realNow.tv_nsec - stamp->tv_nsec);
    // A stamp after the read: the wall clock was set back in between.
    if (age < Clock::duration::zero())
        return readAt;
    const Clock::time_point arrived = readAt - std::chrono::duration_cast<Clock::duration>(age);
    if (arrived < sentAt)
        return std::nullopt;
    return arrived;
}

std::optional<Clock::time_point> arrivalNow(msghdr &msg, Clock::time_point sentAt)
{
    // Read before the wall clock, so a delay between the two readings makes the age larger and the
    // arrival slightly earlier, not later than the read.
    const Clock::time_point readAt = Clock::now();
    timespec realNow{};
    ::clock_gettime(CLOCK_REALTIME, &realNow);
    return arrival(kernelStamp(msg), realNow, readAt, sentAt);
}

} // namespace platform::AnswerStamp
