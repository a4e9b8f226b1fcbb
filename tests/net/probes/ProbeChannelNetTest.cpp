/*
 * Sends UDP, TCP and ICMP probes through an EchoService and checks who answers, with which status,
 * and whether a stable flow really stays one flow. Prober owns a service and one handle on it, and
 * the tests go through it either with single probes or with a run of TTLs. The loopback tests make
 * their own sinks and listeners, so they need no set-up beyond a working loopback address. The
 * testbed tests skip themselves unless the namespace testbed is active, and take the expected
 * routers, hosts and ports from its constants. Both groups run once for IPv4 and once for IPv6.
 */
#include "PacketCapture.h"

#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "platform/ProbeFlow.h"
#include "platform/UniqueFd.h"
#include "tests/net/testbed/Topology.h"
#include "tests/support/ProbeHelperPath.h"

#include <QString>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;
using Family = IpAddress::Family;

namespace {

// The text must be a valid address literal, since the parse result is dereferenced without a
// check. The callers pass literals and testbed constants.
IpAddress address(const char *text)
{
    return *IpAddress::parse(QString::fromLatin1(text));
}

const char *familyName(Family family)
{
    return family == Family::V4 ? "IPv4" : "IPv6";
}

const char *protocolName(ProbeProtocol protocol)
{
    switch (protocol) {
    case ProbeProtocol::Icmp: return "ICMP";
    case ProbeProtocol::Udp: return "UDP";
    case ProbeProtocol::Tcp: return "TCP";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new protocol is not handled.
    return "?";
}

// Streamed into the assertions, so a failed one shows the whole result and not just the field
// compared. The outcome appears as the number of its enumerator.
std::string describe(const EchoResult &result)
{
    return "outcome " + std::to_string(int(result.outcome)) + ", status " + std::to_string(result.status)
        + ", from " + result.address.toString().toStdString() + ", errno " + std::to_string(result.error);
}

// One handle, closed at the end, of a service of unprivileged sockets (or,
// for ICMP, of the probe helper's raw sockets).
class Prober {
public:
    // A handle that could not be created does not throw: the caller must check isOpen() before
    // probing, and finds the reason in lastError().
    Prober(Family family, ProbeFlow flow, EchoSocketKind kind = EchoSocketKind::Datagram)
        : m_service(kind, testProbeHelperPath()), m_handle(m_service.createHandle(family, flow))
    {
    }
    ~Prober() { m_service.closeHandle(m_handle); }

    bool isOpen() const { return m_handle != EchoService::InvalidHandle; }
    int lastError() const { return m_service.lastError(); }
    EchoService &service() { return m_service; }
    int handle() const { return m_handle; }

    // The stableFlow argument belongs to the single request and is separate from the stable
    // setting in the ProbeFlow given to the constructor. The testbed tests that need both pass the
    // same value twice.
    EchoResult probe(const IpAddress &destination, int ttl = -1, std::chrono::milliseconds timeout = 2s,
                     bool stableFlow = false)
    {
        EchoRequest request;
        request.destination = destination;
        // The length is given because the payload contains NUL bytes: without it QByteArray would
        // stop at the first one and hold 3 bytes instead of 5.
        request.data = QByteArray("Vel\0\0", 5);
        request.ttl = ttl;
        request.timeout = timeout;
        request.stableFlow = stableFlow;
        return m_service.echo(m_handle, request);
    }

    // The answers to probes with TTL 1..hops, all in flight at once where
    // the handle allows it, else one after the other.
    std::vector<EchoResult> probeHops(const IpAddress &destination, int hops, std::chrono::milliseconds timeout = 2s)
    {
        // One slot more than there are hops, so that the TTL itself is the index: for 4 hops the
        // slots are 0 to 4, and slot 0 stays a default result.
        std::vector<EchoResult> results(std::size_t(hops) + 1);
        // Here each probe waits for its own answer with the full timeout, so 4 silent hops at 2 s
        // take about 8 s, against about 2 s for the path below.
        if (m_service.oneProbeAtATime(m_handle)) {
            for (int ttl = 1; ttl <= hops; ++ttl)
                results[std::size_t(ttl)] = probe(destination, ttl, timeout);
            return results;
        }
        std::vector<ProbeTicket> waiting;
        // Answers may come in another order than the probes went out, so the sequence number of
        // the ticket is what leads back to the TTL. It must differ among the probes in flight.
        std::map<quint16, int> ttlOf;
        for (int ttl = 1; ttl <= hops; ++ttl) {
            EchoRequest request;
            request.destination = destination;
            request.ttl = ttl;
            const ProbeSent sent = m_service.sendProbe(m_handle, request);
            // A probe that could not be sent has no ticket to wait for; its failure becomes the
            // result of that TTL and the other hops go on.
            if (!sent.ticket) {
                results[std::size_t(ttl)] = sent.failure;
                continue;
            }
            waiting.push_back(*sent.ticket);
            ttlOf[sent.ticket->sequence] = ttl;
        }
        // One deadline for the whole batch, fixed after the last send. Each wait gets the same
        // point in time, so an answer does not prolong the waiting for the rest.
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!waiting.empty()) {
            const ProbeAnswer answer = m_service.waitProbes(m_handle, waiting, until);
            // A time-out here means that the common deadline has passed, not that one particular
            // probe failed, so its sequence is not looked up.
            if (answer.result.outcome == EchoOutcome::TimedOut)
                break;
            results[std::size_t(ttlOf.at(answer.sequence))] = answer.result;
            // An answered ticket must leave the list: the loop ends when the list is empty, and
            // otherwise would run on to the deadline even with every hop answered.
            std::erase_if(waiting, [&](const ProbeTicket &t) { return t.sequence == answer.sequence; });
        }
        // What is still in the list got no answer in time. Without this step those slots would
        // keep a default result instead of a time-out.
        for (const ProbeTicket &ticket : waiting)
            results[std::size_t(ttlOf.at(ticket.sequence))] = EchoResult::withOutcome(EchoOutcome::TimedOut);
        return results;
    }

private:
    // Must stay declared before m_handle: members are initialised in the order of declaration, and
    // the handle is created by this service.
    EchoService m_service;
    const int m_handle;
};

IpAddress loopback(Family family)
{
    return address(family == Family::V4 ? "127.0.0.1" : "::1");
}

// A socket of the type bound to a free port of the loopback address, and
// that port (0 when the bind failed).
struct LoopbackSocket {
    UniqueFd fd;
    quint16 port = 0;

    // Leaves port at 0 when any of the calls fails, so callers test the port alone. The socket
    // stays bound for as long as the object lives, which keeps the port taken.
    LoopbackSocket(Family family, int type)
    {
        const bool v6 = family == Family::V6;
        fd = UniqueFd(::socket(v6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, 0));
        sockaddr_storage local{};
        socklen_t size = socklen_t(loopback(family).toSockaddr(local));
        // The order matters: bind needs a valid descriptor, and only after bind can getsockname
        // read back the port the kernel chose.
        if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr *>(&local), size) < 0
            || ::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&local), &size) < 0)
            return;
        port = ntohs(v6 ? reinterpret_cast<sockaddr_in6 &>(local).sin6_port
                        : reinterpret_cast<sockaddr_in &>(local).sin_port);
    }
};

// A port of the loopback address that nothing listens on, for now.
quint16 unusedPort(Family family, int type)
{
    // The temporary closes its socket at the end of this statement, which frees the port. Another
    // process may take it afterwards, so the number is not reserved.
    return LoopbackSocket(family, type).port;
}

// A TCP listener on loopback; accept() tells the source port of each probe.
class LoopbackListener {
public:
    explicit LoopbackListener(Family family) : m_socket(family, SOCK_STREAM)
    {
        // A failed listen is reported as port 0 too, so one check of port() covers socket, bind
        // and listen. The backlog of 64 is well above the five connections a test makes before it
        // is done.
        if (m_socket.port != 0 && ::listen(m_socket.fd.get(), 64) < 0)
            m_socket.port = 0;
    }
    quint16 port() const { return m_socket.port; }

    // The source port of the next connection in the accept queue.
    quint16 acceptedFrom()
    {
        // accept blocks while the queue is empty, as the socket was not made non-blocking. Call
        // this only after a probe was answered with success, once for each such probe. The
        // accepted connection closes on return.
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        UniqueFd connection(::accept(m_socket.fd.get(), reinterpret_cast<sockaddr *>(&peer), &size));
        if (!connection)
            return 0;
        return ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(peer).sin6_port
                                                : reinterpret_cast<sockaddr_in &>(peer).sin_port);
    }

private:
    LoopbackSocket m_socket;
};

// Binding a socket to ::1 is the test: it fails both where IPv6 is missing and where the loopback
// interface has no such address.
bool hasIpv6Loopback()
{
    return LoopbackSocket(Family::V6, SOCK_DGRAM).port != 0;
}

// The parameter is the address family. A skip in SetUp keeps the test body from running, so the
// bodies may take a usable loopback address for granted.
class LoopbackProbes : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override
    {
        if (GetParam() == Family::V6 && !hasIpv6Loopback())
            GTEST_SKIP() << "no ::1 here";
    }
};

TEST_P(LoopbackProbes, theDestinationAnswersUdpAndTcpProbesItself)
{
    const Family family = GetParam();
    LoopbackListener listener(family);
    ASSERT_NE(listener.port(), 0);
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        quint16 port;
        quint32 status;
    };
    // The two unused ports are picked once and serve both the stable and the varying round. A
    // closed UDP port and a TCP reset are expected to give the same status, though the kernel
    // reports them in different ways.
    const Case cases[] = {
        {"UDP to a closed port: port unreachable", ProbeProtocol::Udp, unusedPort(family, SOCK_DGRAM),
         IpStatus::DestPortUnreachable},
        {"TCP to a listener: SYN-ACK", ProbeProtocol::Tcp, listener.port(), IpStatus::Success},
        {"TCP to a closed port: RST", ProbeProtocol::Tcp, unusedPort(family, SOCK_STREAM),
         IpStatus::DestPortUnreachable},
    };
    for (const Case &c : cases) {
        for (const bool stable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stable ? ", stable flow" : ", varying flows"));
            Prober prober(family, {c.protocol, c.port, stable});
            ASSERT_TRUE(prober.isOpen()) << prober.lastError();
            const EchoResult result = prober.probe(loopback(family));
            // A closed port counts as answered, because the destination itself responded; only the
            // status tells refusal from success.
            EXPECT_EQ(result.outcome, EchoOutcome::Answered) << describe(result);
            EXPECT_EQ(result.status, c.status) << describe(result);
            EXPECT_EQ(result.address, loopback(family));
            EXPECT_GT(result.roundTrip.count(), 0);
            EXPECT_LT(result.roundTrip, 1s);
        }
    }
}

TEST_P(LoopbackProbes, aStableTcpFlowKeepsItsSourcePortAndVaryingFlowsChangeIt)
{
    const Family family = GetParam();
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(stable ? "stable flow" : "varying flows");
        LoopbackListener listener(family);
        Prober prober(family, {ProbeProtocol::Tcp, listener.port(), stable});
        ASSERT_TRUE(prober.isOpen()) << prober.lastError();
        // With a stable TCP flow the probes share their source port, so the service is expected to
        // allow one at a time; varying flows may overlap. Prober::probeHops chooses its path by
        // this same answer.
        EXPECT_EQ(prober.service().oneProbeAtATime(prober.handle()), stable);
        std::set<quint16> sourcePorts;
        for (int i = 0; i < 5; ++i) {
            const EchoResult result = prober.probe(loopback(family));
            ASSERT_EQ(result.status, IpStatus::Success) << describe(result);
            // Taking one connection after each probe keeps the queue in step with the loop, so the
            // set gets the source port of exactly these five probes.
            sourcePorts.insert(listener.acceptedFrom());
        }
        // acceptedFrom() returns 0 when accept fails; in the set it would pass for a source port
        // and could make a stable flow look like a varying one.
        EXPECT_FALSE(sourcePorts.contains(0));
        if (stable)
            EXPECT_EQ(sourcePorts.size(), 1u);
        else
            EXPECT_GT(sourcePorts.size(), 1u);
    }
}

TEST_P(LoopbackProbes, aWakeEndsTheWaitAtOnce)
{
    const Family family = GetParam();
    // A bound UDP socket takes the probes and answers nothing.
    const LoopbackSocket sink(family, SOCK_DGRAM);
    // The sink has to be bound for the whole wait: on a closed port the kernel would answer with
    // port unreachable at once, and there would be no wait to interrupt.
    ASSERT_NE(sink.port, 0);
    Prober prober(family, {ProbeProtocol::Udp, sink.port, true});
    ASSERT_TRUE(prober.isOpen());
    // The delay lets the main thread get into its wait first. The thread uses prober by reference,
    // so it must be joined before prober goes; nothing between here and the join may return early,
    // since destroying a joinable thread terminates the program.
    std::thread waker([&] {
        std::this_thread::sleep_for(100ms);
        prober.service().interrupt(prober.handle());
    });
    const auto start = std::chrono::steady_clock::now();
    const EchoResult result = prober.probe(loopback(family), -1, 10s);
    waker.join();
    EXPECT_EQ(result.outcome, EchoOutcome::Interrupted) << describe(result);
    // The bound lies far above the 100 ms of the waker and far below the 10 s timeout, so a slow
    // machine passes but a wait that ran its full time does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

INSTANTIATE_TEST_SUITE_P(Families, LoopbackProbes, ::testing::Values(Family::V4, Family::V6),
                         [](const auto &param) { return std::string(familyName(param.param)); });

// --- Inside the namespace testbed -------------------------------------------

struct Path {
    const char *destination;
    // The position gives the TTL, less one: hops[0] answers TTL 1.
    std::vector<const char *> hops; // who answers TTL 1, 2, ...; the last is the destination
};

Path firewalled(Family family)
{
    if (family == Family::V4)
        return {testbed::kFirewalledHost, {testbed::kRouter1, testbed::kRouter2, testbed::kRouter3, testbed::kFirewalledHost}};
    return {testbed::kFirewalledHost6,
            {testbed::kRouter1_6, testbed::kRouter2_6, testbed::kRouter3_6, testbed::kFirewalledHost6}};
}

Path farHost(Family family)
{
    if (family == Family::V4)
        return {testbed::kFarHost, {testbed::kRouter1, testbed::kRouter2, testbed::kRouter3, testbed::kFarHost}};
    return {testbed::kFarHost6, {testbed::kRouter1_6, testbed::kRouter2_6, testbed::kRouter3_6, testbed::kFarHost6}};
}

// Tests of this fixture use addresses that exist only inside the testbed, hence the skip
// elsewhere.
class TestbedProbes : public ::testing::TestWithParam<Family> {
protected:
    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed (run_in_testbed.sh)";
    }
};

TEST_P(TestbedProbes, throughTheFirewallOnlyTcpIsAnsweredByTheDestination)
{
    const Family family = GetParam();
    const IpAddress destination = address(firewalled(family).destination);
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        int port;
        EchoOutcome outcome;
        quint32 status;
    };
    const Case cases[] = {
        {"TCP to the listener: SYN-ACK", ProbeProtocol::Tcp, testbed::kOpenPort, EchoOutcome::Answered, IpStatus::Success},
        {"TCP to the closed port: RST", ProbeProtocol::Tcp, testbed::kClosedPort, EchoOutcome::Answered,
         IpStatus::DestPortUnreachable},
        {"TCP to the dropped port: nothing", ProbeProtocol::Tcp, testbed::kDroppedPort, EchoOutcome::TimedOut,
         IpStatus::TimedOut},
        {"UDP: dropped", ProbeProtocol::Udp, 0, EchoOutcome::TimedOut, IpStatus::TimedOut},
        {"ICMP echo: dropped", ProbeProtocol::Icmp, 0, EchoOutcome::TimedOut, IpStatus::TimedOut},
    };
    for (const Case &c : cases) {
        for (const bool stable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stable ? ", stable flow" : ", varying flows"));
            Prober prober(family, {c.protocol, quint16(c.port), stable});
            ASSERT_TRUE(prober.isOpen()) << prober.lastError();
            // The short timeout limits the cost of the silent cases: three of them in two rounds
            // each wait about 6 s in total.
            const EchoResult result = prober.probe(destination, -1, 1s, stable);
            EXPECT_EQ(result.outcome, c.outcome) << describe(result);
            EXPECT_EQ(result.status, c.status) << describe(result);
            // Without an answer there is no sender and no round trip to compare.
            if (c.outcome == EchoOutcome::Answered) {
                EXPECT_EQ(result.address, destination);
                EXPECT_GT(result.roundTrip.count(), 0);
            }
        }
    }
}

TEST_P(TestbedProbes, eachRouterInTurnAnswersTimeExceeded)
{
    const Family family = GetParam();
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        int port;
        Path path;
        quint32 destinationStatus;
    };
    const Case cases[] = {
        {"UDP to the far host: port unreachable at the end", ProbeProtocol::Udp, 0, farHost(family),
         IpStatus::DestPortUnreachable},
        {"TCP through the firewall: SYN-ACK at the end", ProbeProtocol::Tcp, testbed::kOpenPort, firewalled(family),
         IpStatus::Success},
    };
    for (const Case &c : cases) {
        for (const bool stable : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stable ? ", stable flow" : ", varying flows"));
            Prober prober(family, {c.protocol, quint16(c.port), stable});
            ASSERT_TRUE(prober.isOpen()) << prober.lastError();
            const int hops = int(c.path.hops.size());
            const std::vector<EchoResult> results = prober.probeHops(address(c.path.destination), hops);
            for (int ttl = 1; ttl <= hops; ++ttl) {
                const EchoResult &result = results[std::size_t(ttl)];
                SCOPED_TRACE("TTL " + std::to_string(ttl));
                EXPECT_EQ(result.outcome, EchoOutcome::Answered) << describe(result);
                // The TTL counts from 1 and the list from 0: with four hops, TTL 4 reads hops[3],
                // the destination.
                EXPECT_EQ(result.address, address(c.path.hops[std::size_t(ttl - 1)])) << describe(result);
                // The routers before the last hop report an expired TTL; at the last hop the
                // status depends on the protocol, port unreachable for UDP and success for a
                // SYN-ACK.
                EXPECT_EQ(result.status, ttl < hops ? IpStatus::TtlExpiredTransit : c.destinationStatus);
                EXPECT_GT(result.roundTrip.count(), 0);
            }
        }
    }
}

TEST_P(TestbedProbes, varyingFlowsFindBothEqualCostPathsAndAStableFlowKeepsToOne)
{
    const Family family = GetParam();
    const bool v4 = family == Family::V4;
    const IpAddress destination = address(v4 ? testbed::kEcmpHost : testbed::kEcmpHost6);
    const std::set<IpAddress> middle = {address(v4 ? testbed::kEcmpMiddleA : testbed::kEcmpMiddleA6),
                                        address(v4 ? testbed::kEcmpMiddleB : testbed::kEcmpMiddleB6)};
    // Enough that chance hardly matters: if varying flows spread evenly and independently over two
    // paths, all 20 take the same one with probability 2 × (1/2)^20, about 1 in 524,000.
    constexpr int Probes = 20;
    for (const ProbeProtocol protocol : {ProbeProtocol::Udp, ProbeProtocol::Tcp}) {
        for (const bool stable : {true, false}) {
            SCOPED_TRACE(std::string(protocolName(protocol)) + (stable ? ", stable flow" : ", varying flows"));
            Prober prober(family, {protocol, 0, stable});
            ASSERT_TRUE(prober.isOpen()) << prober.lastError();
            std::set<IpAddress> answering;
            for (int i = 0; i < Probes; ++i) {
                // The TTL runs out at the hop where the paths differ, so the address that answers
                // tells which path the probe took.
                const EchoResult result = prober.probe(destination, testbed::kEcmpMiddleHop, 1s);
                ASSERT_EQ(result.status, IpStatus::TtlExpiredTransit) << describe(result);
                ASSERT_TRUE(middle.contains(result.address)) << describe(result);
                answering.insert(result.address);
            }
            // Which of the two routers a stable flow meets is left open; it only has to be the
            // same one for all probes.
            if (stable)
                EXPECT_EQ(answering.size(), 1u);
            else
                EXPECT_EQ(answering, middle);
        }
    }
}

TEST_P(TestbedProbes, aStableEchoFlowKeepsItsIdentifierAndChecksumOnTheWire)
{
    const Family family = GetParam();
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << "a packet socket in the destination's namespace needs root";
    const IpAddress destination = address(farHost(family).destination);
    const char *prefix = std::getenv("RERUZA_TESTBED_PREFIX");
    // Has to be checked before use: building a std::string from a null pointer is undefined.
    ASSERT_NE(prefix, nullptr);
    constexpr int Echoes = 10;
    for (const auto kind : {EchoSocketKind::Datagram, EchoSocketKind::Helper})
    for (const bool stable : {true, false}) {
        SCOPED_TRACE(std::string(kind == EchoSocketKind::Helper ? "probe helper, " : "datagram socket, ")
                     + (stable ? "stable flow" : "varying flow"));
        std::string why;
        // Opened before the first probe is sent, so that no echo can arrive ahead of the capture.
        // It is new in each round, which keeps the rounds from counting each other's packets.
        PacketCapture capture(std::string(prefix) + "h2", destination, &why);
        ASSERT_TRUE(capture.isOpen()) << why;
        Prober prober(family, {ProbeProtocol::Icmp, 0, stable}, kind);
        ASSERT_TRUE(prober.isOpen()) << prober.lastError();
        for (int i = 0; i < Echoes; ++i) {
            const EchoResult result = prober.probe(destination, -1, 1s, stable);
            ASSERT_TRUE(result.isReplyFrom(destination)) << describe(result);
        }
        const std::vector<PacketCapture::Echo> seen = capture.take(Echoes, 2s);
        // The checks below compare numbers of distinct values, which mean something only when
        // every echo was seen.
        ASSERT_EQ(seen.size(), std::size_t(Echoes));
        std::set<quint16> identifiers, checksums, sequences;
        for (const PacketCapture::Echo &echo : seen) {
            identifiers.insert(echo.identifier);
            checksums.insert(echo.checksum);
            sequences.insert(echo.sequence);
        }
        // The identifier is expected to stay the same in both modes; the flows differ by the
        // checksum. As the sequence changes with each echo, a constant checksum requires other
        // bytes of the message to balance that change.
        EXPECT_EQ(identifiers.size(), 1u);
        EXPECT_EQ(sequences.size(), std::size_t(Echoes));
        if (stable)
            EXPECT_EQ(checksums.size(), 1u);
        else
            EXPECT_GT(checksums.size(), 1u);
    }
}

// The lambda makes the test names end in IPv4 or IPv6 instead of an index.
INSTANTIATE_TEST_SUITE_P(Families, TestbedProbes, ::testing::Values(Family::V4, Family::V6),
                         [](const auto &param) { return std::string(familyName(param.param)); });

} // namespace
