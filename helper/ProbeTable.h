#pragma once

#include "platform/IcmpPacket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

// The probes the helper has sent and still matches answers to, oldest
// first. Bounded: when it is full the oldest probe is forgotten (its
// answer then never comes; the window has given up on it long before).
class ProbeTable {
public:
    using Clock = std::chrono::steady_clock;

    // More than the window ever has in flight (a trace window of 16 and
    // its contact echoes, and probes it gave up on early).
    static constexpr std::size_t Capacity = 256;

    struct Probe {
        std::uint32_t token = 0;
        platform::IpAddress destination;
        std::uint16_t sequence = 0;
        Clock::time_point sentAt;
        Clock::time_point expiresAt;
    };

    void add(const Probe &probe);

    // The probe the message answers (an echo reply with our identifier and
    // its sequence, or an error quoting its request), or null.
    const Probe *find(const platform::icmp::Message &message, std::uint16_t identifier) const;
    void remove(const Probe *probe);

    // Forgets the probes whose time-out has passed.
    void expire(Clock::time_point now);
    std::optional<Clock::time_point> nextExpiry() const;

    std::size_t size() const { return m_probes.size(); }

private:
    std::deque<Probe> m_probes;
};
