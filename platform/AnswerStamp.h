#pragma once

#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <optional>

// When an answer arrived, for its round trip: the kernel's receive stamp
// (SO_TIMESTAMPNS, on the wall clock) moved onto the steady clock the send
// was stamped with. An answer stamped before its request was sent cannot be
// its answer. Without a stamp, the time the answer was read stands in. No
// Qt here: the probe helper applies the same rule to its raw sockets.
namespace platform::AnswerStamp {

using Clock = std::chrono::steady_clock;

// The SCM_TIMESTAMPNS stamp in the control data of a received message.
std::optional<timespec> kernelStamp(msghdr &msg);

// The arrival on the steady clock of an answer read at `readAt` (steady)
// and `realNow` (wall clock, read just after), received at `stamp` (wall
// clock) if there is one; never after `readAt`. Nothing when the stamp says
// it arrived before `sentAt`: it is then not the answer to that request.
std::optional<Clock::time_point> arrival(const std::optional<timespec> &stamp, const timespec &realNow,
                                         Clock::time_point readAt, Clock::time_point sentAt);

// arrival() with the clocks read now.
std::optional<Clock::time_point> arrivalNow(msghdr &msg, Clock::time_point sentAt);

} // namespace platform::AnswerStamp
