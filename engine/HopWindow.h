#pragma once

#include "platform/EchoTypes.h"

#include <QtGlobal>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

// The bookkeeping of a fast trace: which hops have a probe in flight, when
// each one is given up as silent, and which verdicts can be written, always
// in hop order. No I/O and no clock of its own: the trace feeds it sends,
// answers and the time, so every rule can be followed step by step.
//
// Rules:
// - Window: at most MaxInFlight hops hold a place in the window; hops go
//   out in increasing order, each with its own TTL, and every hop is
//   probed once (its verdict is final). A probe's TTL runs out at a
//   different router for every hop, so no router on the way is asked
//   twice, and a router's limit on the rate of its ICMP errors is never
//   met. Only the end of the path (the destination, or a router that
//   answers "unreachable") may get the probes of several hops, the nearest
//   first since they are sent in TTL order; nothing is sent beyond it once
//   it is known.
// - Silent beyond: a hop beyond the farthest hop that has answered gives
//   its place up once NearFactor times that answer's round trip (at least
//   SilenceFloor) has passed since its send, and the next hop goes out in
//   its place. It is still awaited, up to its time-out, and written in its
//   turn. The routers beyond have had the time to answer by then, so the
//   path beyond is most likely silent (a blackhole, a destination that
//   drops the probes): holding the places for a time-out each would make a
//   silent path cost one time-out per window of hops instead of one. No
//   place is given up before a first hop has answered, as there is no
//   round trip yet to measure the silence by.
// - End of the path: an echo reply from the destination, or a destination
//   unreachable answer (network, host, protocol, port, prohibited), at hop
//   H ends the path there. Nothing beyond H is sent from then on, answers
//   to hops beyond H are ignored, and only hops up to H are written.
// - Silence: a hop is silent once its time-out has passed since its send,
//   or earlier once a later hop has answered and NearFactor times that
//   later hop's round trip (at least SilenceFloor) has passed since its
//   send. An answer from further along the path means this hop's answer
//   would have been back by then; the factor leaves room for routers that
//   answer slowly, the floor for round trips too short to measure well.
//   The nearest later hop that answered is the one that counts.
class HopWindow {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int MaxInFlight = 16;
    static constexpr int NearFactor = 10;
    static constexpr std::chrono::milliseconds SilenceFloor{25};

    explicit HopWindow(platform::IpAddress destination) : m_destination(destination) {}

    struct Verdict {
        quint32 hop = 0;
        platform::EchoResult result; // Answered, TimedOut (silent) or a failure
    };

    // The next hop to send a probe for, if the window has room for it: the
    // one after the last sent, up to hopLimit and the end of the path.
    std::optional<quint32> nextToSend(quint32 hopLimit) const;
    // The probe for `hop` (the one nextToSend() named) went out.
    void sent(quint32 hop, const platform::ProbeTicket &ticket, Clock::duration timeout);
    // The probe for `hop` (the one nextToSend() named) did not go out.
    void sendFailed(quint32 hop, const platform::EchoResult &failure);
    // The verdict on the probe with this sequence (an answer, or a failure
    // the kernel reported later); ignored when no hop awaits it.
    void answered(const platform::ProbeAnswer &answer);
    // Every hop still awaited gets this verdict (the wait broke down).
    void failAll(const platform::EchoResult &failure);
    // Hops whose silence is certain at `now` get their time-out verdict;
    // hops silent beyond the farthest answer by then give their places up.
    void expire(Clock::time_point now);

    // The probes still awaited, and the next moment at which expire()
    // changes something: a hop given up as silent, or one giving its place
    // up (Clock::time_point::max() when none is awaited).
    std::vector<platform::ProbeTicket> waiting() const;
    Clock::time_point nextDeadline() const;

    // The verdict on the next hop in order, once it is known. Hops beyond
    // the end of the path or beyond hopLimit are never taken.
    std::optional<Verdict> takeNext(quint32 hopLimit);
    // The hop whose verdict is written next.
    quint32 nextToWrite() const { return m_written + 1; }
    // Every hop up to hopLimit or the end of the path has been taken.
    bool done(quint32 hopLimit) const;

    // Answers that end the path at their hop.
    static bool endsPath(const platform::EchoResult &result, const platform::IpAddress &destination);

private:
    struct Hop {
        std::optional<platform::ProbeTicket> ticket; // set while awaited
        Clock::time_point timeoutAt;
        bool placeGivenUp = false; // silent beyond the farthest answer
        std::optional<platform::EchoResult> verdict;
    };
    struct Answer {
        quint32 hop = 0;
        Clock::duration roundTrip{};
    };

    static Clock::duration nearWait(Clock::duration laterRoundTrip);
    void settle(quint32 hop, const platform::EchoResult &result);
    Clock::time_point deadline(quint32 hop, const Hop &state) const;
    std::optional<Clock::time_point> placeGivenUpAt(quint32 hop, const Hop &state) const;
    int placesHeld() const;

    std::map<quint32, Hop> m_hops; // sent and not yet taken, by hop
    quint32 m_lastSent = 0;
    quint32 m_written = 0;
    std::optional<quint32> m_endHop;
    std::optional<Answer> m_farthestAnswer; // written hops included
    const platform::IpAddress m_destination;
};
