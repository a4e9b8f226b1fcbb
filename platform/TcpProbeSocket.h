#pragma once

#include "platform/TransportChannel.h"
#include "platform/UniqueFd.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// TCP probes: a SYN to a port (443 unless told), sent as a non-blocking
// connect() of an unprivileged TCP socket with a TTL (hop limit) and
// IP_RECVERR, one socket per probe. The destination answers with SYN-ACK
// (the connect succeeds: Success) or RST (ECONNREFUSED: PortUnreachable,
// TCP's counterpart of UDP's port unreachable); routers answer with time
// exceeded, read from the probe socket's error queue. An answered probe's
// socket closes at once with SO_LINGER 0, so an accepted connection is
// reset at once and neither side keeps it.
//
// Varying flows let the kernel pick a new source port for every probe.
// A stable flow binds every probe to the first probe's source port, and
// the kernel allows one connection per address and port pair: its probes
// go one at a time (oneProbeAtATime()), each probe sent gives up the one
// before it.
//
// The round trip of an accepted probe is the kernel's own measure of the
// handshake (TCP_INFO), of a reset the time it was seen; of a router's
// error its receive stamp. The TTL of the destination's SYN-ACK or RST is
// not known (0): the kernel takes those packets without handing them over.
class TcpProbeSocket : public TransportChannel {
public:
    static std::shared_ptr<TcpProbeSocket> open(IpAddress::Family family, const ProbeFlow &flow, int *error);

    ProbeSent sendProbe(const EchoRequest &request) override;
    ProbeAnswer waitProbes(std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point until) override;
    bool oneProbeAtATime() const override { return m_flow.stable; }

private:
    TcpProbeSocket(IpAddress::Family family, const ProbeFlow &flow, std::unique_ptr<WakeBell> bell);

    struct Probe {
        UniqueFd socket;
        IpAddress destination;
        SteadyClock::time_point sentAt;
        std::optional<EchoResult> early; // connect() answered at once (loopback)
    };

    UniqueFd openProbeSocket(const EchoRequest &request, int *error);
    void forgetUnawaited(std::span<const ProbeTicket> waiting);
    std::optional<EchoResult> outcome(Probe &probe);
    std::optional<EchoResult> connectOutcome(const Probe &probe, int error) const;

    quint16 m_sequence = 0;                 // guarded by m_mutex
    quint16 m_sourcePort = 0;               // guarded by m_mutex; a stable flow's, once known
    std::map<quint16, Probe> m_probes;      // guarded by m_mutex; by sequence
    std::vector<quint8> m_quoted;           // guarded by m_mutex
};

} // namespace platform
