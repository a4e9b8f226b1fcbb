#pragma once

#include "platform/EchoTypes.h"
#include "platform/IpAddress.h"
#include "stats/ProbeEvents.h"

#include <QtGlobal>

#include <functional>
#include <map>

// The path MTU pass of a trace (the FindPathMtu option): once the hop rows
// are in, every hop that answered is asked again, nearest first, one probe
// at a time, with don't-fragment packets of the sizes PathMtuSearch
// chooses, until its MTU is settled, it turns out silent, or it has had
// MaxProbesPerHop probes. Hops that did not answer the trace are not asked:
// a search there would only wait out time-outs. Runs on the trace's thread.
namespace PathMtuTrace {

// A search ends in about a dozen probes (binary, 68 to 1500 bytes); the cap
// bounds a hop whose answers keep contradicting each other.
constexpr int MaxProbesPerHop = 32;
// The largest packet IP carries (its total length field).
constexpr int LargestPacket = 65535;

// Sends one probe of `size` bytes in all with the hop's TTL and waits for
// what comes of it (the run's time-out per probe). Interrupted: a stop.
using Probe = std::function<platform::EchoResult(quint32 hop, int size)>;
// The hop about to be probed, for the status.
using Progress = std::function<void(quint32 hop)>;

// The smallest size every link of the family carries: 68 bytes for IPv4
// (RFC 791), 1280 for IPv6 (RFC 8200).
int smallestMtu(platform::IpAddress::Family family);

// Runs the pass over `answeredHops` (hop -> the address that answered it)
// from `interfaceMtu` (this host's interface towards the destination) and
// fills the event's interface MTU, hops, black hole and stop.
void find(PathMtuEvent &event, const std::map<quint32, platform::IpAddress> &answeredHops,
          const platform::IpAddress &destination, int interfaceMtu, const Probe &probe, const Progress &progress);

} // namespace PathMtuTrace
