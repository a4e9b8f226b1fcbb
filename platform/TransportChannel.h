#pragma once

#include "platform/EchoTypes.h"
#include "platform/ReceiveStamp.h"
#include "platform/WakeBell.h"

#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// What UDP and TCP probe channels share: echo() as one probe sent and
// waited for, the wake-up (a WakeBell) and the close, and the wait on a set
// of descriptors until one is ready, the deadline or a wake-up. Their
// sockets are ordinary unprivileged UDP and TCP sockets of this process
// with IP_RECVERR (IPV6_RECVERR): no capability is involved.
//
// sendProbe() and waitProbes() of a derived class run under m_mutex, one
// after the other; wake() and close() may come from any thread at any
// time.
class TransportChannel : public EchoChannel {
public:
    EchoResult echo(const EchoRequest &request) override;
    void wake() override { m_bell->ring(); }
    void close() override;
    EchoSocketKind kind() const override { return EchoSocketKind::Datagram; }
    ProbeProtocol protocol() const override { return m_flow.protocol; }

protected:
    TransportChannel(IpAddress::Family family, ProbeFlow flow, std::unique_ptr<WakeBell> bell);

    bool isV6() const { return m_family == IpAddress::Family::V6; }
    // True (and the wake-up used up) when the call must return Interrupted.
    bool interrupted();

    // Polls `fds` (their revents filled in) and the bell until one of them
    // is ready: nothing then; else why no answer came: TimedOut (the
    // deadline passed), Interrupted or WaitFailed (with poll()'s errno).
    std::optional<ProbeAnswer> waitReady(std::vector<pollfd> &fds, SteadyClock::time_point deadline);

    // Fills in a socket address for the destination and port.
    static socklen_t socketAddress(const IpAddress &destination, std::uint16_t port, sockaddr_storage &to);

    const IpAddress::Family m_family;
    const ProbeFlow m_flow;
    std::mutex m_mutex; // serialises echo(), sendProbe(), waitProbes()

private:
    const std::unique_ptr<WakeBell> m_bell;
    std::atomic<bool> m_closed{false}; // atomic: set by close() on any thread
};

// Opens a UDP or TCP probe channel for destinations of the family (for
// ProbeProtocol::Icmp: null with EPROTONOSUPPORT; those are EchoSockets).
// Null on failure, with *error set to the errno.
std::shared_ptr<EchoChannel> openTransportChannel(IpAddress::Family family, const ProbeFlow &flow, int *error);

} // namespace platform
