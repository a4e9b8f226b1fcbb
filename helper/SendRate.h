#pragma once

#include <chrono>

// How fast the helper takes requests: a burst, then one per interval (a
// token bucket, kept as the time its bucket is next empty). What
// iputils' ping allows a plain user: one packet every 2 ms. Pure; the
// caller passes the time.
class SendRate {
public:
    using Clock = std::chrono::steady_clock;

    SendRate(int burst, Clock::duration interval, Clock::time_point now)
        : m_slack(interval * (burst - 1)), m_interval(interval), m_emptyAt(now)
    {
    }

    // When the next request may be taken: `now`, or later.
    Clock::time_point nextAllowed(Clock::time_point now) const
    {
        const Clock::time_point allowed = m_emptyAt - m_slack;
        return allowed > now ? allowed : now;
    }

    // Uses up one request's share; call when nextAllowed(now) <= now.
    void take(Clock::time_point now) { m_emptyAt = (m_emptyAt > now ? m_emptyAt : now) + m_interval; }

private:
    const Clock::duration m_slack;
    const Clock::duration m_interval;
    Clock::time_point m_emptyAt;
};
