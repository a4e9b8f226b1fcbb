/*
 * Keeps outstanding probes in a deque in the order they were added; lookup, removal and expiry are
 * linear scans over at most Capacity entries.
 */
#include "helper/ProbeTable.h"

#include <algorithm>

void ProbeTable::add(const Probe &probe)
{
    if (m_probes.size() >= Capacity)
        m_probes.pop_front();
    m_probes.push_back(probe);
}

const ProbeTable::Probe *ProbeTable::find(const platform::icmp::Message &message, std::uint16_t identifier) const
{
    for (const Probe &probe : m_probes) {
        const platform::icmp::EchoRequestKey key{probe.destination, identifier, probe.sequence, true};
        if (platform::icmp::answers(message, key))
            return &probe;
    }
    return nullptr;
}

// Compares addresses, not contents, so the pointer must come from find() with no erasure since;
// null removes nothing.
void ProbeTable::remove(const Probe *probe)
{
    const auto at = std::find_if(m_probes.begin(), m_probes.end(), [probe](const Probe &p) { return &p == probe; });
    if (at != m_probes.end())
        m_probes.erase(at);
}

void ProbeTable::expire(Clock::time_point now)
{
    // A probe due exactly at `now` goes too, so a call made at nextExpiry() removes at least one.
    std::erase_if(m_probes, [now](const Probe &probe) { return probe.expiresAt <= now; });
}

std::optional<ProbeTable::Clock::time_point> ProbeTable::nextExpiry() const
{
    if (m_probes.empty())
        return std::nullopt;
    return std::min_element(m_probes.begin(), m_probes.end(), [](const Probe &a, const Probe &b) {
               return a.expiresAt < b.expiresAt;
           })->expiresAt;
}
