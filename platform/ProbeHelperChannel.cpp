#include "platform/ProbeHelperChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds on waits for the helper itself: its Hello after the start, the
// Sent of a request. A working helper answers within milliseconds (it may
// hold a request back to its rate, 2 ms).
constexpr std::chrono::seconds HelloLimit{10};
constexpr std::chrono::seconds SentLimit{10};

// Answers that arrived while a send waited for its Sent (a trace's earlier
// hops), kept for the next wait. The helper matches at most as many.
constexpr std::size_t MaxEarlyAnswers = 256;

// Replies read after the deadline before a wait gives up: one last look,
// bounded should replies keep coming.
constexpr int MaxLateReads = 64;

timespec toTimespec(Clock::duration duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return timespec{time_t(seconds.count()), long(rest.count())};
}

Clock::time_point fromNanoseconds(std::int64_t ns)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

// How long the helper matches answers to a request: its time-out, within
// the helper's bounds.
std::chrono::milliseconds keepFor(std::chrono::milliseconds timeout)
{
    return std::clamp(timeout, std::chrono::milliseconds(0), std::chrono::milliseconds(probe::MaxTimeoutMs));
}

EchoResult failed(int error)
{
    return EchoResult::sendFailed(error);
}

// What a send comes to when its wait on the pair does not end Ready.
ProbeSent unsent(bool woken, bool timedOut, int error)
{
    if (woken)
        return {std::nullopt, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    return {std::nullopt, failed(timedOut ? ETIMEDOUT : error)};
}

} // namespace

std::string ProbeHelperChannel::besideProgram()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // The window program is installed beside the helper (lib/reruza/);
    // every other program in bin/, the helper in ../lib/reruza/.
    if (const std::filesystem::path beside = program.parent_path() / "reruza-probe";
        program.parent_path().filename() == "reruza" && std::filesystem::exists(beside, error))
        return beside.string();
    return (program.parent_path().parent_path() / "lib" / "reruza" / "reruza-probe").string();
}

ProbeHelperChannel::ProbeHelperChannel(IpAddress::Family family, std::unique_ptr<ProbeHelperProcess> helper,
                                       std::unique_ptr<WakeBell> bell)
    : m_family(family), m_helper(std::move(helper)), m_bell(std::move(bell)), m_buffer(probe::MaxReplySize + 1)
{
}

ProbeHelperChannel::~ProbeHelperChannel() = default;

std::shared_ptr<ProbeHelperChannel> ProbeHelperChannel::open(const std::string &path, IpAddress::Family family,
                                                             int *error)
{
    std::unique_ptr<ProbeHelperProcess> helper = ProbeHelperProcess::start(path, error);
    if (!helper)
        return nullptr;
    std::unique_ptr<WakeBell> bell = WakeBell::make(error);
    if (!bell)
        return nullptr;
    std::shared_ptr<ProbeHelperChannel> channel(
        new ProbeHelperChannel(family, std::move(helper), std::move(bell)));
    probe::Reply reply;
    int broken = 0;
    std::lock_guard lock(channel->m_mutex);
    if (channel->nextReply(Clock::now() + HelloLimit, reply, &broken) != Waited::Ready
        || !std::holds_alternative<probe::Hello>(reply)) {
        *error = EPROTO;
        return nullptr;
    }
    const probe::Hello &hello = std::get<probe::Hello>(reply);
    if (const int refused = family == IpAddress::Family::V6 ? hello.error6 : hello.error4) {
        *error = refused;
        return nullptr;
    }
    return channel;
}

void ProbeHelperChannel::wake()
{
    m_bell->ring();
}

void ProbeHelperChannel::close()
{
    m_closed.store(true);
    wake();
}

bool ProbeHelperChannel::interrupted()
{
    return m_closed.load() || m_bell->take();
}

ProbeHelperChannel::Waited ProbeHelperChannel::waitFor(short events, Clock::time_point deadline, int *error)
{
    pollfd fds[2] = {{m_helper->channel(), events, 0}, {m_bell->fd(), POLLIN, 0}};
    for (;;) {
        // Past the deadline: one look at what is there already.
        const timespec wait = toTimespec(std::max(deadline - Clock::now(), Clock::duration::zero()));
        const int ready = ::ppoll(fds, 2, &wait, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            *error = errno; // ENOMEM
            return Waited::Broken;
        }
        if ((fds[1].revents & POLLIN) && m_bell->answer())
            return Waited::Woken;
        if (fds[0].revents & (events | POLLHUP | POLLERR))
            return Waited::Ready;
        if (ready == 0)
            return Waited::TimedOut;
    }
}

ProbeHelperChannel::Waited ProbeHelperChannel::nextReply(Clock::time_point deadline, probe::Reply &reply,
                                                         int *error)
{
    for (int late = 0; late < MaxLateReads;) {
        const Waited waited = waitFor(POLLIN, deadline, error);
        if (waited != Waited::Ready)
            return waited;
        const ssize_t received = ::recv(m_helper->channel(), m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (received <= 0) {
            // The helper is gone (it ended, or was killed).
            *error = received == 0 ? EPIPE : errno;
            return Waited::Broken;
        }
        if (const auto decoded = probe::decodeReply({m_buffer.data(), std::size_t(received)})) {
            reply = *decoded;
            return Waited::Ready;
        }
        if (Clock::now() >= deadline)
            ++late;
    }
    return Waited::TimedOut;
}

EchoResult ProbeHelperChannel::echo(const EchoRequest &request)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return EchoResult::withOutcome(EchoOutcome::Interrupted);
    // Answers kept for earlier requests can never be this one's.
    m_early.clear();
    const ProbeSent sent = sendLocked(request, keepFor(request.timeout));
    if (!sent.ticket)
        return sent.failure;
    return waitLocked({&*sent.ticket, 1}, sent.ticket->sentAt + request.timeout).result;
}

ProbeSent ProbeHelperChannel::sendProbe(const EchoRequest &request)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {std::nullopt, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    // request.timeout is not the wait's here; a caller that sets it says
    // how long an answer may still be of use.
    const auto keep = request.timeout > std::chrono::milliseconds(0) ? keepFor(request.timeout)
                                                                     : std::chrono::milliseconds(probe::MaxTimeoutMs);
    return sendLocked(request, keep);
}

ProbeAnswer ProbeHelperChannel::waitProbes(std::span<const ProbeTicket> waiting, Clock::time_point until)
{
    std::lock_guard lock(m_mutex);
    if (interrupted())
        return {0, EchoResult::withOutcome(EchoOutcome::Interrupted)};
    return waitLocked(waiting, until);
}

ProbeSent ProbeHelperChannel::sendLocked(const EchoRequest &request, std::chrono::milliseconds keep)
{
    // Refused here as the kernel would refuse them, nothing sent: another
    // family (EAFNOSUPPORT), a TTL or TOS no socket option takes (EINVAL), a
    // payload larger than a packet (EMSGSIZE).
    if (request.destination.family() != m_family)
        return {std::nullopt, failed(EAFNOSUPPORT)};
    if (request.ttl < -1 || request.ttl > 255 || request.tos < 0 || request.tos > 255)
        return {std::nullopt, failed(EINVAL)};
    const QByteArray payload = request.payload();
    if (std::size_t(payload.size()) > probe::maxPayload(m_family))
        return {std::nullopt, failed(EMSGSIZE)};

    probe::ProbeRequest probe;
    probe.token = ++m_token;
    probe.destination = request.destination;
    probe.ttl = request.ttl;
    probe.tos = std::uint8_t(request.tos);
    probe.dontFragment = request.fragmentation() != Fragmentation::Allowed;
    probe.probeMtu = request.fragmentation() == Fragmentation::ProbeMtu;
    probe.stableChecksum = request.stableFlow;
    probe.timeoutMs = std::uint32_t(keep.count());
    probe.payload.assign(payload.begin(), payload.end());
    const std::vector<std::uint8_t> bytes = probe::encodeRequest(probe);

    const Clock::time_point deadline = Clock::now() + SentLimit;
    int error = 0;
    for (;;) {
        if (const Waited waited = waitFor(POLLOUT, deadline, &error); waited != Waited::Ready)
            return unsent(waited == Waited::Woken, waited == Waited::TimedOut, error);
        if (::send(m_helper->channel(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
            break;
        if (errno != EAGAIN && errno != EINTR)
            return {std::nullopt, failed(errno)}; // EPIPE: the helper is gone
    }

    for (;;) {
        probe::Reply reply;
        // Woken: the probe may still go out; its Sent and answer are then
        // dropped as no one's.
        if (const Waited waited = nextReply(deadline, reply, &error); waited != Waited::Ready)
            return unsent(waited == Waited::Woken, waited == Waited::TimedOut, error);
        if (const auto *answer = std::get_if<probe::Answer>(&reply)) {
            if (m_early.size() >= MaxEarlyAnswers)
                m_early.pop_front();
            m_early.push_back(*answer);
        } else if (const auto *sent = std::get_if<probe::Sent>(&reply); sent && sent->token == probe.token) {
            if (sent->error != 0)
                return {std::nullopt, failed(sent->error)};
            return {ProbeTicket{request.destination, std::uint16_t(probe.token), fromNanoseconds(sent->sentAtNs)},
                    {}};
        } else if (const auto *refused = std::get_if<probe::Refused>(&reply);
                   refused && refused->token == probe.token) {
            // Cannot happen for a request checked above: a helper of another
            // version.
            return {std::nullopt, failed(EPROTO)};
        }
    }
}

std::optional<ProbeAnswer> ProbeHelperChannel::answerFor(const probe::Answer &answer,
                                                         std::span<const ProbeTicket> waiting) const
{
    const auto ticket = std::find_if(waiting.begin(), waiting.end(),
                                     [&](const ProbeTicket &t) { return t.sequence == answer.token; });
    if (ticket == waiting.end())
        return std::nullopt;
    EchoResult result = EchoResult::withOutcome(EchoOutcome::Answered);
    result.address = answer.address;
    result.status = answer.status;
    result.ttl = answer.ttl;
    result.roundTrip = fromNanoseconds(answer.receivedAtNs) - fromNanoseconds(answer.sentAtNs);
    result.data = QByteArray(reinterpret_cast<const char *>(answer.data.data()), qsizetype(answer.data.size()));
    result.mtu = answer.mtu;
    // Decoded again here, as strictly as anything else the helper sends.
    result.extensions = icmp::decodeExtensionStructure(answer.extensions);
    return ProbeAnswer{ticket->sequence, result};
}

ProbeAnswer ProbeHelperChannel::waitLocked(std::span<const ProbeTicket> waiting, Clock::time_point deadline)
{
    // Answers kept from a send come first; those for probes no longer
    // awaited are dropped, as a socket drops them when it reads them.
    while (!m_early.empty()) {
        const probe::Answer answer = std::move(m_early.front());
        m_early.pop_front();
        if (auto found = answerFor(answer, waiting))
            return *found;
    }
    for (;;) {
        probe::Reply reply;
        int error = 0;
        switch (nextReply(deadline, reply, &error)) {
        case Waited::Woken:
            return {0, EchoResult::withOutcome(EchoOutcome::Interrupted)};
        case Waited::TimedOut:
            return {0, EchoResult::withOutcome(EchoOutcome::TimedOut)};
        case Waited::Broken: {
            EchoResult result = EchoResult::withOutcome(EchoOutcome::WaitFailed);
            result.error = error;
            return {0, result};
        }
        case Waited::Ready:
            break;
        }
        // A Sent or Refused here belongs to a send that was woken.
        if (const auto *answer = std::get_if<probe::Answer>(&reply)) {
            if (auto found = answerFor(*answer, waiting))
                return *found;
        }
    }
}

} // namespace platform
