// The probe helper program itself, over its socket pair, as the window
// starts it: what it holds once it serves, the requests it refuses (and
// that it serves good ones after them), its rate bound, and its end with
// the pair or with its parent. Loopback only. Without CAP_NET_RAW (not
// root) the helper opens no raw socket: the refusals are still checked,
// the probes that need a socket skip.
//
// The helper: see tests/support/ProbeHelperPath.h.

#include "platform/IcmpPacket.h"
#include "platform/ProbeHelperProcess.h"
#include "platform/ProbeProtocol.h"
#include "tests/support/ProbeHelperPath.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::probe;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bounds every wait for the helper.
constexpr int ReplyLimitMs = 10000;

const IpAddress Loopback = IpAddress(htonl(INADDR_LOOPBACK));

std::string helperPath()
{
    return testProbeHelperPath();
}

ProbeRequest loopbackEcho(std::uint32_t token, Bytes payload = {'r', 'e', 'r', 'u', 'z', 'a'})
{
    ProbeRequest request;
    request.token = token;
    request.destination = Loopback;
    request.timeoutMs = 5000;
    request.payload = std::move(payload);
    return request;
}

// The "Key:  value" lines of /proc/PID/status.
std::map<std::string, std::string> processStatus(pid_t pid)
{
    std::map<std::string, std::string> fields;
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);) {
        const auto colon = line.find(':');
        const auto value = line.find_first_not_of(" \t", colon + 1);
        if (colon != std::string::npos && value != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(value);
    }
    return fields;
}

// Sends bytes with one descriptor over a socket; what sendmsg() returns.
ssize_t sendWithDescriptor(int socket, std::span<const std::uint8_t> bytes, int fd)
{
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec iov{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr *rights = CMSG_FIRSTHDR(&msg);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    return ::sendmsg(socket, &msg, MSG_NOSIGNAL);
}

// A helper started as the window starts it, and the window's end of the pair.
class HelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Open without CLOEXEC, as a careless library in the window might
        // leave one: the helper must not keep it.
        ASSERT_EQ(::pipe(m_careless), 0);
        int error = 0;
        m_helper = ProbeHelperProcess::start(helperPath(), &error);
        ASSERT_TRUE(m_helper) << helperPath() << ": " << std::strerror(error);
        const auto hello = next();
        ASSERT_TRUE(hello && std::holds_alternative<Hello>(*hello)) << "no Hello first";
        m_hello = std::get<Hello>(*hello);
    }

    void TearDown() override
    {
        ::close(m_careless[0]);
        ::close(m_careless[1]);
    }

    bool canProbe() const { return m_hello.error4 == 0; }

    void send(const Bytes &bytes) const
    {
        ASSERT_EQ(::send(m_helper->channel(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()))
            << std::strerror(errno);
    }

    // The next reply; nothing when none came in time or it did not decode.
    std::optional<Reply> next() const
    {
        pollfd ready{m_helper->channel(), POLLIN, 0};
        if (::poll(&ready, 1, ReplyLimitMs) != 1)
            return std::nullopt;
        Bytes buffer(MaxReplySize + 1);
        const ssize_t received = ::recv(m_helper->channel(), buffer.data(), buffer.size(), 0);
        if (received <= 0)
            return std::nullopt;
        buffer.resize(std::size_t(received));
        return decodeReply(buffer);
    }

    template <typename T>
    std::optional<T> nextOf() const
    {
        const auto reply = next();
        if (!reply || !std::holds_alternative<T>(*reply))
            return std::nullopt;
        return std::get<T>(*reply);
    }

    // Sends an echo to loopback and expects it answered.
    void expectServed(std::uint32_t token) const
    {
        send(encodeRequest(loopbackEcho(token)));
        const auto sent = nextOf<Sent>();
        ASSERT_TRUE(sent) << "no Sent";
        EXPECT_EQ(sent->token, token);
        ASSERT_EQ(sent->error, 0) << std::strerror(sent->error);
        const auto answer = nextOf<Answer>();
        ASSERT_TRUE(answer) << "no Answer";
        EXPECT_EQ(answer->token, token);
        EXPECT_EQ(answer->status, 0u);
        EXPECT_EQ(answer->address, Loopback);
        EXPECT_EQ(answer->data, loopbackEcho(token).payload);
        EXPECT_EQ(answer->sentAtNs, sent->sentAtNs);
        EXPECT_GE(answer->receivedAtNs, answer->sentAtNs);
    }

    int m_careless[2] = {-1, -1};
    std::unique_ptr<ProbeHelperProcess> m_helper;
    Hello m_hello;
};

TEST_F(HelperTest, ServesWithNoCapabilityAndNothingButItsSockets)
{
    const auto status = processStatus(m_helper->pid());
    for (const char *set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(status.at(set), "0000000000000000") << set;
    EXPECT_EQ(status.at("NoNewPrivs"), "1");

    // Besides its standard output and error: the pair as descriptor 0 and
    // its raw sockets, nothing of the process that started it.
    int sockets = 0;
    std::vector<std::string> others;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/" + std::to_string(m_helper->pid()) + "/fd")) {
        const std::string number = entry.path().filename().string();
        const std::string target = std::filesystem::read_symlink(entry).string();
        if (number == "0" || (number != "1" && number != "2" && target.starts_with("socket:")))
            ++sockets;
        else if (number != "1" && number != "2")
            others.push_back(number + " -> " + target);
    }
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_EQ(sockets, 1 + (m_hello.error4 == 0) + (m_hello.error6 == 0));
    if (!canProbe())
        GTEST_SKIP() << "SKIP: the helper has no raw socket here (" << std::strerror(m_hello.error4)
                     << "): run as root, or give RERUZA_TEST_PROBE_HELPER cap_net_raw+p";
    expectServed(1);
}

struct BadRequest {
    std::string name;
    std::function<Bytes()> message;
    Refusal reason;
};

void PrintTo(const BadRequest &row, std::ostream *os)
{
    *os << row.name;
}

Bytes goodRequest()
{
    return encodeRequest(loopbackEcho(0x0a0b0c0d));
}

class HelperRefusalTest : public HelperTest, public testing::WithParamInterface<BadRequest> {};

TEST_P(HelperRefusalTest, RefusesItAndServesTheNextGoodOne)
{
    send(GetParam().message());
    const auto refused = nextOf<Refused>();
    ASSERT_TRUE(refused) << "no refusal";
    EXPECT_EQ(refused->reason, GetParam().reason);
    if (!canProbe())
        GTEST_SKIP() << "SKIP: the helper has no raw socket here (" << std::strerror(m_hello.error4) << ")";
    expectServed(2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HelperRefusalTest,
    testing::Values(
        BadRequest{"FormerVersion", [] { Bytes b = goodRequest(); b[0] = 1; return b; }, Refusal::WrongVersion},
        BadRequest{"ShorterThanItsHeader", [] { return Bytes{1, 2, 0}; }, Refusal::Truncated},
        BadRequest{"Truncated", [] { Bytes b = goodRequest(); b.resize(30); return b; }, Refusal::Truncated},
        BadRequest{"PayloadCutShort", [] { Bytes b = goodRequest(); b.pop_back(); return b; }, Refusal::Truncated},
        BadRequest{"Oversized", [] { Bytes b = goodRequest(); b.resize(MaxRequestSize + 1000); return b; },
                   Refusal::Oversized},
        // An IPv4 header of its own, UDP, from a forged source.
        BadRequest{"RawHeader",
                   [] {
                       Bytes b = goodRequest();
                       b[8] = 0x11;
                       const Bytes header = {0x45, 0, 0, 28, 0, 0, 0, 0, 64, 17, 0, 0, 10, 9, 8, 7, 127, 0, 0, 1};
                       b.insert(b.begin() + 20, header.begin(), header.end());
                       return b;
                   },
                   Refusal::UnknownKind},
        BadRequest{"FilterChange", [] { Bytes b = goodRequest(); b[1] = 0x21; return b; }, Refusal::UnknownType},
        BadRequest{"SourceAddress", [] { Bytes b = goodRequest(); b.insert(b.end(), {10, 9, 8, 7}); return b; },
                   Refusal::TrailingBytes}),
    [](const testing::TestParamInfo<BadRequest> &row) { return row.param.name; });

TEST_F(HelperTest, RefusesARequestThatBringsADescriptor)
{
    const Bytes request = goodRequest();
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_EQ(sendWithDescriptor(m_helper->channel(), request, pipeEnds[1]), ssize_t(request.size()));
    ::close(pipeEnds[1]);

    const auto refused = nextOf<Refused>();
    ASSERT_TRUE(refused) << "no refusal";
    EXPECT_EQ(refused->reason, Refusal::Ancillary);
    EXPECT_EQ(refused->token, 0x0a0b0c0du);
    // The kernel dropped the descriptor with the control data: the pipe's
    // only write end is closed.
    char byte = 0;
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 0);
    ::close(pipeEnds[0]);
}

TEST_F(HelperTest, RepliesNeverCarryADescriptor)
{
    if (!canProbe())
        GTEST_SKIP() << "SKIP: the helper has no raw socket here (" << std::strerror(m_hello.error4) << ")";
    send(encodeRequest(loopbackEcho(3)));
    for (int reply = 0; reply < 2; ++reply) {
        Bytes buffer(MaxReplySize);
        alignas(cmsghdr) char control[256];
        iovec iov{buffer.data(), buffer.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        pollfd ready{m_helper->channel(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, ReplyLimitMs), 1);
        ASSERT_GT(::recvmsg(m_helper->channel(), &msg, 0), 0);
        EXPECT_EQ(msg.msg_controllen, 0u) << "reply " << reply << " came with control data";
    }
}

// A payload that is an IP header goes out as what it is: the data of an
// echo request from this host, never as a header.
TEST_F(HelperTest, APayloadIsOnlyEverData)
{
    if (!canProbe())
        GTEST_SKIP() << "SKIP: the helper has no raw socket here (" << std::strerror(m_hello.error4) << ")";
    UniqueFd observer(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP));
    ASSERT_TRUE(observer) << "the observer needs CAP_NET_RAW too";
    const Bytes forged = {0x45, 0, 0, 28, 0, 0, 0, 0, 64, 17, 0, 0, 10, 9, 8, 7, 127, 0, 0, 1};
    send(encodeRequest(loopbackEcho(4, forged)));
    ASSERT_TRUE(nextOf<Sent>());
    const auto answer = nextOf<Answer>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data, forged);

    bool seen = false;
    std::uint8_t packet[1500];
    for (ssize_t n; !seen && (n = ::recv(observer.get(), packet, sizeof packet, 0)) > 0;) {
        const auto message = icmp::parseIpPacket({packet, std::size_t(n)});
        if (message && message->type == icmp::TypeEchoRequest
            && Bytes(message->payload.begin(), message->payload.end()) == forged) {
            seen = true;
            EXPECT_EQ(message->source, Loopback);
        }
    }
    EXPECT_TRUE(seen) << "the echo request with that payload was not seen on loopback";
}

// 200 requests sent at once: each is served, none faster than the bound
// (a burst, then one per interval: the send stamps say when they went
// out), and the helper serves on after them.
TEST_F(HelperTest, AFloodIsServedNoFasterThanTheBound)
{
    if (!canProbe())
        GTEST_SKIP() << "SKIP: the helper has no raw socket here (" << std::strerror(m_hello.error4) << ")";
    constexpr int Flood = 200;
    constexpr int Burst = 64;
    constexpr auto Interval = 2ms;
    std::thread sender([this] {
        for (int token = 1; token <= Flood; ++token)
            send(encodeRequest(loopbackEcho(std::uint32_t(token))));
    });
    std::vector<std::int64_t> sentAt;
    for (int replies = 0; replies < 2 * Flood; ++replies) {
        const auto reply = next();
        if (!reply)
            break;
        if (const auto *sent = std::get_if<Sent>(&*reply)) {
            EXPECT_EQ(sent->error, 0);
            EXPECT_EQ(sent->token, sentAt.size() + 1) << "taken out of order";
            sentAt.push_back(sent->sentAtNs);
        }
    }
    sender.join();
    ASSERT_EQ(sentAt.size(), std::size_t(Flood));
    for (int k = Burst + 1; k < Flood; ++k) {
        // One interval of slack: the first stamp comes a little after the
        // bucket's start.
        EXPECT_GE(std::chrono::nanoseconds(sentAt[k] - sentAt[0]), (k - Burst - 1) * Interval) << "probe " << k;
    }
    expectServed(Flood + 1);
}

TEST_F(HelperTest, EndsWhenTheWindowClosesItsEnd)
{
    const auto status = m_helper->close(std::chrono::milliseconds(ReplyLimitMs));
    ASSERT_TRUE(status) << "still running after its pair was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
}

// The window dies with the pair still open elsewhere (here: its end handed
// to this test): the helper dies with it.
TEST(ProbeHelperLifetime, DiesWithTheProcessThatStartedIt)
{
    // Orphans come to this process, so the helper can be reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    int control[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control), 0);
    // Prepared before the fork: the window's end of the helper's pair is
    // moved to this number there.
    constexpr int HelperEnd = 100;
    const std::string path = helperPath();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, HelperEnd, 0);
    char name[] = "reruza-probe";
    char *argv[] = {name, nullptr};

    const pid_t window = ::fork();
    ASSERT_GE(window, 0);
    if (window == 0) {
        // The window: makes the pair, starts the helper, hands its own end
        // over and dies when told (when this test closes its end).
        ::close(control[0]);
        int ends[2];
        pid_t helper = -1;
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) < 0 || ::dup2(ends[1], HelperEnd) < 0
            || ::posix_spawn(&helper, path.c_str(), &actions, nullptr, argv, environ) != 0)
            ::_exit(1);
        sendWithDescriptor(control[1], {reinterpret_cast<const std::uint8_t *>(&helper), sizeof helper}, ends[0]);
        char die = 0;
        (void)!::read(control[1], &die, 1);
        ::_exit(0);
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(control[1]);

    pid_t helper = -1;
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    iovec iov{&helper, sizeof helper};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = space;
    msg.msg_controllen = sizeof space;
    pollfd handed{control[0], POLLIN, 0};
    ASSERT_EQ(::poll(&handed, 1, ReplyLimitMs), 1);
    ASSERT_EQ(::recvmsg(control[0], &msg, MSG_CMSG_CLOEXEC), ssize_t(sizeof helper));
    ASSERT_TRUE(CMSG_FIRSTHDR(&msg));
    int windowEnd = -1;
    std::memcpy(&windowEnd, CMSG_DATA(CMSG_FIRSTHDR(&msg)), sizeof windowEnd);
    const UniqueFd pair(windowEnd);
    // Its Hello: the helper is serving, its parent-death signal is set.
    pollfd hello{pair.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&hello, 1, ReplyLimitMs), 1);
    ::close(control[0]); // the window dies
    int status = 0;
    ASSERT_EQ(::waitpid(window, &status, 0), window);

    // Bounded: the helper gets ReplyLimitMs to be gone.
    pid_t reaped = 0;
    for (int i = 0; i < ReplyLimitMs / 10 && reaped == 0; ++i) {
        reaped = ::waitpid(helper, &status, WNOHANG);
        if (reaped == 0)
            std::this_thread::sleep_for(10ms);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    ASSERT_EQ(reaped, helper) << "the helper outlived the process that started it";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
}

// The parent-death signal follows the thread that spawned the helper: one
// started from a probe worker, whose channel outlives the worker (a stable
// flow kept for the next round), must go on serving after that thread ends.
TEST(ProbeHelperLifetime, OutlivesTheThreadThatStartedIt)
{
    std::unique_ptr<ProbeHelperProcess> helper;
    int error = 0;
    std::thread([&] {
        helper = ProbeHelperProcess::start(helperPath(), &error);
        // The thread ends once the helper serves (its Hello is on its
        // way): its parent-death signal has been set by then.
        pollfd hello{helper ? helper->channel() : -1, POLLIN, 0};
        ::poll(&hello, 1, ReplyLimitMs);
    }).join();
    ASSERT_TRUE(helper) << helperPath() << ": " << std::strerror(error);
    // Two replies, the Hello and the request's Sent (with the errno of a
    // helper without raw sockets, if not root), come from a living helper.
    const Bytes request = encodeRequest(loopbackEcho(1));
    ASSERT_EQ(::send(helper->channel(), request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()))
        << std::strerror(errno);
    for (const char *reply : {"Hello", "Sent"}) {
        pollfd ready{helper->channel(), POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, ReplyLimitMs), 1) << "no " << reply;
        Bytes buffer(MaxReplySize + 1);
        const ssize_t received = ::recv(helper->channel(), buffer.data(), buffer.size(), 0);
        ASSERT_GT(received, 0) << "the helper ended before its " << reply;
        buffer.resize(std::size_t(received));
        EXPECT_TRUE(decodeReply(buffer)) << reply;
    }
}

TEST(ProbeHelperLifetime, RefusesToRunWithoutItsSocketPair)
{
    const std::string path = helperPath();
    char name[] = "reruza-probe";
    char *argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t helper = -1;
    ASSERT_EQ(::posix_spawn(&helper, path.c_str(), &actions, nullptr, argv, environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(::waitpid(helper, &status, 0), helper);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "wait status " << status;
}

} // namespace
