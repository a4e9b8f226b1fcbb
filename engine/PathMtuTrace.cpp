/*
 * Drives a PathMtuSearch with real probes, hop by hop. The search picks a size, the caller's probe
 * callback sends it and waits, and tell() feeds the outcome back before the next size is asked
 * for. One search object serves the whole pass, so what one hop shows narrows the sizes tried at
 * later ones.
 */
#include "engine/PathMtuTrace.h"

#include "engine/PathMtuSearch.h"
#include "platform/IpStatus.h"

#include <algorithm>

using platform::EchoOutcome;
using platform::EchoResult;

namespace PathMtuTrace {

namespace {

// GiveUp ends only the current hop, while Stop ends the whole pass.
enum class Fate { Told, GiveUp, Stop };

// Tells the search what became of one probe.
Fate tell(PathMtuSearch &search, quint32 hop, int size, const EchoResult &result)
{
    const int h = int(hop);
    switch (result.outcome) {
    case EchoOutcome::Answered:
        // "Fragmentation needed" (RFC 792) or "packet too big" (RFC 4443)
        // from a router on the way; any other answer came from the hop
        // itself (time exceeded) or from the end of the path, so the
        // packet got there.
        if (result.status == IpStatus::PacketTooBig)
            search.tooBig(h, size, int(result.mtu));
        else
            search.passed(h, size);
        return Fate::Told;
    case EchoOutcome::TimedOut:
        search.vanished(h, size);
        return Fate::Told;
    case EchoOutcome::SendFailed:
        // EMSGSIZE: larger than this host's own interface lets out.
        if (result.status == IpStatus::PacketTooBig) {
            // With 0 as the MTU only this size is ruled out, so the search has to bisect. It also
            // counts as a router's answer, which keeps the drop from being taken for a black hole.
            search.tooBig(h, size, 0);
            return Fate::Told;
        }
        return Fate::GiveUp;
    case EchoOutcome::WaitFailed:
        return Fate::GiveUp;
    case EchoOutcome::Interrupted:
        return Fate::Stop;
    }
    return Fate::GiveUp;
}

platform::IpAddress addressOf(const std::map<quint32, platform::IpAddress> &hops, int hop)
{
    // Hop 0, this host, normally has no entry and so yields a default-constructed address.
    const auto at = hops.find(quint32(hop));
    return at == hops.end() ? platform::IpAddress() : at->second;
}

} // namespace

int smallestMtu(platform::IpAddress::Family family)
{
    return family == platform::IpAddress::Family::V6 ? 1280 : 68;
}

void find(PathMtuEvent &event, const std::map<quint32, platform::IpAddress> &answeredHops,
          const platform::IpAddress &destination, int interfaceMtu, const Probe &probe, const Progress &progress)
{
    const int smallest = smallestMtu(destination.family());
    // An interface MTU of 0 becomes the family's smallest size; 1500 stays as it is.
    const int largest = std::clamp(interfaceMtu, smallest, LargestPacket);
    event.interfaceMtu = largest;
    PathMtuSearch search(smallest, largest);
    // The map's ascending keys matter: if hop 3 names 1400 for a 1500-byte probe, hop 4 starts at
    // 1400.
    for (const auto &[hop, address] : answeredHops) {
        progress(hop);
        for (int probes = 0; probes < MaxProbesPerHop; ++probes) {
            const auto size = search.nextSize(int(hop));
            if (!size)
                break;
            const Fate fate = tell(search, hop, *size, probe(hop, *size));
            if (fate == Fate::Stop) {
                event.stopped = true;
                // Hops already appended stay in the event, but no black hole is judged.
                return;
            }
            if (fate == Fate::GiveUp)
                break;
        }
        // A hop left silent or unsettled gets no entry.
        if (const auto mtu = search.mtu(int(hop)))
            event.hops.append(PathMtuEvent::Hop{hop, address, *mtu});
    }
    if (const auto hole = search.blackHole()) {
        event.blackHole = PathMtuEvent::BlackHole{quint32(hole->lastHop), addressOf(answeredHops, hole->lastHop),
                                                  quint32(hole->firstHop), addressOf(answeredHops, hole->firstHop),
                                                  hole->largestPassing};
    }
}

} // namespace PathMtuTrace
