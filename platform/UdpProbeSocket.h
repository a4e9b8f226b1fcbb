#pragma once

#include "platform/EchoSocketOptions.h"
#include "platform/TransportChannel.h"
#include "platform/UniqueFd.h"

#include <memory>
#include <vector>

namespace platform {

// UDP probes, as tracepath sends them: datagrams with a TTL (hop limit) to
// a high port from one unprivileged UDP socket with IP_RECVERR. Routers
// answer with time exceeded, the destination with port unreachable; both
// come back through the socket's error queue with the sender's address and
// the kernel's receive stamp.
//
// Every probe's payload starts with its sequence number and the word that
// keeps the checksum constant (flow::udpProbePayload). A stable flow sends
// every probe from the one source port to the one destination port, so the
// answer is matched by the sequence the error quotes; routers quote the
// payload as RFC 1812 asks (as much as fits in 576 bytes), and where one
// quotes only the 8 bytes RFC 792 asks for, its answer is matched only when
// a single probe is awaited. Varying flows go to one port further per
// probe, and the port the kernel kept names the probe.
struct QueuedError;

class UdpProbeSocket : public TransportChannel {
public:
    static std::shared_ptr<UdpProbeSocket> open(IpAddress::Family family, const ProbeFlow &flow, int *error);

    ProbeSent sendProbe(const EchoRequest &request) override;
    ProbeAnswer waitProbes(std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point until) override;

private:
    UdpProbeSocket(IpAddress::Family family, const ProbeFlow &flow, UniqueFd socket, std::unique_ptr<WakeBell> bell);

    std::optional<ProbeAnswer> readErrorQueue(std::span<const ProbeTicket> waiting);
    const ProbeTicket *answeredTicket(const QueuedError &entry, std::span<const ProbeTicket> waiting) const;
    void discardReceived();

    const UniqueFd m_socket;
    quint16 m_sequence = 0;              // guarded by m_mutex
    EchoSocketOptions m_options;         // guarded by m_mutex
    std::vector<quint8> m_quoted;        // guarded by m_mutex
};

} // namespace platform
