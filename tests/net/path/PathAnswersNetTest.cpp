// What routers say about the path, read through the real echo service in the
// namespace testbed (topology.sh: build_path_mtu), for every socket kind and
// both families: the interface information they append to time-exceeded
// answers, the MTU their "fragmentation needed" and "packet too big"
// answers name, and the black hole where a router keeps that to itself.
// Skips outside the testbed.

#include "tests/net/testbed/Topology.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/SocketKindName.h"

#include "engine/PathMtuSearch.h"
#include "platform/EchoService.h"
#include "platform/IpStatus.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace platform {

// Show the parameters where GoogleTest (and ctest) show them.
void PrintTo(EchoSocketKind kind, std::ostream *os)
{
    *os << socketKindName(kind);
}

void PrintTo(IpAddress::Family family, std::ostream *os)
{
    *os << (family == IpAddress::Family::V6 ? "IPv6" : "IPv4");
}

} // namespace platform

namespace {

IpAddress address(const char *text)
{
    return IpAddress::parse(QString::fromLatin1(text)).value();
}

using Param = std::tuple<EchoSocketKind, IpAddress::Family>;

bool isV6(const Param &param)
{
    return std::get<1>(param) == IpAddress::Family::V6;
}

std::string paramName(const testing::TestParamInfo<Param> &info)
{
    return socketKindName(std::get<0>(info.param)) + (isV6(info.param) ? "6" : "4");
}

class PathAnswersNetTest : public testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed";
        m_service = std::make_unique<EchoService>(std::get<0>(GetParam()), testProbeHelperPath());
        m_handle = m_service->createHandle(std::get<1>(GetParam()));
        if (m_handle == EchoService::InvalidHandle)
            GTEST_SKIP() << "no ICMP socket of this kind here: " << std::strerror(m_service->lastError());
    }

    // The testbed's address of the test's family.
    const char *pick(const char *v4, const char *v6) const { return isV6(GetParam()) ? v6 : v4; }

    EchoResult echo(const char *destination, int ttl, int packetSize, std::chrono::milliseconds timeout = 2s)
    {
        EchoRequest request;
        request.destination = address(destination);
        request.data = QByteArrayLiteral("Vel");
        request.ttl = ttl;
        request.packetSize = packetSize;
        request.timeout = timeout;
        return m_service->echo(m_handle, request);
    }

    // A new path's first packets may wait for neighbour discovery (IPv6
    // routers' addresses become usable a moment after the testbed is up):
    // the destination answers once before the case looks at anything.
    void expectReachable(const char *destination)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (echo(destination, -1, 0).isReplyFrom(address(destination)))
                return;
        }
        FAIL() << destination << " never answered";
    }

    // The search over the real path to the destination, hop by hop as a
    // trace asks it, each probe's fate told as the search takes it. Every
    // link from this host is 1500 bytes; a probe that vanishes is given
    // up after a short wait, since answers here take well under a millisecond.
    PathMtuSearch search(const char *destination, int hops)
    {
        constexpr int MaxProbesPerHop = 40;
        PathMtuSearch search(isV6(GetParam()) ? 1280 : 68, 1500);
        for (int hop = 1; hop <= hops; ++hop) {
            for (int probes = 0; probes < MaxProbesPerHop; ++probes) {
                const auto size = search.nextSize(hop);
                if (!size)
                    break;
                const EchoResult result = echo(destination, hop, *size, 250ms);
                if (result.outcome == EchoOutcome::TimedOut)
                    search.vanished(hop, *size);
                else if (result.status == IpStatus::PacketTooBig)
                    search.tooBig(hop, *size, int(result.mtu));
                else if (result.status == IpStatus::TtlExpiredTransit || result.isReplyFrom(address(destination)))
                    search.passed(hop, *size);
                else
                    ADD_FAILURE() << "hop " << hop << ", " << *size << " bytes: outcome " << int(result.outcome)
                                  << ", status " << result.status;
            }
        }
        return search;
    }

    std::unique_ptr<EchoService> m_service;
    int m_handle = EchoService::InvalidHandle;
};

// The sysctl that makes a Linux router append interface information
// (recent kernels only); without it the routers' answers carry nothing.
bool kernelAppendsInterfaceInformation(bool v6)
{
    return std::filesystem::exists(v6 ? "/proc/sys/net/ipv6/icmp/errors_extension_mask"
                                      : "/proc/sys/net/ipv4/icmp_errors_extension_mask");
}

TEST_P(PathAnswersNetTest, TimeExceededNamesTheInterfaceTheProbeCameIn)
{
    if (!kernelAppendsInterfaceInformation(isV6(GetParam())))
        GTEST_SKIP() << "this kernel appends no interface information to ICMP errors "
                        "(no net.ipv4.icmp_errors_extension_mask / net.ipv6.icmp.errors_extension_mask)";
    const char *host = pick(testbed::kMtuHost, testbed::kMtuHost6);
    expectReachable(host);

    struct Row {
        int ttl;
        const char *router;
        const char *interfaceName;
        std::uint32_t interfaceMtu;
    };
    const Row rows[] = {
        {2, pick(testbed::kMtuRouter1, testbed::kMtuRouter1_6), "to-r1", 1500},
        {3, pick(testbed::kMtuRouter2, testbed::kMtuRouter2_6), "to-mtu1", std::uint32_t(testbed::kMtuLink1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.router);
        const EchoResult result = echo(host, row.ttl, 0);
        ASSERT_EQ(result.outcome, EchoOutcome::Answered) << std::strerror(result.error);
        EXPECT_EQ(result.status, IpStatus::TtlExpiredTransit);
        EXPECT_EQ(result.address, address(row.router));
        EXPECT_TRUE(result.extensions.mplsLabels.empty());
        ASSERT_EQ(result.extensions.interfaces.size(), 1u);
        const icmp::InterfaceInfo &incoming = result.extensions.interfaces.front();
        EXPECT_EQ(incoming.role, icmp::InterfaceRole::Incoming);
        EXPECT_TRUE(incoming.ifIndex.has_value());
        EXPECT_EQ(incoming.address, address(row.router));
        EXPECT_EQ(incoming.name, row.interfaceName);
        EXPECT_EQ(incoming.mtu, row.interfaceMtu);
    }

    // A router without the setting: its plain answer, nothing appended.
    const EchoResult plain = echo(host, 4, 0);
    ASSERT_EQ(plain.outcome, EchoOutcome::Answered) << std::strerror(plain.error);
    EXPECT_EQ(plain.status, IpStatus::TtlExpiredTransit);
    EXPECT_EQ(plain.address, address(pick(testbed::kMtuRouter3, testbed::kMtuRouter3_6)));
    EXPECT_TRUE(plain.extensions.empty());
}

TEST_P(PathAnswersNetTest, TooBigAnswersNameTheMtuOfTheRoutersNextLink)
{
    const char *host = pick(testbed::kMtuHost, testbed::kMtuHost6);
    expectReachable(host);

    struct Row {
        int packetSize;
        const char *router;
        int mtu;
    };
    const Row rows[] = {
        {1500, pick(testbed::kMtuRouter1, testbed::kMtuRouter1_6), testbed::kMtuLink1},
        {testbed::kMtuLink1, pick(testbed::kMtuRouter2, testbed::kMtuRouter2_6), testbed::kMtuLink2},
        // Asked again once this host has learnt the path MTU (1280) from the
        // answers above: the probe still goes out and is answered as before.
        {1500, pick(testbed::kMtuRouter1, testbed::kMtuRouter1_6), testbed::kMtuLink1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.packetSize);
        const EchoResult result = echo(host, -1, row.packetSize);
        ASSERT_EQ(result.outcome, EchoOutcome::Answered) << std::strerror(result.error);
        EXPECT_EQ(result.status, IpStatus::PacketTooBig);
        EXPECT_EQ(result.address, address(row.router));
        EXPECT_EQ(result.mtu, quint32(row.mtu));
    }

    const EchoResult fits = echo(host, -1, testbed::kMtuLink2);
    EXPECT_TRUE(fits.isReplyFrom(address(host)));
    const int headers = isV6(GetParam()) ? 40 + 8 : 20 + 8;
    EXPECT_EQ(fits.data.size(), testbed::kMtuLink2 - headers);
    EXPECT_EQ(fits.mtu, 0u);

    // Outside the probing mode the learnt path MTU refuses the same packet
    // here, before it leaves: what the probing mode is for.
    EchoRequest plain;
    plain.destination = address(host);
    plain.data = QByteArray(1500 - headers, 'x');
    plain.dontFragment = true;
    plain.timeout = 2s;
    const EchoResult refused = m_service->echo(m_handle, plain);
    EXPECT_EQ(refused.outcome, EchoOutcome::SendFailed);
    EXPECT_EQ(refused.error, EMSGSIZE) << std::strerror(refused.error);
}

TEST_P(PathAnswersNetTest, ABlackHoleSwallowsOnlyTheLargeProbes)
{
    const char *host = pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6);
    expectReachable(host);

    // The probe reaches the silent router, which says so when its TTL runs out ...
    const EchoResult toRouter = echo(host, 3, 1400);
    ASSERT_EQ(toRouter.outcome, EchoOutcome::Answered) << std::strerror(toRouter.error);
    EXPECT_EQ(toRouter.status, IpStatus::TtlExpiredTransit);
    EXPECT_EQ(toRouter.address, address(pick(testbed::kBlackHoleRouter, testbed::kBlackHoleRouter6)));

    // ... but not that it is too big for the next link.
    EXPECT_EQ(echo(host, -1, 1400, 1s).outcome, EchoOutcome::TimedOut);
    EXPECT_TRUE(echo(host, -1, testbed::kMtuLink2).isReplyFrom(address(host)));
}

// The primitives together: the search settles every hop's MTU over the real
// path, from what the routers name, and finds the black hole by searching.
TEST_P(PathAnswersNetTest, TheSearchSettlesEachHopAndFindsTheBlackHole)
{
    const char *named = pick(testbed::kMtuHost, testbed::kMtuHost6);
    expectReachable(named);
    const PathMtuSearch toNamed = search(named, 5);
    const std::vector<std::optional<int>> namedMtus = {1500, 1500, testbed::kMtuLink1, testbed::kMtuLink2,
                                                       testbed::kMtuLink2};
    for (int hop = 1; hop <= 5; ++hop)
        EXPECT_EQ(toNamed.mtu(hop), namedMtus[std::size_t(hop - 1)]) << "hop " << hop;
    EXPECT_EQ(toNamed.blackHole(), std::nullopt);

    const char *hidden = pick(testbed::kBlackHoleHost, testbed::kBlackHoleHost6);
    expectReachable(hidden);
    const PathMtuSearch toHidden = search(hidden, 4);
    EXPECT_EQ(toHidden.mtu(3), 1500);
    EXPECT_EQ(toHidden.mtu(4), testbed::kMtuLink2);
    EXPECT_EQ(toHidden.blackHole(), (PathMtuSearch::BlackHole{3, 4, 1500, testbed::kMtuLink2}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PathAnswersNetTest,
                         testing::Combine(testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw,
                                                          EchoSocketKind::Helper),
                                          testing::Values(IpAddress::Family::V4, IpAddress::Family::V6)),
                         paramName);

} // namespace
