#pragma once

// What the hop window's tests feed it: the destination, a router on the
// way, a start on the test's own clock, and the answers they send back.

#include "engine/HopWindow.h"
#include "platform/IpStatus.h"

#include <chrono>

namespace hopwindowtest {

using Clock = HopWindow::Clock;

constexpr quint32 Destination = 0x0204'12c6; // 198.18.4.2
constexpr quint32 Router = 0x0101'12c6;      // 198.18.1.1
inline const Clock::time_point T0 = Clock::time_point() + std::chrono::hours(1);

inline platform::EchoResult answer(quint32 from, quint32 status, Clock::duration roundTrip)
{
    auto result = platform::EchoResult::withOutcome(platform::EchoOutcome::Answered);
    result.address = from;
    result.status = status;
    result.roundTrip = roundTrip;
    return result;
}

// "Time exceeded" from the router.
inline platform::EchoResult transit(Clock::duration roundTrip)
{
    return answer(Router, IpStatus::TtlExpiredTransit, roundTrip);
}

} // namespace hopwindowtest
