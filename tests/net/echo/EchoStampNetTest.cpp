#include "EchoTopology.h"
#include "NetNamespace.h"

#include "platform/EchoService.h"
#include "platform/IcmpPacket.h"
#include "platform/IpStatus.h"
#include "platform/ReceiveStamp.h"
#include "platform/UniqueFd.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/SocketKindName.h"

#include <QString>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

// Round trips come from the kernel's receive stamps of the answers, for
// every socket kind (the probe helper's raw sockets too) and both families, from the receive queue and from the
// error queue alike: an answer read late keeps the round trip it had, and
// a packet that was queued before its request left answers nothing.
namespace {

IpAddress address(const char *text)
{
    return *IpAddress::parse(QString::fromLatin1(text));
}

bool isV6(IpAddress::Family family)
{
    return family == IpAddress::Family::V6;
}

// The echo requests that reach the router, read there by a raw socket, and
// echo replies made up in the router's name: answers to requests of the
// host's handle that the router itself never gives (it ignores echo
// requests while this object lives).
class ReplyForger {
public:
    ReplyForger(const NetNamespace &router, IpAddress::Family family) : m_router(router), m_family(family)
    {
        m_silenced = m_router.run(isV6(family) ? "echo 1 > /proc/sys/net/ipv6/icmp/echo_ignore_all"
                                               : "echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all");
        NetNamespace::Scope inRouter(m_router);
        m_socket = UniqueFd(::socket(isV6(family) ? AF_INET6 : AF_INET, SOCK_RAW | SOCK_CLOEXEC,
                                     isV6(family) ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP)));
    }

    bool ok() const { return m_silenced && m_socket; }

    // The identifier and sequence of the next echo request to arrive
    // (bounded wait).
    std::optional<icmp::QuotedEcho> nextRequest()
    {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            pollfd ready{m_socket.get(), POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            quint8 packet[1500];
            const ssize_t size = ::recv(m_socket.get(), packet, sizeof packet, 0);
            // IPv4: the IP header first; IPv6: the ICMPv6 message alone.
            const std::size_t at = isV6(m_family) ? 0 : std::size_t(packet[0] & 0xf) * 4;
            if (size < ssize_t(at + icmp::HeaderSize))
                continue;
            const quint8 requestType = isV6(m_family) ? icmp::Type6EchoRequest : icmp::TypeEchoRequest;
            if (packet[at] != requestType)
                continue;
            return icmp::QuotedEcho{quint16(packet[at + 4] << 8 | packet[at + 5]),
                                    quint16(packet[at + 6] << 8 | packet[at + 7])};
        }
        return std::nullopt;
    }

    // An echo reply with this identifier and sequence, from the router to
    // the host.
    bool sendReply(quint16 identifier, quint16 sequence)
    {
        std::vector<quint8> reply = {isV6(m_family) ? icmp::Type6EchoReply : icmp::TypeEchoReply,
                                     0,    // code
                                     0, 0, // checksum (ICMPv6: the kernel's)
                                     quint8(identifier >> 8), quint8(identifier),
                                     quint8(sequence >> 8), quint8(sequence),
                                     'V', 'e', 'l', 0, 0};
        sockaddr_storage to{};
        socklen_t size = 0;
        if (isV6(m_family)) {
            address("2001:db8:ec::2").toSockaddr(reinterpret_cast<sockaddr_in6 &>(to));
            size = sizeof(sockaddr_in6);
        } else {
            const quint16 sum = icmp::checksum(reply);
            reply[2] = quint8(sum >> 8);
            reply[3] = quint8(sum);
            auto &to4 = reinterpret_cast<sockaddr_in &>(to);
            to4.sin_family = AF_INET;
            to4.sin_addr.s_addr = address("198.19.0.2").v4();
            size = sizeof(sockaddr_in);
        }
        return ::sendto(m_socket.get(), reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                        size) == ssize_t(reply.size());
    }

private:
    const NetNamespace &m_router;
    const IpAddress::Family m_family;
    UniqueFd m_socket;
    bool m_silenced = false;
};

using StampParam = std::tuple<EchoSocketKind, IpAddress::Family>;

std::string paramName(const testing::TestParamInfo<StampParam> &info)
{
    return socketKindName(std::get<0>(info.param)) + (isV6(std::get<1>(info.param)) ? "V6" : "V4");
}

} // namespace

class EchoStampNetTest : public testing::TestWithParam<StampParam> {
protected:
    void SetUp() override
    {
        if (!m_topology)
            GTEST_SKIP() << m_topology.whyNot();
        m_service = std::make_unique<EchoService>(std::get<0>(GetParam()), testProbeHelperPath());
        m_handle = m_service->createHandle(family());
        if (m_handle == EchoService::InvalidHandle)
            GTEST_SKIP() << "no ICMP socket of this kind here: " << std::strerror(m_service->lastError());
    }

    IpAddress::Family family() const { return std::get<1>(GetParam()); }
    const char *pick(const char *v4, const char *v6) const { return isV6(family()) ? v6 : v4; }

    EchoRequest request(const char *destination, int ttl, std::chrono::milliseconds timeout = 0ms) const
    {
        EchoRequest request;
        request.destination = address(destination);
        request.data = QByteArray("Vel\0\0", 5);
        request.ttl = ttl;
        request.timeout = timeout;
        return request;
    }

    EnteredEchoTopology m_topology; // before the service: its sockets close first
    std::unique_ptr<EchoService> m_service;
    int m_handle = EchoService::InvalidHandle;
};

// Probes whose answers wait on the socket, unread, for far longer than the
// path takes (as they did while a trace waited for a hop's name): each one
// still has the round trip of the path, from its receive stamp.
TEST_P(EchoStampNetTest, AnswersReadLateKeepTheirRoundTrip)
{
    struct Probe {
        const char *name;
        const char *destination;
        int ttl;
        quint32 status;
    };
    const Probe probes[] = {
        // Datagram sockets take it from the error queue, raw ones as a packet.
        {"time exceeded", pick(echobed::kBehindSmallMtu, echobed::kBehindSmallMtu6), 1,
         IpStatus::TtlExpiredTransit},
        {"router's echo reply", pick(echobed::kRouter, echobed::kRouter6), 64, IpStatus::Success},
        {"loopback echo reply", pick("127.0.0.1", "::1"), 64, IpStatus::Success},
    };
    std::vector<ProbeTicket> waiting;
    for (const Probe &probe : probes) {
        const ProbeSent sent = m_service->sendProbe(m_handle, request(probe.destination, probe.ttl));
        ASSERT_TRUE(sent.ticket) << probe.name;
        waiting.push_back(*sent.ticket);
    }
    const std::vector<ProbeTicket> tickets = waiting;
    // Nobody reads the socket meanwhile.
    constexpr auto Unread = 500ms;
    std::this_thread::sleep_for(Unread);

    for (std::size_t i = 0; i < std::size(probes); ++i) {
        const ProbeAnswer answer = m_service->waitProbes(m_handle, waiting, std::chrono::steady_clock::now() + 2s);
        ASSERT_EQ(answer.result.outcome, EchoOutcome::Answered);
        const auto index = std::size_t(std::find_if(tickets.begin(), tickets.end(),
                                                    [&](const ProbeTicket &t) { return t.sequence == answer.sequence; })
                                       - tickets.begin());
        ASSERT_LT(index, std::size(probes));
        SCOPED_TRACE(probes[index].name);
        EXPECT_EQ(answer.result.status, probes[index].status);
        EXPECT_LT(answer.result.roundTrip, Unread / 5) << "the round trip ran to the read";
        std::erase_if(waiting, [&](const ProbeTicket &t) { return t.sequence == answer.sequence; });
    }
}

// A reply for the next sequence, queued before that request left: it is
// not that request's answer, whether the request waits alone (echo(), as a
// ping does) or among probes in flight (sendProbe(), as a fast trace does).
// The same reply sent after the request is its answer: the forgery itself
// passes everything else.
TEST_P(EchoStampNetTest, PacketQueuedBeforeItsRequestAnswersNothing)
{
    ReplyForger forger(m_topology->router(), family());
    ASSERT_TRUE(forger.ok());
    const char *router = pick(echobed::kRouter, echobed::kRouter6);

    const ProbeSent first = m_service->sendProbe(m_handle, request(router, 64));
    ASSERT_TRUE(first.ticket);
    const auto seen = forger.nextRequest();
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->sequence, first.ticket->sequence);
    const quint16 id = seen->identifier;

    // Each reply gets time to arrive and wait on the socket before its
    // request is sent.
    constexpr auto Arrival = 200ms;
    ASSERT_TRUE(forger.sendReply(id, quint16(seen->sequence + 1)));
    std::this_thread::sleep_for(Arrival);
    const ProbeSent early = m_service->sendProbe(m_handle, request(router, 64));
    ASSERT_TRUE(early.ticket);
    ASSERT_EQ(early.ticket->sequence, quint16(seen->sequence + 1));
    const ProbeAnswer none = m_service->waitProbes(m_handle, {&*early.ticket, 1},
                                                   std::chrono::steady_clock::now() + 300ms);
    EXPECT_EQ(none.result.outcome, EchoOutcome::TimedOut) << "the early reply was taken, round trip "
                                                          << none.result.roundTripMs() << " ms";

    ASSERT_TRUE(forger.sendReply(id, early.ticket->sequence));
    const ProbeAnswer forged = m_service->waitProbes(m_handle, {&*early.ticket, 1},
                                                     std::chrono::steady_clock::now() + 2s);
    EXPECT_EQ(forged.result.outcome, EchoOutcome::Answered) << "a reply after the request is taken";
    EXPECT_EQ(forged.result.address, address(router));

    // echo() sends the sequence after that.
    ASSERT_TRUE(forger.sendReply(id, quint16(early.ticket->sequence + 1)));
    std::this_thread::sleep_for(Arrival);
    const EchoResult echo = m_service->echo(m_handle, request(router, 64, 300ms));
    EXPECT_EQ(echo.outcome, EchoOutcome::TimedOut) << "the early reply was taken, round trip "
                                                   << echo.roundTripMs() << " ms";
}

INSTANTIATE_TEST_SUITE_P(KindsAndFamilies, EchoStampNetTest,
                         testing::Combine(testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw,
                                                          EchoSocketKind::Helper),
                                          testing::Values(IpAddress::Family::V4, IpAddress::Family::V6)),
                         paramName);

// The echo service keeps the kernel's receive stamps on: after the keeper,
// a new socket's first packet is stamped (Linux switches stamps on only a
// moment after a socket first asks, and off after the last one closes).
TEST(ReceiveStampKeeperTest, PacketsAreStampedFromTheStart)
{
    const ReceiveStampKeeper keeper;
    EXPECT_TRUE(keeper.stamping());
}
