/*
 * Sends one probe and waits for its answer, leaving the protocol's own part to sendProbe() and
 * waitProbes() of the derived class. UdpProbeSocket, for one, asks interrupted() first and then
 * sleeps in waitReady(), which polls its socket together with the bell, so that another thread can
 * end the sleep. A wake-up is used up by the call it ends, while m_closed stays set and makes
 * interrupted() true from then on.
 */
#include "platform/TransportChannel.h"

#include "platform/TcpProbeSocket.h"
#include "platform/UdpProbeSocket.h"

#include <netinet/in.h>

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

// ppoll() rejects a tv_nsec of 1000000000 or more, so whole seconds are split off first: 1.5 s
// becomes {1, 500000000}.
timespec toTimespec(SteadyClock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return timespec{time_t(seconds.count()), long(nanoseconds.count())};
}

} // namespace

TransportChannel::TransportChannel(IpAddress::Family family, ProbeFlow flow, std::unique_ptr<WakeBell> bell)
    : m_family(family), m_flow(flow), m_bell(std::move(bell))
{
}

EchoResult TransportChannel::echo(const EchoRequest &request)
{
    // m_mutex is not taken here: UdpProbeSocket locks it inside both calls, and one thread must
    // not lock a std::mutex twice.
    const ProbeSent sent = sendProbe(request);
    if (!sent.ticket)
        return sent.failure;
    return waitProbes({&*sent.ticket, 1}, sent.ticket->sentAt + request.timeout).result;
}

void TransportChannel::close()
{
    // The flag goes first. Were the bell rung before it, one call could use up the wake-up and the
    // next still find m_closed false and wait until its deadline.
    m_closed.store(true);
    m_bell->ring();
}

bool TransportChannel::interrupted()
{
    return m_closed.load() || m_bell->take();
}

std::optional<ProbeAnswer> TransportChannel::waitReady(std::vector<pollfd> &fds, SteadyClock::time_point deadline)
{
    // The bell is last, so the caller's indices stay valid; every return goes through done(),
    // which takes it off again.
    fds.push_back({m_bell->fd(), POLLIN, 0});
    const auto done = [&fds](std::optional<ProbeAnswer> outcome) {
        fds.pop_back();
        return outcome;
    };
    const auto none = [&done](EchoOutcome outcome) { return done(ProbeAnswer{0, EchoResult::withOutcome(outcome)}); };
    for (;;) {
        // Taken anew on each pass, so that a signal or a late bell does not lengthen the wait.
        const auto now = SteadyClock::now();
        if (now >= deadline)
            return none(EchoOutcome::TimedOut);
        const timespec wait = toTimespec(deadline - now);
        const int ready = ::ppoll(fds.data(), nfds_t(fds.size()), &wait, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            // ENOMEM is the only other errno for valid arguments: the probes
            // went out but their answers can no longer be waited for.
            ProbeAnswer failed{0, EchoResult::withOutcome(EchoOutcome::WaitFailed)};
            failed.result.error = errno;
            return done(failed);
        }
        if (ready == 0)
            continue; // the deadline, seen at the top
        // A bell without a pending flag is late news of a wake-up that an
        // earlier call has used up: keep waiting.
        if ((fds.back().revents & POLLIN) && m_bell->answer())
            return none(EchoOutcome::Interrupted);
        // Leaves out the bell. Any event counts, also POLLERR, which poll() reports unasked.
        for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
            if (fds[i].revents != 0)
                return done(std::nullopt);
        }
    }
}

socklen_t TransportChannel::socketAddress(const IpAddress &destination, std::uint16_t port, sockaddr_storage &to)
{
    to = {};
    const socklen_t size = socklen_t(destination.toSockaddr(to));
    if (destination.isV6())
        reinterpret_cast<sockaddr_in6 &>(to).sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in &>(to).sin_port = htons(port);
    return size;
}

std::shared_ptr<EchoChannel> openTransportChannel(IpAddress::Family family, const ProbeFlow &flow, int *error)
{
    switch (flow.protocol) {
    case ProbeProtocol::Udp: return UdpProbeSocket::open(family, flow, error);
    case ProbeProtocol::Tcp: return TcpProbeSocket::open(family, flow, error);
    case ProbeProtocol::Icmp: break;
    }
    *error = EPROTONOSUPPORT;
    return nullptr;
}

} // namespace platform
