// The path MTU pass of a trace over simulated paths described as data: what
// each probe meets on its way (a link's MTU, a router that says it is too
// big or keeps quiet, this host's own interface), and what the pass makes
// of it: the hops' MTUs, the black hole, a stop, the hops it leaves alone.

#include "engine/PathMtuTrace.h"
#include "platform/IpStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <vector>

using platform::EchoOutcome;
using platform::EchoResult;
using platform::IpAddress;

namespace {

IpAddress address(const char *text)
{
    return IpAddress::parse(QString::fromLatin1(text)).value();
}

// One hop of a simulated path: the MTU of the link that leads to it, and
// whether the router before that link (or, for hop 1, this host) says a
// packet is too big for it, or drops the packet without a word.
struct SimulatedHop {
    const char *address;
    int linkMtu;
    bool quietWhenTooBig = false;
    bool limitLeftToTheKernel = false; // hop 1's link: this host's kernel refuses (EMSGSIZE)
};

// What one probe of `size` to `hop` meets on the path.
EchoResult meet(const std::vector<SimulatedHop> &path, quint32 hop, int size)
{
    for (quint32 at = 1; at <= hop; ++at) {
        const SimulatedHop &next = path[at - 1];
        if (size <= next.linkMtu)
            continue;
        if (next.limitLeftToTheKernel) {
            EchoResult refused = EchoResult::sendFailed(EMSGSIZE);
            refused.status = IpStatus::PacketTooBig;
            return refused;
        }
        if (next.quietWhenTooBig)
            return EchoResult::withOutcome(EchoOutcome::TimedOut);
        EchoResult tooBig = EchoResult::withOutcome(EchoOutcome::Answered);
        tooBig.status = IpStatus::PacketTooBig;
        tooBig.address = at == 1 ? address("198.18.0.1") : address(path[at - 2].address);
        tooBig.mtu = quint32(next.linkMtu);
        return tooBig;
    }
    EchoResult reached = EchoResult::withOutcome(EchoOutcome::Answered);
    reached.status = hop == path.size() ? IpStatus::Success : IpStatus::TtlExpiredTransit;
    reached.address = address(path[hop - 1].address);
    return reached;
}

std::map<quint32, IpAddress> answering(const std::vector<SimulatedHop> &path)
{
    std::map<quint32, IpAddress> hops;
    for (quint32 hop = 1; hop <= path.size(); ++hop)
        hops[hop] = address(path[hop - 1].address);
    return hops;
}

struct Case {
    const char *name;
    std::vector<SimulatedHop> path;
    int interfaceMtu;
    std::vector<int> mtus; // per hop, in order
    std::optional<std::pair<quint32, quint32>> blackHole = std::nullopt;
    int blackHoleLargest = 0;
};

class PathMtuTraceTest : public testing::TestWithParam<Case> {};

TEST_P(PathMtuTraceTest, SettlesEveryHop)
{
    const Case &c = GetParam();
    const IpAddress destination = address(c.path.back().address);
    PathMtuEvent event;
    int probes = 0;
    PathMtuTrace::find(
        event, answering(c.path), destination, c.interfaceMtu,
        [&](quint32 hop, int size) {
            ++probes;
            return meet(c.path, hop, size);
        },
        [](quint32) {});

    EXPECT_FALSE(event.stopped);
    EXPECT_EQ(event.interfaceMtu, std::min(c.interfaceMtu, PathMtuTrace::LargestPacket));
    std::vector<int> mtus;
    for (const PathMtuEvent::Hop &hop : event.hops) {
        EXPECT_EQ(hop.address, address(c.path[hop.hop - 1].address));
        mtus.push_back(hop.mtu);
    }
    EXPECT_EQ(mtus, c.mtus);
    ASSERT_EQ(event.blackHole.has_value(), c.blackHole.has_value());
    if (c.blackHole) {
        EXPECT_EQ(event.blackHole->lastHop, c.blackHole->first);
        EXPECT_EQ(event.blackHole->firstHop, c.blackHole->second);
        EXPECT_EQ(event.blackHole->firstAddress, address(c.path[c.blackHole->second - 1].address));
        EXPECT_EQ(event.blackHole->largestPassing, c.blackHoleLargest);
    }
    EXPECT_LE(probes, int(c.path.size()) * PathMtuTrace::MaxProbesPerHop);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathMtuTraceTest,
    testing::Values(
        Case{"TwoSmallerLinks",
             {{"198.18.0.1", 1500}, {"198.18.140.2", 1500}, {"198.18.141.2", 1400}, {"198.18.142.2", 1280},
              {"198.18.143.2", 1500}},
             1500,
             {1500, 1500, 1400, 1280, 1280}},
        Case{"BlackHole",
             {{"198.18.0.1", 1500}, {"198.18.140.2", 1500}, {"198.18.144.2", 1500}, {"198.18.145.2", 1280, true}},
             1500,
             {1500, 1500, 1500, 1280},
             std::pair<quint32, quint32>{3, 4},
             1280},
        Case{"ThisHostsKernelRefuses",
             {{"198.18.0.1", 1400, false, true}, {"198.18.1.2", 1500}},
             1500,
             {1400, 1400}},
        Case{"IPv6FromTheSmallestLink",
             {{"2001:db8::1", 1500}, {"2001:db8:141::2", 1280}},
             1500,
             {1500, 1280}},
        Case{"LoopbackIsCappedAtTheLargestPacket", {{"127.0.0.1", 70000}}, 65536, {65535}}),
    [](const testing::TestParamInfo<Case> &testInfo) { return std::string(testInfo.param.name); });

// Only the hops given are asked (the trace gives those that answered it).
TEST(PathMtuTrace, AsksOnlyTheHopsThatAnswered)
{
    std::map<quint32, IpAddress> hops{{1, address("198.18.0.1")}, {3, address("198.18.2.2")}};
    std::set<quint32> asked;
    PathMtuEvent event;
    PathMtuTrace::find(
        event, hops, address("198.18.2.2"), 1500,
        [&](quint32 hop, int) {
            asked.insert(hop);
            EchoResult result = EchoResult::withOutcome(EchoOutcome::Answered);
            result.status = IpStatus::TtlExpiredTransit;
            return result;
        },
        [](quint32) {});
    EXPECT_EQ(asked, (std::set<quint32>{1, 3}));
    ASSERT_EQ(event.hops.size(), 2);
    EXPECT_EQ(event.hops[1].hop, 3u);
}

// A stop (the echo woken: Interrupted) ends the pass at its probe.
TEST(PathMtuTrace, StopEndsThePassAtOnce)
{
    std::map<quint32, IpAddress> hops{{1, address("198.18.0.1")}, {2, address("198.18.1.2")}};
    int probes = 0;
    PathMtuEvent event;
    PathMtuTrace::find(
        event, hops, address("198.18.1.2"), 1500,
        [&](quint32, int) {
            ++probes;
            return EchoResult::withOutcome(EchoOutcome::Interrupted);
        },
        [](quint32) {});
    EXPECT_TRUE(event.stopped);
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(event.hops.isEmpty());
}

} // namespace
