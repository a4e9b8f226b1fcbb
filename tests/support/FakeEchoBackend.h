#pragma once

#include "platform/EchoService.h"
#include "platform/IpStatus.h"

#include <QList>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A scripted echo back-end in place of the ICMP sockets: every echo takes
// the next scripted step (or, when the script is used up, an echo reply
// from the destination). A step may hold the echo until the test releases
// it or a cancel wakes it, as a long time-out would; opening a handle may be
// held the same way. Thread-safe: echoes run on the worker's thread.
//
// Probes (several in flight) take their steps in the order they are sent.
// An answer arrives its round-trip time after the send, so answers can
// overtake each other. A time-out step is a silent probe: nothing ever
// arrives for it. A send failure is the send's; a wait failure comes at
// once. A held step arrives only after release().
//
// An answer carries the kernel's receive stamp (its round trip is the
// scripted one, whenever it is taken) unless its step says it has none: its
// round trip then runs to the moment the worker takes it, as the echo
// service times such an answer by its read. An echo() of an unstamped
// answer waits for its arrival.
class FakeEchoBackend : public platform::EchoBackend,
                        public std::enable_shared_from_this<FakeEchoBackend> {
public:
    struct Step {
        platform::EchoResult result;
        bool hold = false;   // wait for release() or a wake-up first
        bool stamped = true; // an answer with the kernel's receive stamp
    };

    static std::shared_ptr<FakeEchoBackend> create() { return std::make_shared<FakeEchoBackend>(); }

    // Answers. An echo reply with null data echoes the request's data.
    static platform::EchoResult reply(const platform::IpAddress &from, quint32 rttMs = 1, quint8 ttl = 64)
    {
        platform::EchoResult result = platform::EchoResult::withOutcome(platform::EchoOutcome::Answered);
        result.status = IpStatus::Success;
        result.address = from;
        result.ttl = ttl;
        result.roundTrip = std::chrono::milliseconds(rttMs);
        return result;
    }
    static platform::EchoResult error(const platform::IpAddress &from, quint32 status, quint32 rttMs = 1)
    {
        platform::EchoResult result = reply(from, rttMs);
        result.status = status;
        return result;
    }
    static platform::EchoResult timedOut()
    {
        return platform::EchoResult::withOutcome(platform::EchoOutcome::TimedOut);
    }
    static platform::EchoResult sendFailed(int errnoValue)
    {
        return platform::EchoResult::sendFailed(errnoValue);
    }

    void script(const QList<Step> &steps)
    {
        std::lock_guard lock(m_mutex);
        m_steps.assign(steps.begin(), steps.end());
    }
    void add(const platform::EchoResult &result, bool hold = false)
    {
        std::lock_guard lock(m_mutex);
        m_steps.push_back({result, hold});
    }
    // Every later open fails with this errno (0: opens succeed).
    void setOpenError(int error) { m_openError = error; }
    void holdOpen(bool hold)
    {
        std::lock_guard lock(m_mutex);
        m_holdOpen = hold;
    }

    // Lets every held echo (and a held open) go on.
    void release()
    {
        std::lock_guard lock(m_mutex);
        ++m_releases;
        m_heldProbes = 0;
        m_holdOpen = false;
        m_changed.notify_all();
    }
    // True while an echo or an open is held. The worker reports to the UI
    // thread on its way there, so wait for it with waitUntil().
    bool held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held > 0 || m_heldProbes > 0;
    }

    std::vector<platform::EchoRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Answers the worker has taken (from echo() or waitProbes()).
    int answersTaken() const { return m_answersTaken; }
    int opened() const { return m_opened; }
    // The family of the last channel opened.
    platform::IpAddress::Family openedFamily() const { return m_openedFamily; }
    int closed() const { return m_closed; }

    std::shared_ptr<platform::EchoChannel> open(platform::IpAddress::Family family, int *error) override;
    // Every protocol's handle is a scripted channel too; a stable TCP flow's
    // holds one probe at a time, as the real one does.
    std::shared_ptr<platform::EchoChannel> openFlow(platform::IpAddress::Family family,
                                                    const platform::ProbeFlow &flow, int *error) override;
    // The flow of the last handle opened.
    platform::ProbeFlow openedFlow() const
    {
        std::lock_guard lock(m_mutex);
        return m_openedFlow;
    }

private:
    class Channel;
    friend class Channel;

    platform::EchoResult next(const platform::EchoRequest &request, Channel &channel);
    Step takeStep(const platform::EchoRequest &request);
    platform::ProbeSent sendProbe(const platform::EchoRequest &request, Channel &channel);
    platform::ProbeAnswer waitProbes(std::span<const platform::ProbeTicket> waiting,
                                     std::chrono::steady_clock::time_point until, Channel &channel);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    std::vector<platform::EchoRequest> m_requests;
    int m_releases = 0;
    int m_held = 0;
    int m_heldProbes = 0; // probes sent with a held step and not released yet
    bool m_holdOpen = false;
    std::atomic<int> m_openError{0};
    std::atomic<int> m_opened{0};
    std::atomic<platform::IpAddress::Family> m_openedFamily{platform::IpAddress::Family::V4};
    std::atomic<int> m_closed{0};
    std::atomic<int> m_answersTaken{0};
    platform::ProbeFlow m_openedFlow; // guarded by m_mutex
};

class FakeEchoBackend::Channel : public platform::EchoChannel {
public:
    explicit Channel(std::shared_ptr<FakeEchoBackend> backend, bool oneAtATime = false)
        : m_backend(std::move(backend)), m_oneAtATime(oneAtATime)
    {
    }

    platform::EchoResult echo(const platform::EchoRequest &request) override
    {
        return m_backend->next(request, *this);
    }
    void wake() override
    {
        std::lock_guard lock(m_backend->m_mutex);
        m_wakePending = true;
        m_backend->m_changed.notify_all();
    }
    void close() override
    {
        {
            std::lock_guard lock(m_backend->m_mutex);
            m_closed = true;
            m_wakePending = true;
            m_backend->m_changed.notify_all();
        }
        ++m_backend->m_closed;
    }
    platform::ProbeSent sendProbe(const platform::EchoRequest &request) override
    {
        return m_backend->sendProbe(request, *this);
    }
    platform::ProbeAnswer waitProbes(std::span<const platform::ProbeTicket> waiting,
                                     std::chrono::steady_clock::time_point until) override
    {
        return m_backend->waitProbes(waiting, until, *this);
    }
    platform::EchoSocketKind kind() const override { return platform::EchoSocketKind::Datagram; }
    bool oneProbeAtATime() const override { return m_oneAtATime; }

    struct Probe {
        platform::ProbeTicket ticket;
        Step step;
        int releases = 0; // the backend's release count when a held step was sent
    };

    bool m_wakePending = false; // guarded by the backend's mutex
    bool m_closed = false;      // guarded by the backend's mutex
    quint16 m_sequence = 0;     // guarded by the backend's mutex
    std::vector<Probe> m_probes; // in flight; guarded by the backend's mutex

private:
    std::shared_ptr<FakeEchoBackend> m_backend;
    const bool m_oneAtATime;
};

inline std::shared_ptr<platform::EchoChannel> FakeEchoBackend::open(platform::IpAddress::Family family,
                                                                   int *error)
{
    std::unique_lock lock(m_mutex);
    if (m_holdOpen) {
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holdOpen; });
        --m_held;
    }
    if (const int failure = m_openError.load()) {
        *error = failure;
        return nullptr;
    }
    ++m_opened;
    m_openedFamily = family;
    m_openedFlow = {};
    return std::make_shared<Channel>(shared_from_this());
}

inline std::shared_ptr<platform::EchoChannel> FakeEchoBackend::openFlow(platform::IpAddress::Family family,
                                                                       const platform::ProbeFlow &flow, int *error)
{
    auto channel = open(family, error);
    if (!channel)
        return nullptr;
    std::lock_guard lock(m_mutex);
    m_openedFlow = flow;
    return std::make_shared<Channel>(shared_from_this(),
                                     flow.protocol == platform::ProbeProtocol::Tcp && flow.stable);
}

// Called with m_mutex held.
inline FakeEchoBackend::Step FakeEchoBackend::takeStep(const platform::EchoRequest &request)
{
    m_requests.push_back(request);
    Step step;
    if (m_steps.empty()) {
        step.result = reply(request.destination);
    } else {
        step = m_steps.front();
        m_steps.pop_front();
    }
    // An echo reply carries back what was sent unless the step says otherwise.
    if (step.result.outcome == platform::EchoOutcome::Answered && step.result.status == IpStatus::Success
        && step.result.data.isNull())
        step.result.data = request.data;
    return step;
}

inline platform::EchoResult FakeEchoBackend::next(const platform::EchoRequest &request, Channel &channel)
{
    using platform::EchoOutcome;
    using platform::EchoResult;
    std::unique_lock lock(m_mutex);
    if (channel.m_closed || std::exchange(channel.m_wakePending, false))
        return EchoResult::withOutcome(EchoOutcome::Interrupted);
    const auto sentAt = std::chrono::steady_clock::now();
    Step step = takeStep(request);
    if (step.hold) {
        const int releases = m_releases;
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_releases != releases || channel.m_wakePending; });
        --m_held;
        if (std::exchange(channel.m_wakePending, false))
            return EchoResult::withOutcome(EchoOutcome::Interrupted);
    }
    if (step.result.outcome == EchoOutcome::Answered && !step.stamped) {
        const auto arrival = sentAt + std::chrono::duration_cast<std::chrono::steady_clock::duration>(step.result.roundTrip);
        m_changed.wait_until(lock, arrival, [&] { return channel.m_wakePending; });
        if (std::exchange(channel.m_wakePending, false))
            return EchoResult::withOutcome(EchoOutcome::Interrupted);
        step.result.roundTrip = std::chrono::steady_clock::now() - sentAt;
    }
    if (step.result.outcome == EchoOutcome::Answered)
        ++m_answersTaken;
    return step.result;
}

inline platform::ProbeSent FakeEchoBackend::sendProbe(const platform::EchoRequest &request, Channel &channel)
{
    using platform::EchoOutcome;
    std::lock_guard lock(m_mutex);
    if (channel.m_closed || std::exchange(channel.m_wakePending, false))
        return {std::nullopt, platform::EchoResult::withOutcome(EchoOutcome::Interrupted)};
    const Step step = takeStep(request);
    if (step.result.outcome == EchoOutcome::SendFailed && !step.hold)
        return {std::nullopt, step.result};
    const platform::ProbeTicket ticket{request.destination, ++channel.m_sequence,
                                       std::chrono::steady_clock::now()};
    if (step.hold) {
        ++m_heldProbes;
        m_changed.notify_all();
    }
    channel.m_probes.push_back({ticket, step, m_releases});
    return {ticket, {}};
}

inline platform::ProbeAnswer FakeEchoBackend::waitProbes(std::span<const platform::ProbeTicket> waiting,
                                                         std::chrono::steady_clock::time_point until,
                                                         Channel &channel)
{
    using platform::EchoOutcome;
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (channel.m_closed || std::exchange(channel.m_wakePending, false))
            return {0, platform::EchoResult::withOutcome(EchoOutcome::Interrupted)};
        // The awaited probe whose answer is due first; a held one is due
        // only once released.
        auto first = channel.m_probes.end();
        Clock::time_point firstDue = Clock::time_point::max();
        for (auto it = channel.m_probes.begin(); it != channel.m_probes.end(); ++it) {
            const bool awaited = std::any_of(waiting.begin(), waiting.end(), [&](const auto &t) {
                return t.sequence == it->ticket.sequence;
            });
            const bool silent = it->step.result.outcome == EchoOutcome::TimedOut;
            if (!awaited || silent || (it->step.hold && it->releases == m_releases))
                continue;
            const bool answer = it->step.result.outcome == EchoOutcome::Answered;
            const Clock::time_point due = it->ticket.sentAt
                + (answer ? std::chrono::duration_cast<Clock::duration>(it->step.result.roundTrip)
                          : Clock::duration::zero());
            if (due < firstDue) {
                firstDue = due;
                first = it;
            }
        }
        const auto now = Clock::now();
        if (first != channel.m_probes.end() && firstDue <= now) {
            platform::ProbeAnswer answer{first->ticket.sequence, first->step.result};
            if (answer.result.outcome == EchoOutcome::Answered) {
                if (!first->step.stamped)
                    answer.result.roundTrip = now - first->ticket.sentAt;
                ++m_answersTaken;
            }
            channel.m_probes.erase(first);
            return answer;
        }
        if (now >= until)
            return {0, platform::EchoResult::withOutcome(EchoOutcome::TimedOut)};
        m_changed.wait_until(lock, std::min(firstDue, until));
    }
}
