#pragma once

#include "platform/UniqueFd.h"

#include <sys/socket.h>

#include <chrono>
#include <optional>

// When an answer reached this host, as the kernel stamped it on receipt,
// and the round trip that makes: the time a packet waited on its socket
// (a worker busy elsewhere, a loaded machine) is never part of it.
namespace platform {

using SteadyClock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

// One moment on both clocks: the kernel stamps packets on the wall clock,
// requests are sent on the steady one.
struct ClockReading {
    WallClock::time_point wall;
    SteadyClock::time_point steady;

    // The wall clock is read first, so the steady reading is the later one
    // and a stamp carried over to the steady clock lands no earlier than it
    // was: a true answer never seems to arrive before its request left.
    static ClockReading now();
};

// Asks the kernel to stamp every packet the socket receives, on its receive
// queue and on its error queue alike (SO_TIMESTAMPING, software receive
// stamps). A packet that arrived unstamped (see ReceiveStampKeeper) then
// comes without a stamp; SO_TIMESTAMPNS would put the time of the read in
// its place, indistinguishable from a true stamp. Where SO_TIMESTAMPING is
// refused, SO_TIMESTAMPNS serves. Failures are harmless: answers without a
// stamp are timed by their read.
void enableReceiveStamps(int fd);

// The receive stamp in the control data of a message recvmsg() read: an
// SCM_TIMESTAMPING record's software stamp, or an SCM_TIMESTAMPNS one.
std::optional<WallClock::time_point> receiveStamp(const msghdr &msg);

// The round trip of an answer to a request sent at `sentAt`, read at
// `read`: from the send to the answer's receive stamp (carried over to the
// steady clock by the time between stamp and read), or to the read where it
// has none. Nothing when the stamp is earlier than the send: the packet was
// queued before the request left, so it cannot be its answer. A stamp later
// than the read (the wall clock was set back in between) counts as the
// read.
std::optional<SteadyClock::duration> answerRoundTrip(SteadyClock::time_point sentAt,
                                                     std::optional<WallClock::time_point> stamp,
                                                     const ClockReading &read);

// Keeps the kernel's receive stamps on while it lives. Linux stamps
// received packets only while some socket wants stamps, and switches them
// on a moment after the first socket asks (the kernel defers it to a work
// item), and off again after the last one closes: the first answers to a
// socket opened just before its requests would come unstamped. The keeper
// is a UDP socket that wants stamps; at construction it sends itself
// datagrams on loopback until one arrives stamped (at most a few
// milliseconds, bounded).
class ReceiveStampKeeper {
public:
    ReceiveStampKeeper();
    // False when the kernel stamped none of the keeper's datagrams.
    bool stamping() const { return m_stamping; }

private:
    UniqueFd m_socket;
    bool m_stamping = false;
};

} // namespace platform
