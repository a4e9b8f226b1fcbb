/*
 * Drives EchoService against a live kernel and checks what comes back for IPv4: replies, router
 * errors, local refusals, time-outs, interrupts and closed handles. A test in the parameterised
 * fixture builds its data with pattern(), and send() turns it into an EchoRequest, calls echo()
 * and flattens the EchoResult into an Echo for the assertions. The fixture enters its namespace
 * while it is constructed, and SetUp() opens the service and one handle after that, so the sockets
 * belong to that namespace. Several tests finish with a plain echo on the same handle, to show
 * that a refusal or wake-up left nothing behind. Socket kind selection and descriptor counts are
 * tested with services of their own.
 */
#include "EchoTopology.h"
#include "NetNamespace.h"

#include "platform/EchoService.h"
#include "platform/IcmpPacket.h"
#include "platform/IpStatus.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/SocketKindName.h"
#include "platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<quint8>;

quint32 address(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// Request data that differs from one request (and one sender) to the next,
// so that a reply to another request can never pass for the right one.
Bytes pattern(std::size_t size, quint8 salt)
{
    // Byte i is (salt * 31 + i) mod 256: salt 1 starts 31, 32, 33 and salt 2 starts 62, 63, 64. As
    // 31 is odd, the 256 salts give 256 different first bytes, so two non-empty patterns of the
    // same size differ whenever their salts do. Size 0 gives an empty vector.
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = quint8(salt * 31 + i);
    return data;
}

// The options of one request; flags: IpFlagDontFragment or 0.
struct IpOptionInformation {
    quint8 ttl = 0;
    quint8 tos = 0;
    quint8 flags = 0;
};
// This is a bit in IpOptionInformation::flags, which send() translates into
// EchoRequest::dontFragment; it is not the bit found in the IP header itself, which is 0x40 in
// byte 6.
constexpr quint8 IpFlagDontFragment = 2;

IpOptionInformation options(quint8 ttl, quint8 tos = 0, quint8 flags = 0)
{
    IpOptionInformation o;
    o.ttl = ttl;
    o.tos = tos;
    o.flags = flags;
    return o;
}

// The TTL this kernel (in the thread's namespace) puts on its echo replies.
int defaultTtl()
{
    // The proc file is opened by the calling thread, so inside a test it shows the value of the
    // namespace the test runs in. If it can't be read the result is 0, which no reply TTL matches.
    std::ifstream in("/proc/sys/net/ipv4/ip_default_ttl");
    int ttl = 0;
    in >> ttl;
    return ttl;
}

std::string unavailable(EchoSocketKind kind, int error)
{
    // Copied into a string at once, because strerror() may reuse its buffer on a later call.
    const std::string reason = std::strerror(error);
    if (kind == EchoSocketKind::Datagram)
        return "ICMP datagram sockets are not allowed here (net.ipv4.ping_group_range does not "
               "include our group; run as root to test in a namespace): " + reason;
    if (kind == EchoSocketKind::Helper)
        return "the probe helper has no raw ICMP socket here (run as root, or give "
               "RERUZA_TEST_PROBE_HELPER cap_net_raw+p): " + reason;
    return "raw ICMP sockets need root or CAP_NET_RAW: " + reason;
}

} // namespace

namespace platform {

// Shows the socket kind where GoogleTest (and ctest) show the parameter.
void PrintTo(EchoSocketKind kind, std::ostream *os)
{
    *os << socketKindName(kind);
}

} // namespace platform

namespace {

// One echo() and its result, in the terms of a reply record.
struct Echo {
    struct Record {
        // In network byte order; 0 when nobody answered, as after a time-out.
        quint32 address = 0;
        quint32 status = 0;
        quint32 roundTripTime = 0;
        std::size_t dataSize = 0;
        struct {
            quint8 ttl = 0;
        } options;
    };
    // An ICMP error from a router counts as an answer too, so 1 does not mean success; the tests
    // check record.status as well.
    quint32 records = 0;    // 1 when answered
    Record record;
    Bytes data;             // the echoed data
    bool untouched = false; // nothing was sent
    int lastError = 0;
    // Covers the echo() call alone, which makes it an upper bound for the round trip the service
    // reports.
    std::chrono::steady_clock::duration took{};
};

// In milliseconds. It is an upper limit for requests that should be answered at once, so it costs
// time only when something fails.
constexpr quint32 Timeout = 5000;

} // namespace

// Every test runs for both socket kinds. As root, each test gets its own
// pair of namespaces (EchoTopology) and runs inside the host one; without
// root only the loopback tests run, in the current namespace.
class EchoNetTest : public testing::TestWithParam<EchoSocketKind> {
protected:
    // By now m_topology has been constructed and the thread is in the test's namespace; a socket
    // stays in the namespace it was opened in, so creating the handle earlier would send the
    // echoes elsewhere. Skipping here also keeps the test body from running with an invalid
    // handle.
    void SetUp() override
    {
        m_service = std::make_unique<EchoService>(GetParam(), testProbeHelperPath());
        m_handle = m_service->createHandle();
        if (m_handle == EchoService::InvalidHandle)
            GTEST_SKIP() << unavailable(GetParam(), m_service->lastError());
    }

    // Sends one request on the given handle and waits for its outcome. The handle is a parameter
    // so that tests can pass an unknown, closed or second one; opts may be null, which leaves the
    // defaults of EchoRequest in place. It asserts nothing itself, so it can also be called from
    // helper threads.
    Echo send(int handle, const char *destination, const Bytes &data,
              const IpOptionInformation *opts, quint32 timeoutMs)
    {
        EchoRequest request;
        request.destination = address(destination);
        // QByteArray takes its own copy, with an explicit length, so zero bytes in the pattern are
        // sent like any others.
        request.data = QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
        request.timeout = std::chrono::milliseconds(timeoutMs);
        // Without options the system's default TTL, TOS 0, fragmentation allowed.
        if (opts) {
            request.ttl = opts->ttl;
            request.tos = opts->tos;
            request.dontFragment = (opts->flags & IpFlagDontFragment) != 0;
        }
        Echo echo;
        const auto start = std::chrono::steady_clock::now();
        const EchoResult result = m_service->echo(handle, request);
        echo.took = std::chrono::steady_clock::now() - start;
        // Read before any further call on the service from this thread, as a later call could
        // replace the error.
        echo.lastError = m_service->lastError();
        // SendFailed means a refusal before sending. A time-out or an interrupt also gives 0
        // records but leaves this false, which is how the tests tell the cases apart.
        echo.untouched = result.outcome == EchoOutcome::SendFailed;
        echo.records = result.answered() ? 1 : 0;
        echo.record.address = result.address.v4();
        echo.record.status = result.status;
        echo.record.roundTripTime = result.roundTripMs();
        echo.record.dataSize = std::size_t(result.data.size());
        echo.record.options.ttl = result.ttl;
        echo.data.assign(result.data.begin(), result.data.end());
        return echo;
    }

    // The usual case: the fixture's own handle, TOS 0 and fragmentation allowed.
    Echo send(const char *destination, const Bytes &data, quint8 ttl = 128, quint32 timeoutMs = Timeout)
    {
        const IpOptionInformation opts = options(ttl);
        return send(m_handle, destination, data, &opts, timeoutMs);
    }

    EnteredEchoTopology m_topology; // before the service: its sockets close first
    std::unique_ptr<EchoService> m_service;
    int m_handle = EchoService::InvalidHandle;
};

// The request leaves with TTL 128, but the TTL in the record is that of the reply, so it is
// compared with the kernel's default. The bound on the round trip is cut to whole milliseconds: a
// call of 0.4 ms gives 0, and the reported time must then be 0 too.
TEST_P(EchoNetTest, LoopbackEchoesTheData)
{
    const Bytes data = pattern(66, 1);
    const Echo echo = send("127.0.0.1", data);

    ASSERT_EQ(echo.records, 1u);
    EXPECT_EQ(echo.record.status, IpStatus::Success);
    EXPECT_EQ(echo.record.address, address("127.0.0.1"));
    EXPECT_EQ(echo.record.dataSize, data.size());
    EXPECT_EQ(echo.data, data);
    EXPECT_GT(echo.record.options.ttl, 0);
    EXPECT_EQ(echo.record.options.ttl, defaultTtl());
    // The round trip lies within the call.
    EXPECT_LE(echo.record.roundTripTime,
              std::chrono::duration_cast<std::chrono::milliseconds>(echo.took).count());
}

// The requests have the same size, destination and handle and differ in their salt, so a late or
// repeated reply to an earlier one shows up as wrong data.
TEST_P(EchoNetTest, ConsecutiveEchoesEachGetTheirOwnReply)
{
    for (quint8 i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Bytes data = pattern(32, i);
        const Echo echo = send("127.0.0.1", data);
        ASSERT_EQ(echo.records, 1u);
        EXPECT_EQ(echo.record.status, IpStatus::Success);
        EXPECT_EQ(echo.data, data);
    }
}

// With no data the request is just the 8-byte ICMP header. The empty answer must still count as a
// record, so an empty payload can't be taken for a missing reply.
TEST_P(EchoNetTest, EmptyRequestGetsAnEmptyReply)
{
    const Echo echo = send("127.0.0.1", {});
    ASSERT_EQ(echo.records, 1u);
    EXPECT_EQ(echo.record.status, IpStatus::Success);
    EXPECT_EQ(echo.record.dataSize, 0);
}

// In the test namespace loopback has an MTU of 1500, so this request leaves
// in fragments and its reply is reassembled.
TEST_P(EchoNetTest, LargeRequestComesBackWhole)
{
    // With the MTU of 1500 a fragment carries up to 1480 bytes after its IP header, so the 4008
    // bytes of ICMP message travel as 1480, 1480 and 1048. This relies on send() leaving
    // don't-fragment off.
    const Bytes data = pattern(4000, 3);
    const Echo echo = send("127.0.0.1", data);
    ASSERT_EQ(echo.records, 1u);
    EXPECT_EQ(echo.record.status, IpStatus::Success);
    EXPECT_EQ(echo.data, data);
}

TEST_P(EchoNetTest, UnknownHandleIsRefused)
{
    const IpOptionInformation opts = options(128);
    // The offset only has to lead to a number the service has not handed out; this test opens a
    // single handle.
    const int unknown = m_handle + 1000;
    const Echo echo = send(unknown, "127.0.0.1", pattern(8, 5), &opts, Timeout);
    EXPECT_EQ(echo.records, 0u);
    EXPECT_EQ(echo.lastError, EBADF);
    EXPECT_TRUE(echo.untouched);
    EXPECT_FALSE(m_service->closeHandle(unknown));
    // Automatic stands for "no such handle" here; the open handles tested below report the
    // concrete kind that was chosen for them.
    EXPECT_EQ(m_service->handleSocketKind(unknown), EchoSocketKind::Automatic);
}

TEST_P(EchoNetTest, RequestWithoutOptionsUsesTheDefaults)
{
    const Bytes data = pattern(16, 6);
    const Echo echo = send(m_handle, "127.0.0.1", data, nullptr, Timeout);
    ASSERT_EQ(echo.records, 1u);
    EXPECT_EQ(echo.data, data);
}

// The request as it arrives on loopback, seen by a raw socket of the test's
// own: its IP header carries the TTL, TOS and don't-fragment of each request.
TEST_P(EchoNetTest, EachRequestCarriesItsOwnOptions)
{
    REQUIRE_TOPOLOGY();
    // Must be open before the first send, because a raw socket gets copies only of packets that
    // arrive while it exists. Being non-blocking, it makes recv() fail at once when its queue is
    // empty, so a missing request ends the search instead of hanging the test.
    UniqueFd sniffer(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    ASSERT_TRUE(sniffer) << std::strerror(errno);

    struct Row {
        const char *name;
        quint8 ttl;
        quint8 tos;
        quint8 flags;
    };
    const Row rows[] = {
        {"ttl 1", 1, 0x00, 0},
        {"ttl 200, tos 0x10, don't fragment", 200, 0x10, IpFlagDontFragment},
        {"ttl 64, tos 0xb8", 64, 0xb8, 0},
        {"ttl 255, don't fragment", 255, 0x00, IpFlagDontFragment},
    };
    quint8 salt = 10;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh salt per row keeps a packet of an earlier row from matching this one.
        const Bytes data = pattern(24, salt++);
        const IpOptionInformation opts = options(row.ttl, row.tos, row.flags);
        ASSERT_EQ(send(m_handle, "127.0.0.1", data, &opts, Timeout).records, 1u);

        // The request was delivered before its reply, so it is queued by now.
        std::optional<Bytes> request;
        Bytes packet(65536);
        // The queue holds replies as well as requests: a row stops reading at its request, so the
        // next row first meets the reply left over from it. The limit of 100 packets bounds the
        // search if other ICMP traffic keeps arriving.
        for (int i = 0; i < 100 && !request; ++i) {
            const ssize_t n = ::recv(sniffer.get(), packet.data(), packet.size(), 0);
            if (n < 0)
                break;
            const Bytes bytes(packet.begin(), packet.begin() + n);
            // An IPv4 raw socket delivers the packet with its IP header. The type has to be
            // checked besides the payload, because the reply carries the same data as the request.
            const auto msg = icmp::parseIpPacket(bytes);
            if (msg && msg->type == icmp::TypeEchoRequest
                && std::ranges::equal(msg->payload, data))
                request = bytes;
        }
        ASSERT_TRUE(request) << "the request never arrived";
        EXPECT_EQ((*request)[8], row.ttl);                       // TTL
        EXPECT_EQ((*request)[1], row.tos);                       // TOS
        // Byte 6 holds the flags above the high bits of the fragment offset, and 0x40 is
        // don't-fragment. Comparing with row.flags != 0 is enough, as that is the one flag the
        // rows use.
        EXPECT_EQ(((*request)[6] & 0x40) != 0, row.flags != 0);  // DF flag
    }
}

// A TTL of 1, then 64, then 1 again on one handle: if a value stuck to the socket, the second
// request would expire at the router or the third would get past it.
TEST_P(EchoNetTest, TtlIsSetPerRequest)
{
    REQUIRE_TOPOLOGY();
    const Bytes data = pattern(32, 20);
    const Echo expired = send(echobed::kBehindSmallMtu, data, 1);
    ASSERT_EQ(expired.records, 1u);
    EXPECT_EQ(expired.record.status, IpStatus::TtlExpiredTransit);
    EXPECT_EQ(expired.record.address, address(echobed::kRouter));

    const Echo reply = send(echobed::kRouter, data, 64);
    ASSERT_EQ(reply.records, 1u);
    EXPECT_EQ(reply.record.status, IpStatus::Success);
    // The router is one hop away and nothing forwards its reply, so the TTL arrives as it was
    // sent.
    EXPECT_EQ(reply.record.options.ttl, 64);
    EXPECT_EQ(reply.data, data);

    const Echo again = send(echobed::kBehindSmallMtu, data, 1);
    ASSERT_EQ(again.records, 1u);
    EXPECT_EQ(again.record.status, IpStatus::TtlExpiredTransit);
}

// Every ICMP error the router sends about our request is one reply record
// with the router's address and the status of the error.
struct RouterErrorRow {
    const char *name;
    const char *destination;
    quint8 ttl;
    quint8 flags;
    std::size_t size;
    quint32 status;
};

// The first two rows need nothing but the topology's routing; those for the unreachable codes are
// added when it can reject packets with a chosen code. All rows share one handle, so an error that
// was left queued would answer the wrong row.
TEST_P(EchoNetTest, RouterErrorsAnswerTheRequest)
{
    REQUIRE_TOPOLOGY();
    std::vector<RouterErrorRow> rows = {
        {"TTL expires at the router", echobed::kBehindSmallMtu, 1, 0, 32,
         IpStatus::TtlExpiredTransit},
        {"don't fragment above the next hop's MTU", echobed::kBehindSmallMtu, 64,
         IpFlagDontFragment, 1400, IpStatus::PacketTooBig},
    };
    if (m_topology->rejects()) {
        // Each code has a destination of its own that the topology rejects with it, so the rows
        // can share an ordinary request: TTL 64, no flags, 32 bytes.
        const auto rejected = [](const char *name, const char *code, quint32 status) {
            return RouterErrorRow{name, EchoTopology::rejectedWith(code), 64, 0, 32, status};
        };
        rows.push_back(rejected("net unreachable", "net-unreachable", IpStatus::DestNetUnreachable));
        rows.push_back(rejected("host unreachable", "host-unreachable", IpStatus::DestHostUnreachable));
        rows.push_back(rejected("protocol unreachable", "prot-unreachable",
                                IpStatus::DestProtocolUnreachable));
        rows.push_back(rejected("port unreachable", "port-unreachable", IpStatus::DestPortUnreachable));
        // The prohibited codes have no status of their own: the net one is reported as net
        // unreachable, the host and administrative ones as host unreachable.
        rows.push_back(rejected("net prohibited", "net-prohibited", IpStatus::DestNetUnreachable));
        rows.push_back(rejected("host prohibited", "host-prohibited", IpStatus::DestHostUnreachable));
        rows.push_back(rejected("administratively filtered", "admin-prohibited",
                                IpStatus::DestHostUnreachable));
    } else {
        std::cerr << "note: nft is not installed; the unreachable codes are not tested\n";
    }
    quint8 salt = 30;
    for (const RouterErrorRow &row : rows) {
        SCOPED_TRACE(row.name);
        const IpOptionInformation opts = options(row.ttl, 0, row.flags);
        const Echo echo = send(m_handle, row.destination, pattern(row.size, salt++), &opts, Timeout);
        ASSERT_EQ(echo.records, 1u);
        EXPECT_EQ(echo.record.status, row.status);
        EXPECT_EQ(echo.record.address, address(echobed::kRouter));
        // An ICMP error quotes part of the request, but that quote must not be passed off as
        // echoed data.
        EXPECT_EQ(echo.record.dataSize, 0);
        EXPECT_EQ(echo.record.options.ttl, 64); // the router's error, one hop away
    }
}

// After "fragmentation needed" the kernel knows the path MTU and refuses
// the same request outright: nothing is sent and the record stays zero.
TEST_P(EchoNetTest, LearntPathMtuRefusesTheNextRequest)
{
    REQUIRE_TOPOLOGY();
    // 1400 bytes of data, 8 of ICMP header and 20 of IP header make a packet of 1428 bytes, which
    // the router can't forward unfragmented over the small MTU.
    const Bytes big = pattern(1400, 40);
    const IpOptionInformation dontFragment = options(64, 0, IpFlagDontFragment);

    const Echo first = send(m_handle, echobed::kBehindSmallMtu, big, &dontFragment, Timeout);
    // These are assertions rather than expectations because the rest depends on them: without the
    // router's error the kernel has learnt no path MTU, and the second request would be sent like
    // the first.
    ASSERT_EQ(first.records, 1u);
    ASSERT_EQ(first.record.status, IpStatus::PacketTooBig);

    const Echo second = send(m_handle, echobed::kBehindSmallMtu, big, &dontFragment, Timeout);
    EXPECT_EQ(second.records, 0u);
    // The same status could come from the router again; the errno and the untouched flag show that
    // the refusal was local this time.
    EXPECT_EQ(second.lastError, EMSGSIZE);
    EXPECT_TRUE(second.untouched);

    // The refused request leaves nothing behind that the next one could take.
    const Bytes small = pattern(32, 41);
    const Echo next = send(echobed::kRouter, small);
    ASSERT_EQ(next.records, 1u);
    EXPECT_EQ(next.record.status, IpStatus::Success);
    EXPECT_EQ(next.data, small);
}

// The kernel refuses these at sendto(): 0 records, the errno, record zero.
TEST_P(EchoNetTest, RefusedRequestsFailBeforeSending)
{
    REQUIRE_TOPOLOGY();
    struct Row {
        const char *name;
        const char *destination;
        std::size_t size;
        quint8 ttl;
        quint8 flags;
        int error;
    };
    // The first three rows fail in the route lookup, each route type with its own errno. The
    // fourth would be a packet of 2000 + 8 + 20 = 2028 bytes over loopback's 1500, and the last
    // has a TTL that the kernel does not accept.
    const Row rows[] = {
        {"blackhole route", echobed::kLocalBlackhole, 32, 64, 0, EINVAL},
        {"unreachable route", echobed::kLocalUnreachable, 32, 64, 0, EHOSTUNREACH},
        {"prohibit route", echobed::kLocalProhibited, 32, 64, 0, EACCES},
        {"don't fragment above the loopback MTU", "127.0.0.1", 2000, 64, IpFlagDontFragment,
         EMSGSIZE},
        {"TTL 0", "127.0.0.1", 32, 0, 0, EINVAL},
    };
    quint8 salt = 50;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const IpOptionInformation opts = options(row.ttl, 0, row.flags);
        const Echo echo = send(m_handle, row.destination, pattern(row.size, salt++), &opts, Timeout);
        EXPECT_EQ(echo.records, 0u);
        EXPECT_EQ(echo.lastError, row.error) << std::strerror(echo.lastError);
        EXPECT_TRUE(echo.untouched);
    }
    // One ordinary echo after all the refusals shows that neither a pending error nor the options
    // of a refused request stayed on the handle.
    const Bytes data = pattern(32, salt);
    const Echo next = send("127.0.0.1", data);
    ASSERT_EQ(next.records, 1u);
    EXPECT_EQ(next.data, data);
}

// A time-out has a status although there is no record. The silent address sends no error either,
// so the wait runs its full 300 ms.
TEST_P(EchoNetTest, TimesOutWhenNothingAnswers)
{
    REQUIRE_TOPOLOGY();
    const Echo echo = send(echobed::kSilent, pattern(32, 60), 64, 300);
    EXPECT_EQ(echo.records, 0u);
    EXPECT_EQ(echo.record.status, IpStatus::TimedOut);
    EXPECT_EQ(echo.record.address, 0u);
    EXPECT_EQ(echo.record.dataSize, 0);
}

// A wait that would last 99 s; if the wake-up were lost the send would
// end with TimedOut (and the test run's time-out would hit first).
TEST_P(EchoNetTest, InterruptWakesAPendingSend)
{
    REQUIRE_TOPOLOGY();
    // The pause lets the send reach its wait first. Should the interrupt come earlier, the test
    // still holds, since an interrupt without a pending send stops the next one.
    std::thread waker([this] {
        std::this_thread::sleep_for(200ms);
        m_service->interrupt(m_handle);
    });
    const Echo echo = send(echobed::kSilent, pattern(32, 61), 64, 99000);
    // The thread uses the fixture and must be joined before the test returns; destroying a
    // joinable std::thread ends the program. No fatal assertion may therefore stand between its
    // start and this line.
    waker.join();
    EXPECT_EQ(echo.records, 0u);
    EXPECT_EQ(echo.record.status, IpStatus::Interrupted);

    // The wake-up was used up by that send.
    const Bytes data = pattern(32, 62);
    const Echo next = send("127.0.0.1", data);
    ASSERT_EQ(next.records, 1u);
    EXPECT_EQ(next.data, data);
}

// An interrupt that finds nobody waiting is kept for the next send, so a caller can't lose one by
// being just about to wait. The kept state is a flag, not a count.
TEST_P(EchoNetTest, InterruptWithoutPendingSendStopsTheNextOne)
{
    m_service->interrupt(m_handle);
    m_service->interrupt(m_handle);
    const Echo stopped = send("127.0.0.1", pattern(32, 63));
    EXPECT_EQ(stopped.records, 0u);
    EXPECT_EQ(stopped.record.status, IpStatus::Interrupted);

    // Two interrupts, one send stopped: they do not pile up.
    const Bytes data = pattern(32, 64);
    const Echo next = send("127.0.0.1", data);
    ASSERT_EQ(next.records, 1u);
    EXPECT_EQ(next.data, data);
}

TEST_P(EchoNetTest, CloseHandleWakesAPendingSend)
{
    REQUIRE_TOPOLOGY();
    std::atomic<bool> closed{false};
    std::thread closer([this, &closed] {
        // Here the pause matters: if the handle were closed before the send began, the send would
        // be refused with EBADF, as at the end of this test, instead of being interrupted.
        std::this_thread::sleep_for(200ms);
        closed = m_service->closeHandle(m_handle);
    });
    const Echo echo = send(echobed::kSilent, pattern(32, 65), 64, 99000);
    closer.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(echo.records, 0u);
    EXPECT_EQ(echo.record.status, IpStatus::Interrupted);

    // Closing is final: a second close reports false, and a send on the old number is refused
    // without anything being sent.
    EXPECT_FALSE(m_service->closeHandle(m_handle));
    const Echo after = send("127.0.0.1", pattern(32, 66));
    EXPECT_EQ(after.records, 0u);
    EXPECT_EQ(after.lastError, EBADF);
    EXPECT_TRUE(after.untouched);
}

// Both threads send on the same handle at once, so the service has to sort the replies by request.
// This thread uses salts 0 to 99 and the other 100 to 199; they never overlap, so a swapped reply
// shows as wrong data.
TEST_P(EchoNetTest, ConcurrentSendsOnOneHandleEachGetTheirOwnReply)
{
    constexpr int Rounds = 100;
    // Failures are counted here from both threads and checked once, after the join.
    std::atomic<int> wrong{0};
    const auto sender = [this, &wrong](quint8 salt) {
        for (int i = 0; i < Rounds; ++i) {
            const Bytes data = pattern(48, quint8(salt + i));
            const Echo echo = send("127.0.0.1", data);
            if (echo.records != 1 || echo.record.status != IpStatus::Success || echo.data != data)
                ++wrong;
        }
    };
    std::thread other(sender, quint8(100));
    sender(0);
    other.join();
    EXPECT_EQ(wrong, 0);
}

// A second handle floods loopback while the first waits for an address
// that never answers: none of the second handle's replies may end the wait.
TEST_P(EchoNetTest, AnotherHandlesRepliesAreNeverCounted)
{
    REQUIRE_TOPOLOGY();
    // Opened before the flooding thread starts, so that the assertion below can still leave the
    // test. It is not closed here; the service releases it when it is destroyed.
    const int flooder = m_service->createHandle();
    ASSERT_NE(flooder, EchoService::InvalidHandle);

    std::atomic<bool> stop{false};
    std::atomic<int> flooded{0};
    std::thread flood([&] {
        const Bytes data = pattern(56, 200);
        const IpOptionInformation opts = options(64);
        // The limit ends the flood even if stop is never set. The lambda refers to locals of the
        // test, so the thread has to be joined before they go.
        for (int i = 0; i < 100000 && !stop; ++i) {
            if (send(flooder, "127.0.0.1", data, &opts, 1000).records == 1)
                ++flooded;
        }
    });
    // The silent address must time out although replies of the same size keep arriving for the
    // other handle; one taken by mistake would give a record.
    for (quint8 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Echo echo = send(echobed::kSilent, pattern(56, i), 64, 300);
        EXPECT_EQ(echo.records, 0u);
        EXPECT_EQ(echo.record.status, IpStatus::TimedOut);
    }
    // Salts 10 to 59 stay clear of the flood's 200, so these echoes would notice a reply meant for
    // the flooder.
    for (quint8 i = 0; i < 50; ++i) {
        const Bytes data = pattern(56, quint8(i + 10));
        const Echo echo = send("127.0.0.1", data);
        EXPECT_EQ(echo.records, 1u);
        EXPECT_EQ(echo.data, data);
    }
    stop = true;
    flood.join();
    // Without this check the test would also pass when the two handles never competed.
    EXPECT_GT(flooded, 0) << "the flood never ran alongside";
}

// The same against another program: iputils `ping -f` on loopback.
TEST_P(EchoNetTest, AnotherProgramsPingIsNeverCounted)
{
    REQUIRE_TOPOLOGY();
    if (std::system("command -v ping >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs iputils ping";

    // Started from this thread, so it runs in the test namespace; -w bounds it.
    FILE *ping = ::popen("ping -q -f -w 2 -c 200000 127.0.0.1 2>&1", "r");
    ASSERT_NE(ping, nullptr);
    // The first read blocks until ping prints its opening line, so the echoes below don't run
    // before it has started. The three waits take about 900 ms, less than the 2 s that -w allows
    // ping.
    char line[256] = {};
    std::string output;
    if (std::fgets(line, sizeof line, ping)) // "PING 127.0.0.1 ...": it has started
        output += line;

    for (quint8 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Echo echo = send(echobed::kSilent, pattern(56, i), 64, 300);
        EXPECT_EQ(echo.records, 0u);
        EXPECT_EQ(echo.record.status, IpStatus::TimedOut);
    }
    for (quint8 i = 0; i < 20; ++i) {
        const Bytes data = pattern(56, quint8(i + 10));
        const Echo echo = send("127.0.0.1", data);
        EXPECT_EQ(echo.records, 1u);
        EXPECT_EQ(echo.data, data);
    }
    // Reads to the end of the output, which comes when ping exits; its closing summary is needed
    // for the check below.
    while (std::fgets(line, sizeof line, ping))
        output += line;
    ::pclose(ping);

    // Takes the number in front of "received" from the summary: "500 received" gives 500. It must
    // be above 0, or there was no foreign traffic to be confused by.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, std::regex(R"((\d+) received)"))) << output;
    EXPECT_GT(std::stol(match[1]), 0) << "ping never flooded alongside: " << output;
}

// Several probes in flight on one handle, each with its own TTL and
// destination: every answer (echo reply, or an error quoting the request)
// goes to its own probe, the silent one times out, and the handle still
// serves one-at-a-time echoes afterwards.
TEST_P(EchoNetTest, ProbesInFlightEachGetTheirOwnAnswer)
{
    REQUIRE_TOPOLOGY();
    struct Probe {
        const char *destination;
        int ttl;
        quint32 status; // IpStatus::TimedOut: no answer expected
        const char *from;
    };
    // The first and fourth probes are identical, and all five carry the same data, so their
    // answers can be told apart by sequence number alone.
    const Probe probes[] = {
        {echobed::kBehindSmallMtu, 1, IpStatus::TtlExpiredTransit, echobed::kRouter},
        {echobed::kSilent, 64, IpStatus::TimedOut, nullptr},
        {echobed::kRouter, 64, IpStatus::Success, echobed::kRouter},
        {echobed::kBehindSmallMtu, 1, IpStatus::TtlExpiredTransit, echobed::kRouter},
        {"127.0.0.1", 64, IpStatus::Success, "127.0.0.1"},
    };
    std::vector<ProbeTicket> waiting;
    std::vector<quint16> sequences;
    for (const Probe &probe : probes) {
        EchoRequest request;
        request.destination = address(probe.destination);
        // The explicit length keeps the two zero bytes; as a C string the data would end after
        // three.
        request.data = QByteArray("Vel\0\0", 5);
        request.ttl = probe.ttl;
        const ProbeSent sent = m_service->sendProbe(m_handle, request);
        ASSERT_TRUE(sent.ticket) << probe.destination;
        waiting.push_back(*sent.ticket);
        // Keeps the order of the probes, so that a position here is also an index into probes and
        // answers; waiting shrinks as answers come in and can't serve for that.
        sequences.push_back(sent.ticket->sequence);
    }
    std::vector<std::optional<EchoResult>> answers(std::size(probes));
    // One deadline shared by all the rounds, so an answer does not extend the wait for the others.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    // Each round yields one answer. Four answers and then the time-out of the silent probe make
    // five rounds; the limit of ten stops the loop if answers keep coming.
    for (std::size_t round = 0; round < 2 * std::size(probes); ++round) {
        const ProbeAnswer answer = m_service->waitProbes(m_handle, waiting, until);
        if (answer.result.outcome == EchoOutcome::TimedOut)
            break;
        ASSERT_EQ(answer.result.outcome, EchoOutcome::Answered);
        const auto index = std::size_t(std::find(sequences.begin(), sequences.end(), answer.sequence)
                                       - sequences.begin());
        // A sequence number that was never sent is not found, which gives index 5 and fails here
        // before answers is accessed.
        ASSERT_LT(index, std::size(probes));
        EXPECT_FALSE(answers[index]) << "answered twice: " << index;
        answers[index] = answer.result;
        // An answered ticket is dropped, so the next wait covers just the probes still open.
        std::erase_if(waiting, [&](const ProbeTicket &t) { return t.sequence == answer.sequence; });
    }
    for (std::size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(i);
        if (probes[i].status == IpStatus::TimedOut) {
            EXPECT_FALSE(answers[i]);
            continue;
        }
        ASSERT_TRUE(answers[i]);
        EXPECT_EQ(answers[i]->status, probes[i].status);
        EXPECT_EQ(answers[i]->address, address(probes[i].from));
    }

    const Bytes data = pattern(32, 70);
    const Echo next = send("127.0.0.1", data);
    ASSERT_EQ(next.records, 1u);
    EXPECT_EQ(next.data, data);
}

TEST_P(EchoNetTest, InterruptWakesAWaitForProbes)
{
    REQUIRE_TOPOLOGY();
    EchoRequest request;
    request.destination = address(echobed::kSilent);
    const ProbeSent sent = m_service->sendProbe(m_handle, request);
    ASSERT_TRUE(sent.ticket);
    std::thread waker([this] {
        std::this_thread::sleep_for(200ms);
        m_service->interrupt(m_handle);
    });
    const auto start = std::chrono::steady_clock::now();
    // Pointer and count describe a range of one ticket. The ticket lives inside sent, which has to
    // outlast the call.
    const ProbeAnswer answer =
        m_service->waitProbes(m_handle, {&*sent.ticket, 1}, start + 99s);
    waker.join();
    EXPECT_EQ(answer.result.outcome, EchoOutcome::Interrupted);
    // The wake-up comes after about 200 ms; 5 s leaves room for a slow machine while staying far
    // below the 99 s deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The tests above run once for each of the three concrete kinds. Automatic, which settles on one
// of them, is covered by EchoKindTest.
INSTANTIATE_TEST_SUITE_P(Kinds, EchoNetTest,
                         testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const testing::TestParamInfo<EchoSocketKind> &testInfo) {
                             // GoogleTest builds the test name from this string, so it must be
                             // unique among the kinds and free of spaces and punctuation.
                             return socketKindName(testInfo.param);
                         });

// --- Choosing the socket kind ---

class EchoKindTest : public testing::Test {
protected:
    // These tests close the ping group range, a setting of the network namespace, so they need a
    // namespace of their own and are skipped without one.
    void SetUp() override
    {
        if (!m_topology)
            GTEST_SKIP() << m_topology.whyNot();
    }

    EnteredEchoTopology m_topology;
};

// Where datagram sockets are closed the raw sockets are the probe helper's,
// never this process's (not even as root).
TEST_F(EchoKindTest, AutomaticPrefersDatagramThenTheProbeHelper)
{
    EchoService service(EchoSocketKind::Automatic, testProbeHelperPath());
    const int datagram = service.createHandle();
    ASSERT_NE(datagram, EchoService::InvalidHandle);
    EXPECT_EQ(service.handleSocketKind(datagram), EchoSocketKind::Datagram);

    // "1 0", the kernel's default, admits no group to ICMP datagram sockets.
    ASSERT_TRUE(m_topology->host().run("echo '1 0' > /proc/sys/net/ipv4/ping_group_range"));
    // The same service now picks another kind, so the choice is made for each handle and not once
    // per service. The group range is checked when a socket is created, which is why the datagram
    // handle opened earlier goes on working.
    const int raw = service.createHandle();
    ASSERT_NE(raw, EchoService::InvalidHandle);
    EXPECT_EQ(service.handleSocketKind(raw), EchoSocketKind::Helper);
    EXPECT_NE(raw, datagram);

    // Both handles keep working.
    const Bytes data = pattern(16, 70);
    EchoRequest request;
    request.destination = address("127.0.0.1");
    request.data = QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    request.timeout = std::chrono::milliseconds(Timeout);
    for (int handle : {datagram, raw})
        EXPECT_TRUE(service.echo(handle, request).isReplyFrom(address("127.0.0.1")));
}

// A kind that was asked for by name has no fallback: the kernel's refusal comes out as an invalid
// handle and EACCES.
TEST_F(EchoKindTest, ForcedDatagramFailsWhereNotAllowed)
{
    ASSERT_TRUE(m_topology->host().run("echo '1 0' > /proc/sys/net/ipv4/ping_group_range"));
    EchoService service(EchoSocketKind::Datagram);
    EXPECT_EQ(service.createHandle(), EchoService::InvalidHandle);
    EXPECT_EQ(service.lastError(), EACCES);
}

namespace {

// Walking the directory opens a descriptor that is listed too, so the count is one too high each
// time; the tests compare two counts, where this cancels out.
std::size_t openDescriptors()
{
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                     std::filesystem::directory_iterator()));
}

} // namespace

TEST(EchoServiceLifetime, DestroyingTheServiceClosesEveryDescriptor)
{
    const std::size_t before = openDescriptors();
    {
        EchoService service(EchoSocketKind::Automatic, testProbeHelperPath());
        int opened = 0;
        // Adds 1 for each handle that opened. None of them is closed, so releasing them is left to
        // the destructor at the end of this block.
        for (int i = 0; i < 3; ++i)
            opened += service.createHandle() != EchoService::InvalidHandle;
        if (opened == 0)
            GTEST_SKIP() << "no ICMP socket may be opened here: " << std::strerror(service.lastError());
        // Shows that the handles really held descriptors; otherwise the final comparison would
        // prove nothing.
        EXPECT_GT(openDescriptors(), before);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(EchoServiceLifetime, ClosedHandleReleasesItsDescriptors)
{
    EchoService service(EchoSocketKind::Automatic, testProbeHelperPath());
    // Counted after the service is constructed, so the differences below belong to the handle
    // alone.
    const std::size_t before = openDescriptors();
    const int handle = service.createHandle();
    if (handle == EchoService::InvalidHandle)
        GTEST_SKIP() << "no ICMP socket may be opened here: " << std::strerror(service.lastError());
    // The socket and its eventfd; through the helper its pair, its pidfd and
    // the eventfd.
    EXPECT_EQ(openDescriptors(), before + (service.handleSocketKind(handle) == EchoSocketKind::Helper ? 3 : 2));
    EXPECT_TRUE(service.closeHandle(handle));
    EXPECT_EQ(openDescriptors(), before);
}
