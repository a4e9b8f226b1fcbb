#include "EchoTopology.h"
#include "NetNamespace.h"

#include "platform/EchoService.h"
#include "platform/IpStatus.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/SocketKindName.h"

#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

using namespace platform;
using namespace std::chrono_literals;

// ICMPv6 echo, for both socket kinds: on loopback (::1) everywhere, and
// beyond it inside EchoTopology's namespaces (root only), where every
// 2001:db8:ec:: address lives.
namespace {

IpAddress address(const char *text)
{
    return *IpAddress::parse(QString::fromLatin1(text));
}

QByteArray pattern(int size, char salt)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(salt * 31 + i);
    return data;
}

// The hop limit this kernel (in the thread's namespace) puts on what it
// sends over loopback, its replies included.
int loopbackHopLimit()
{
    std::ifstream in("/proc/sys/net/ipv6/conf/lo/hop_limit");
    int hops = 0;
    in >> hops;
    return hops;
}

} // namespace

namespace platform {

// Defined with the IPv4 echo tests.
void PrintTo(EchoSocketKind kind, std::ostream *os);

} // namespace platform

class Echo6NetTest : public testing::TestWithParam<EchoSocketKind> {
protected:
    void SetUp() override
    {
        m_service = std::make_unique<EchoService>(GetParam(), testProbeHelperPath());
        m_handle = m_service->createHandle(IpAddress::Family::V6);
        if (m_handle == EchoService::InvalidHandle)
            GTEST_SKIP() << "no ICMPv6 socket of this kind here: " << std::strerror(m_service->lastError());
    }

    EchoResult send(const char *destination, const QByteArray &data, int hops = 64,
                    std::chrono::milliseconds timeout = 5s, bool dontFragment = false)
    {
        EchoRequest request;
        request.destination = address(destination);
        request.data = data;
        request.ttl = hops;
        request.dontFragment = dontFragment;
        request.timeout = timeout;
        return m_service->echo(m_handle, request);
    }

    EnteredEchoTopology m_topology; // before the service: its sockets close first
    std::unique_ptr<EchoService> m_service;
    int m_handle = EchoService::InvalidHandle;
};

TEST_P(Echo6NetTest, LoopbackEchoesTheDataWithItsHopLimit)
{
    for (char salt = 0; salt < 5; ++salt) {
        SCOPED_TRACE(int(salt));
        const QByteArray data = pattern(56 + salt, salt);
        const EchoResult result = send("::1", data, 1 + salt);
        ASSERT_EQ(result.outcome, EchoOutcome::Answered) << std::strerror(result.error);
        EXPECT_TRUE(result.isReplyFrom(address("::1")));
        EXPECT_EQ(result.address.toString(), "::1");
        EXPECT_EQ(result.data, data);
        // The reply's own hop limit, whatever the request's was.
        EXPECT_EQ(result.ttl, loopbackHopLimit());
    }
}

TEST_P(Echo6NetTest, AnIpv4DestinationIsRefusedWithoutSending)
{
    EchoRequest request;
    request.destination = IpAddress::parse(QStringLiteral("127.0.0.1")).value();
    request.timeout = 1s;
    const EchoResult result = m_service->echo(m_handle, request);
    EXPECT_EQ(result.outcome, EchoOutcome::SendFailed);
    EXPECT_EQ(result.error, EAFNOSUPPORT);
    // The handle goes on working.
    EXPECT_TRUE(send("::1", pattern(8, 1)).isReplyFrom(address("::1")));
}

// What each kind of trouble beyond the host comes back as: the router's
// ICMPv6 error with the status of its ICMP counterpart, a silence, or a
// refusal of the local kernel before anything is sent.
TEST_P(Echo6NetTest, AnswersAndRefusalsBeyondTheHost)
{
    REQUIRE_TOPOLOGY();
    struct Row {
        const char *name;
        const char *destination;
        int hops;
        int size;
        EchoOutcome outcome;
        quint32 status;
        const char *from; // the answering address; null: none
        int error = 0;
    };
    const Row rows[] = {
        {"router answers", echobed::kRouter6, 64, 32, EchoOutcome::Answered, IpStatus::Success,
         echobed::kRouter6},
        {"hop limit 1 expires at the router", echobed::kBehindSmallMtu6, 1, 32, EchoOutcome::Answered,
         IpStatus::TtlExpiredTransit, echobed::kRouter6},
        {"router has no route", echobed::kRouterNoRoute6, 64, 32, EchoOutcome::Answered,
         IpStatus::DestNetUnreachable, echobed::kRouter6},
        {"router prohibits", echobed::kRouterProhibited6, 64, 32, EchoOutcome::Answered,
         IpStatus::DestHostUnreachable, echobed::kRouter6},
        {"router blackholes", echobed::kSilent6, 64, 32, EchoOutcome::TimedOut, IpStatus::TimedOut,
         nullptr},
        {"local blackhole route", echobed::kLocalBlackhole6, 64, 32, EchoOutcome::SendFailed,
         IpStatus::BadDestination, nullptr, EINVAL},
        {"local unreachable route", echobed::kLocalUnreachable6, 64, 32, EchoOutcome::SendFailed,
         IpStatus::DestHostUnreachable, nullptr, EHOSTUNREACH},
        {"local prohibit route", echobed::kLocalProhibited6, 64, 32, EchoOutcome::SendFailed,
         IpStatus::BadDestination, nullptr, EACCES},
    };
    char salt = 10;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EchoResult result = send(row.destination, pattern(row.size, salt++), row.hops, 500ms);
        EXPECT_EQ(result.outcome, row.outcome) << std::strerror(result.error);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.error, row.error) << std::strerror(result.error);
        if (row.from) {
            EXPECT_EQ(result.address, address(row.from)) << result.address.toString().toStdString();
            EXPECT_EQ(result.ttl, 64); // one hop away
        }
    }
}

// Don't-fragment above the small MTU: the router says "packet too big"
// once; the kernel then knows the path MTU and refuses the next request
// itself, which the ping shows as its hint.
TEST_P(Echo6NetTest, PacketTooBigThenTheLearntMtuRefusesTheNext)
{
    REQUIRE_TOPOLOGY();
    const QByteArray big = pattern(1400, 40);
    const EchoResult first = send(echobed::kBehindSmallMtu6, big, 64, 2s, true);
    ASSERT_EQ(first.outcome, EchoOutcome::Answered) << std::strerror(first.error);
    EXPECT_EQ(first.status, IpStatus::PacketTooBig);
    EXPECT_EQ(first.address, address(echobed::kRouter6));

    const EchoResult second = send(echobed::kBehindSmallMtu6, big, 64, 2s, true);
    EXPECT_EQ(second.outcome, EchoOutcome::SendFailed);
    EXPECT_EQ(second.error, EMSGSIZE);
    EXPECT_EQ(second.status, IpStatus::PacketTooBig);

    // Nothing of the refusal is left for the next request to take.
    const QByteArray small = pattern(32, 41);
    const EchoResult next = send(echobed::kRouter6, small);
    EXPECT_TRUE(next.isReplyFrom(address(echobed::kRouter6)));
    EXPECT_EQ(next.data, small);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Echo6NetTest, testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const testing::TestParamInfo<EchoSocketKind> &testInfo) {
                             return socketKindName(testInfo.param);
                         });
