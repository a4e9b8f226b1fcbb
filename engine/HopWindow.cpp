/*
 * Decides when each hop of a trace is probed, given up and written. sent() enters a hop in m_hops
 * with a ticket; answered(), expire() or failAll() exchanges the ticket for a verdict, and
 * takeNext() removes hops strictly in order. A set ticket thus means the hop is still awaited. The
 * end hop and the farthest answer are kept apart from the map, because they must outlast the hops
 * taken from it.
 */
#include "engine/HopWindow.h"

#include "platform/IpStatus.h"

#include <algorithm>

using platform::EchoOutcome;
using platform::EchoResult;

bool HopWindow::endsPath(const EchoResult &result, const platform::IpAddress &destination)
{
    return result.endsPath(destination);
}

int HopWindow::placesHeld() const
{
    // A hop with a verdict holds no place even while it waits to be written, so the map can grow
    // past MaxInFlight entries.
    return int(std::count_if(m_hops.begin(), m_hops.end(), [](const auto &entry) {
        return entry.second.ticket && !entry.second.placeGivenUp;
    }));
}

std::optional<quint32> HopWindow::nextToSend(quint32 hopLimit) const
{
    const quint32 hop = m_lastSent + 1;
    if (hop > hopLimit || (m_endHop && hop > *m_endHop) || placesHeld() >= MaxInFlight)
        return std::nullopt;
    return hop;
}

void HopWindow::sent(quint32 hop, const platform::ProbeTicket &ticket, Clock::duration timeout)
{
    m_lastSent = hop;
    Hop &state = m_hops[hop];
    state.ticket = ticket;
    state.timeoutAt = ticket.sentAt + timeout;
}

void HopWindow::sendFailed(quint32 hop, const EchoResult &failure)
{
    // Counts as sent, so the hop is not tried again; without a ticket it takes no place and cannot
    // expire.
    m_lastSent = hop;
    m_hops[hop].verdict = failure;
}

void HopWindow::settle(quint32 hop, const EchoResult &result)
{
    Hop &state = m_hops[hop];
    state.ticket.reset();
    state.verdict = result;
    if (result.answered() && (!m_farthestAnswer || hop > m_farthestAnswer->hop))
        m_farthestAnswer = Answer{hop, result.roundTrip};
    // The end only moves nearer: after an end at hop 9, one at hop 7 replaces it and drops 8 and
    // 9.
    if (endsPath(result, m_destination) && (!m_endHop || hop < *m_endHop)) {
        m_endHop = hop;
        // Hops beyond the end are neither written nor awaited any more.
        m_hops.erase(m_hops.upper_bound(hop), m_hops.end());
    }
}

void HopWindow::answered(const platform::ProbeAnswer &answer)
{
    for (auto &[hop, state] : m_hops) {
        // A hop already given up has no ticket, so its late answer cannot replace the time-out
        // verdict.
        if (state.ticket && state.ticket->sequence == answer.sequence) {
            settle(hop, answer.result);
            return;
        }
    }
}

void HopWindow::failAll(const EchoResult &failure)
{
    for (auto &[hop, state] : m_hops) {
        if (state.ticket) {
            state.ticket.reset();
            state.verdict = failure;
        }
    }
}

HopWindow::Clock::duration HopWindow::nearWait(Clock::duration laterRoundTrip)
{
    // A 12 ms round trip gives 120 ms; 2 ms gives 20 ms, raised to the 25 ms floor.
    return std::max<Clock::duration>(NearFactor * laterRoundTrip, SilenceFloor);
}

// The hop must still have its ticket, as the send time is read from it.
HopWindow::Clock::time_point HopWindow::deadline(quint32 hop, const Hop &state) const
{
    Clock::time_point at = state.timeoutAt;
    // The map is sorted by hop, so the first answered one found is the nearest.
    for (auto later = m_hops.upper_bound(hop); later != m_hops.end(); ++later) {
        const auto &verdict = later->second.verdict;
        if (verdict && verdict->answered()) {
            at = std::min(at, state.ticket->sentAt + nearWait(verdict->roundTrip));
            break;
        }
    }
    return at;
}

std::optional<HopWindow::Clock::time_point> HopWindow::placeGivenUpAt(quint32 hop, const Hop &state) const
{
    // Nothing once the place is gone, or nextDeadline() would keep returning a moment already
    // past. Hops nearer than the farthest answer are covered by deadline().
    if (state.placeGivenUp || !m_farthestAnswer || hop <= m_farthestAnswer->hop)
        return std::nullopt;
    return state.ticket->sentAt + nearWait(m_farthestAnswer->roundTrip);
}

void HopWindow::expire(Clock::time_point now)
{
    for (auto &[hop, state] : m_hops) {
        if (!state.ticket)
            continue;
        if (deadline(hop, state) <= now) {
            state.ticket.reset();
            state.verdict = EchoResult::withOutcome(EchoOutcome::TimedOut);
        } else if (const auto givenUpAt = placeGivenUpAt(hop, state); givenUpAt && *givenUpAt <= now) {
            state.placeGivenUp = true;
        }
    }
}

std::vector<platform::ProbeTicket> HopWindow::waiting() const
{
    std::vector<platform::ProbeTicket> tickets;
    for (const auto &[hop, state] : m_hops)
        if (state.ticket)
            tickets.push_back(*state.ticket);
    return tickets;
}

HopWindow::Clock::time_point HopWindow::nextDeadline() const
{
    Clock::time_point next = Clock::time_point::max();
    for (const auto &[hop, state] : m_hops) {
        if (!state.ticket)
            continue;
        // These are the moments expire() compares with <=, so calling it at exactly the returned
        // time makes progress.
        next = std::min(next, deadline(hop, state));
        if (const auto givenUpAt = placeGivenUpAt(hop, state))
            next = std::min(next, *givenUpAt);
    }
    return next;
}

std::optional<HopWindow::Verdict> HopWindow::takeNext(quint32 hopLimit)
{
    const quint32 hop = nextToWrite();
    if (hop > hopLimit || (m_endHop && hop > *m_endHop))
        return std::nullopt;
    const auto it = m_hops.find(hop);
    if (it == m_hops.end() || !it->second.verdict)
        return std::nullopt;
    Verdict verdict{hop, *it->second.verdict};
    m_hops.erase(it);
    m_written = hop;
    return verdict;
}

bool HopWindow::done(quint32 hopLimit) const
{
    // After an end at hop 7, taking hop 7 finishes the trace even with a hopLimit of 30.
    return m_written >= hopLimit || (m_endHop && m_written >= *m_endHop);
}
