#pragma once

#include "platform/EchoTypes.h"
#include "platform/ProbeHelperChannel.h"

#include <QtGlobal>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// ICMP echo service: create a handle, send one echo and wait for its answer,
// close the handle. This is the program's only way to send echo requests.
//
// Handles are small integers (-1 = none) so that a worker and the UI thread
// can exchange them atomically. Every call is thread-safe. echo() blocks the
// calling thread until an answer, the time-out, or a wake-up from
// interrupt()/closeHandle() on another thread.
//
// Socket kinds: an unprivileged ICMP datagram socket (allowed by
// net.ipv4.ping_group_range, which governs ICMPv6 too) is tried first, in
// this process; then the raw sockets of a probe helper process (CAP_NET_RAW
// is the helper's, never this process's). Tests can force any kind (Raw: a
// raw socket of this process, for a test run as root), or put a backend of
// their own behind it.

namespace platform {

class EchoService {
public:
    static constexpr int InvalidHandle = -1;

    // The system's ICMP sockets of the given kind; the probe helper at
    // `probeHelper` for the kind Helper (and Automatic's fallback).
    explicit EchoService(EchoSocketKind kind = EchoSocketKind::Automatic,
                         std::string probeHelper = defaultProbeHelper());
    explicit EchoService(std::shared_ptr<EchoBackend> backend);
    ~EchoService();
    EchoService(const EchoService &) = delete;
    EchoService &operator=(const EchoService &) = delete;

    // A handle for echoes to addresses of the family, or InvalidHandle;
    // lastError() then holds the errno.
    int createHandle(IpAddress::Family family = IpAddress::Family::V4);
    // A handle whose probes travel as the flow says: ICMP echo as above,
    // UDP or TCP probes (UdpProbeSocket, TcpProbeSocket) from unprivileged
    // sockets of this process, whatever the service's socket kind. A
    // stable ICMP flow is asked per request (EchoRequest::stableFlow).
    int createHandle(IpAddress::Family family, const ProbeFlow &flow);

    // Closes the handle; a send pending on it returns at once as
    // Interrupted. False for a handle that is not open.
    bool closeHandle(int handle);

    // Sends one echo request and waits up to request.timeout for its answer.
    // An echo reply (from any host that answers with our identifier and
    // sequence) or an ICMP error quoting the request is Answered, with the
    // answering address and its IpStatus; see EchoResult for the rest. A
    // handle that is not open: SendFailed with EBADF.
    EchoResult echo(int handle, const EchoRequest &request);

    // Several requests in flight on one handle (see EchoChannel): send
    // without waiting, then collect the answers one by one. A handle that
    // is not open: SendFailed with EBADF.
    ProbeSent sendProbe(int handle, const EchoRequest &request);
    ProbeAnswer waitProbes(int handle, std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point until);

    // True when the handle's probes must go one at a time
    // (EchoChannel::oneProbeAtATime: a stable TCP flow); false for a handle
    // that is not open.
    bool oneProbeAtATime(int handle) const;

    // Wakes a send pending on the handle (or the next one, if none is
    // pending yet); it returns Interrupted.
    void interrupt(int handle);

    EchoSocketKind socketKind() const { return m_kind; }

    // The probe helper this service starts where it needs raw sockets (the
    // file that must carry cap_net_raw+p).
    const std::string &probeHelperPath() const { return m_probeHelper; }

    // The probe helper of services made afterwards without a path of their
    // own: ProbeHelperChannel::besideProgram(), or the one set here, for
    // test programs whose services are made deep inside a window (nothing is
    // installed beside a test program). An empty path restores the default.
    static std::string defaultProbeHelper();
    static void setDefaultProbeHelper(std::string path);

    // The kind of socket behind an open handle (Datagram, Raw or Helper;
    // what Automatic chose); Automatic for a handle that is not open.
    EchoSocketKind handleSocketKind(int handle) const;

    // Handles created and not closed yet.
    std::size_t openHandles() const;

    int lastError() const { return m_lastError.load(); }

private:
    std::shared_ptr<EchoChannel> find(int handle) const;

    const EchoSocketKind m_kind;
    const std::string m_probeHelper;
    const std::shared_ptr<EchoBackend> m_backend;
    std::atomic<int> m_lastError{0};
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<EchoChannel>> m_channels; // guarded by m_mutex
    int m_nextHandle = 1;                                   // guarded by m_mutex
};

} // namespace platform
