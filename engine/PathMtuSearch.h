#pragma once

#include <map>
#include <optional>

// The search for each hop's path MTU: which size to probe a hop with next,
// when its MTU is settled, and where large probes vanish without a router
// saying why (a black hole). No I/O, no clock and no threads: the trace
// feeds it what became of each probe, so every rule can be followed step by
// step. Sizes are whole packets, IP header included, as
// EchoRequest::packetSize takes them. One object per run, on the worker's
// thread.
//
// Rules:
// - What one answer says holds along the path: a size that reached hop H
//   passed every link before it (it is the least MTU of the hops before H
//   too); a size that cannot reach hop H cannot reach any hop beyond it.
// - A hop is probed first with the largest size nothing rules out (at first
//   the largest, then the MTU of the hop before), so a path without a
//   smaller link costs one probe per hop.
// - "Fragmentation needed" or "packet too big" rules the size out and
//   names the MTU to try next. Where the router names none (0), or one no
//   smaller than the probe or below the smallest size, the MTU is searched.
// - Silence rules a size out only after SilentTries probes of it vanished,
//   so one lost probe is not taken for an MTU. Before a search, the hop is
//   asked with the smallest size; if that vanishes too, the hop is silent
//   and has no MTU.
// - Search: binary, between the largest size that passed and the smallest
//   ruled out, until they are one byte apart.
class PathMtuSearch {
public:
    static constexpr int SilentTries = 2;

    // Sizes from `smallest` (68 for IPv4, RFC 791; 1280 for IPv6) up to
    // `largest` (the MTU of the interface towards the destination, which
    // also counts as the MTU at hop 0, this host).
    PathMtuSearch(int smallest, int largest);

    // The size of the next probe to the hop (the TTL it is sent with);
    // nothing once its MTU is settled or it is silent.
    std::optional<int> nextSize(int hop) const;

    // What became of a probe of `size` to `hop`:
    // it reached the hop (time exceeded from it, or the destination's own answer);
    void passed(int hop, int size);
    // a router on the way answered that it is too big, naming `mtu` (0: none);
    void tooBig(int hop, int size, int mtu);
    // nothing came back in time.
    void vanished(int hop, int size);

    // The hop's MTU once settled: the largest size that reaches it.
    std::optional<int> mtu(int hop) const;
    bool isSilent(int hop) const;

    // Between two answering hops (lastHop before firstHop; hops between
    // them silent), sizes above `largestPassing` and up to `lastHopMtu`
    // reach lastHop but vanish before firstHop, and no router there said
    // they were too big. lastHop 0 is this host.
    struct BlackHole {
        int lastHop = 0;
        int firstHop = 0;
        int lastHopMtu = 0;
        int largestPassing = 0;

        friend bool operator==(const BlackHole &, const BlackHole &) = default;
    };
    // The nearest such place, once both hops are settled.
    std::optional<BlackHole> blackHole() const;

private:
    struct Hop {
        int passed = 0;                // largest size that reached it; 0: none yet
        // The smallest size that cannot reach it (0: none yet), as a router
        // said or as silence showed; silence shows nothing at a silent hop.
        int ruledOutByAnswer = 0;
        int ruledOutBySilence = 0;
        int ruledOut() const;
        std::optional<int> namedMtu;   // what a router named, to try next
        bool routerSpoke = false;      // a "too big" answer came for it
        bool silent = false;
        std::map<int, int> vanishedTimes; // size -> probes of it that vanished
    };

    // The bounds that every answer along the path gives this hop.
    int largestPassing(int hop) const;
    int smallestRuledOut(int hop) const;
    bool isSettled(int hop) const;
    const Hop *find(int hop) const;

    const int m_smallest;
    const int m_largest;
    std::map<int, Hop> m_hops;
};
