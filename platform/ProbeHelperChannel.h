#pragma once

#include "platform/EchoTypes.h"
#include "platform/ProbeHelperProcess.h"
#include "platform/ProbeProtocol.h"
#include "platform/WakeBell.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An echo channel through a probe helper process of its own (helper/): the
// raw sockets stay in the helper, this process holds only the helper's
// socket pair. The helper is started by open() and ends when the channel
// is gone (its pair closes).
//
// As EchoSocket: echo(), sendProbe() and waitProbes() run one after the
// other; wake() and close() may come from any thread at any time, and wake
// a pending wait at once (this process's own eventfd: the helper is not
// asked). The helper dies with the thread that opened the channel
// (PR_SET_PDEATHSIG), so a channel is opened by the thread that uses it, or
// by one that outlives it.
namespace platform {

class ProbeHelperChannel : public EchoChannel {
public:
    // Where the window finds its helper: ../lib/reruza/reruza-probe from the
    // folder of the running program, installed (bin/ beside lib/) and in a
    // build tree alike; the installed window program, which lives in
    // lib/reruza/ itself, finds it beside itself.
    static std::string besideProgram();

    // Starts the helper at `path` for destinations of the family. Null on
    // failure, with *error set: the errno of the exec (ENOENT: no helper
    // there), of the helper's raw socket of that family (EPERM: it was
    // not given CAP_NET_RAW; EAFNOSUPPORT), or EPROTO for a helper that
    // does not speak this protocol.
    static std::shared_ptr<ProbeHelperChannel> open(const std::string &path, IpAddress::Family family,
                                                    int *error);

    ~ProbeHelperChannel() override;
    ProbeHelperChannel(const ProbeHelperChannel &) = delete;
    ProbeHelperChannel &operator=(const ProbeHelperChannel &) = delete;

    EchoSocketKind kind() const override { return EchoSocketKind::Helper; }
    EchoResult echo(const EchoRequest &request) override;
    ProbeSent sendProbe(const EchoRequest &request) override;
    ProbeAnswer waitProbes(std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point until) override;
    void wake() override;
    void close() override;

private:
    using Clock = std::chrono::steady_clock;

    // What a wait on the pair came to.
    enum class Waited { Ready, Woken, TimedOut, Broken };

    ProbeHelperChannel(IpAddress::Family family, std::unique_ptr<ProbeHelperProcess> helper,
                       std::unique_ptr<WakeBell> bell);

    bool interrupted();
    // Polls the pair for `events` and the bell until the deadline; Broken
    // sets *error.
    Waited waitFor(short events, Clock::time_point deadline, int *error);
    // The next well-formed reply, read by the deadline.
    Waited nextReply(Clock::time_point deadline, probe::Reply &reply, int *error);
    ProbeSent sendLocked(const EchoRequest &request, std::chrono::milliseconds keep);
    ProbeAnswer waitLocked(std::span<const ProbeTicket> waiting, Clock::time_point deadline);
    std::optional<ProbeAnswer> answerFor(const probe::Answer &answer,
                                         std::span<const ProbeTicket> waiting) const;

    const IpAddress::Family m_family;
    const std::unique_ptr<ProbeHelperProcess> m_helper;
    const std::unique_ptr<WakeBell> m_bell;
    std::atomic<bool> m_closed{false}; // atomic: set by close() on any thread

    std::mutex m_mutex;                // serialises echo(), sendProbe(), waitProbes()
    std::uint16_t m_token = 0;         // guarded by m_mutex; the sequence of the tickets
    std::deque<probe::Answer> m_early; // guarded by m_mutex; answers read while a send waited
    std::vector<std::uint8_t> m_buffer; // guarded by m_mutex
};

} // namespace platform
