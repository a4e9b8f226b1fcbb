#pragma once

#include "platform/EchoTypes.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

// The first contact of a fast trace, sent alongside the hop probes: up to
// Attempts echoes with the system's default TTL, one at a time, each given
// Timeout. The destination is contacted once one of them brings the answer
// that says a probe of the run's protocol reached it (EchoResult::reached:
// for ICMP its echo reply). The trace feeds it sends, answers and the time.
class ContactProbe {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int Attempts = 2;
    static constexpr std::chrono::milliseconds Timeout{1500};

    explicit ContactProbe(platform::IpAddress destination,
                          platform::ProbeProtocol protocol = platform::ProbeProtocol::Icmp)
        : m_destination(destination), m_protocol(protocol)
    {
    }

    bool needsSend() const { return !m_contacted && !m_ticket && m_attempts < Attempts; }
    bool decided() const { return m_contacted || (!m_ticket && m_attempts >= Attempts); }
    bool contacted() const { return m_contacted; }
    std::optional<platform::ProbeTicket> ticket() const { return m_ticket; }
    Clock::time_point deadline() const
    {
        return m_ticket ? m_ticket->sentAt + Timeout : Clock::time_point::max();
    }

    // The destination is known to answer: no attempt is made.
    void knownContacted() { m_contacted = true; }
    // An attempt went out, or was refused (a failed attempt).
    void sent(const platform::ProbeSent &sent)
    {
        ++m_attempts;
        m_ticket = sent.ticket;
    }
    // True when the answer is the pending attempt's; any other answer than
    // the destination's answer fails the attempt.
    bool answered(const platform::ProbeAnswer &answer)
    {
        if (!m_ticket || answer.sequence != m_ticket->sequence)
            return false;
        m_ticket.reset();
        m_contacted = answer.result.reached(m_destination, m_protocol);
        return true;
    }
    void failed() { m_ticket.reset(); }
    void expire(Clock::time_point now)
    {
        if (m_ticket && now >= deadline())
            m_ticket.reset();
    }

private:
    const platform::IpAddress m_destination;
    const platform::ProbeProtocol m_protocol;
    std::optional<platform::ProbeTicket> m_ticket;
    int m_attempts = 0;
    bool m_contacted = false;
};
