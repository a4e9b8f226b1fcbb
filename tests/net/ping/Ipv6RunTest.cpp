// IPv6 runs through the controller and the real echo service inside the
// namespace testbed (2001:db8::/32 on every link, dnsmasq with AAAA and
// ip6.arpa records), for each socket kind. Skips outside the testbed.

#include "tests/net/testbed/TestbedRunTest.h"
#include "tests/support/ResultLines.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::EchoSocketKind;
using namespace ResultLines;

namespace {

// Address and TTL cells of ping reply rows; hop and address cells of trace rows.
QStringList cells(const QStringList &fragments, const QRegularExpression &row, int cell)
{
    // Fragments that do not match are passed over, so the length of the result is the number of
    // matching rows and their order is kept. The match is not anchored: the pattern may lie
    // anywhere in a fragment.
    QStringList found;
    for (const QString &fragment : fragments)
        if (const auto m = row.match(fragment); m.hasMatch())
            found.append(m.captured(cell));
    return found;
}

// Group 1 is the address, group 2 the TTL. The character class takes IPv4 and lower-case IPv6 text
// alike, so one pattern serves both versions.
const QRegularExpression PingReply(QStringLiteral(
    R"(\\pard\\intbl  \d+ \\cell \\pard\\intbl ([\d.:a-f]+)  \\cell \\pard\\intbl  \d+ \\cell )"
    R"(\\pard\\intbl  (\d+) \\cell)"));
// Group 3 is the text of the last cell, without an optional colour group and opening brace: "{
// gw1.rz.test}" gives "gw1.rz.test". An empty cell still matches and gives an empty string. The
// third cell must hold a bare number, or the row is not found.
const QRegularExpression TraceHop(
    QStringLiteral(R"(\\pard\\intbl \{ (\d+)\}\\cell \{ ([\d.:a-f]+)\}\\cell \{ \d+\}\\cell (?:\{\\cf1 )?\{? ?([^}]*)\})"));

} // namespace

class Ipv6RunTest : public TestbedRunTest<EchoSocketKind> {
protected:
    Ipv6RunTest() : TestbedRunTest(GetParam()) {}

    void SetUp() override
    {
        TestbedRunTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be asked for here
        // before the controller is touched.
        if (IsSkipped())
            return;
        controller->settings().m_nPackets = 2;
        controller->settings().m_nTimeout = 2;
    }

    void run(void (ProbeController::*command)(), const QString &host)
    {
        // Several cases run more than one command; clearing here lets each check see the fragments
        // of the latest run only.
        sinks.entries.clear();
        rig.frame.host = host;
        // Through a local: GCC 12's sanitizer checks `controller->*command`
        // on an inherited member against a wrong address and stops the run.
        ProbeController *const target = controller;
        (target->*command)();
        ASSERT_TRUE(rig.waitIdle(60000)) << "the run did not end";
    }

    QString dump() const { return sinks.fragments().join('\n'); }

    // Can be bound here because the base class, and the rig with it, is constructed before this
    // member.
    RecordingSinks &sinks = rig.sinks;
};

// replyFrom also chooses the branch: when it is null a failed look-up is expected and ttl is not
// read.
struct PingCase {
    const char *name;
    const char *host;
    IpVersion version;
    const char *replyFrom; // null: the name has no address of the allowed version
    const char *ttl;
};

TEST_P(Ipv6RunTest, PingsTheAddressTheHostTextAndOptionSelect)
{
    // A TTL of 61 is a reply sent with 64 and lowered by three routers; loopback crosses none and
    // keeps 64.
    const PingCase rows[] = {
        {"far host's IPv6 address", testbed::kFarHost6, IpVersion::Automatic, testbed::kFarHost6, "61"},
        {"far host in brackets", "[2001:db8:4::2]", IpVersion::Automatic, testbed::kFarHost6, "61"},
        {"IPv6 loopback", "::1", IpVersion::Automatic, "::1", "64"},
        {"name with only AAAA", testbed::kV6OnlyName, IpVersion::Automatic, testbed::kFarHost6, "61"},
        {"name with only AAAA, IPv4 only", testbed::kV6OnlyName, IpVersion::V4Only, nullptr, nullptr},
        // The client has a global IPv6 address: the system prefers IPv6.
        {"name with both, automatic", testbed::kDualName, IpVersion::Automatic, testbed::kFarHost6, "61"},
        {"name with both, IPv4 only", testbed::kDualName, IpVersion::V4Only, testbed::kFarHost, "61"},
        {"name with both, IPv6 only", testbed::kDualName, IpVersion::V6Only, testbed::kFarHost6, "61"},
        {"IPv4 name, IPv6 only", "far.rz.test", IpVersion::V6Only, nullptr, nullptr},
    };
    for (const PingCase &row : rows) {
        SCOPED_TRACE(row.name);
        // Set for every row, Automatic included, because the controller is shared and would keep
        // the choice of the row before.
        controller->settings().m_nIpVersion = int(row.version);
        run(&ProbeController::OnPing, QString::fromLatin1(row.host));
        if (!row.replyFrom) {
            // The name exists but has no record of the allowed version, hence this text and not
            // "Host not found".
            EXPECT_TRUE(sinks.fragments().contains(
                "{Host lookup failed (Valid name, no data record of requested type)} \\par }"))
                << dump().toStdString();
            continue;
        }
        // A list of two equal entries, one for each packet, checks the number of replies and their
        // sender at once.
        EXPECT_EQ(cells(sinks.fragments(), PingReply, 1), QStringList(2, QString::fromLatin1(row.replyFrom)))
            << dump().toStdString();
        EXPECT_EQ(cells(sinks.fragments(), PingReply, 2), QStringList(2, QString::fromLatin1(row.ttl)));
        EXPECT_TRUE(sinks.fragments().contains(lossLine(2, 2, "0.0"))) << dump().toStdString();
    }
}

TEST_P(Ipv6RunTest, BlackholedPrefixTimesOutAndUnreachableOneReportsTheRouter)
{
    // Both requests to the blackholed prefix wait out the full time, so it is kept short.
    controller->settings().m_nTimeout = 1;
    run(&ProbeController::OnPing, testbed::kBlackholeAddr6);
    EXPECT_EQ(sinks.fragments().filter("{TIMED OUT}").size(), 2) << dump().toStdString();
    EXPECT_EQ(sinks.fragments().last(), lossLine(0, 2, "100.0"));

    run(&ProbeController::OnPing, testbed::kUnreachableAddr6);
    const QString responded =
        QStringLiteral("{ERROR - HOST %1 RESPONDED} \\par }").arg(testbed::kUnreachableRouter6);
    // An error answer from a router is no reply: two of them arrive, yet the summary counts 0 of 2
    // received.
    EXPECT_EQ(sinks.fragments().count(responded), 2) << dump().toStdString();
    EXPECT_EQ(sinks.fragments().last(), lossLine(0, 2, "100.0"));
}

TEST_P(Ipv6RunTest, DontFragmentOverTheSmallLinkGetsPacketTooBigThenTheHint)
{
    // The kernel remembers a path MTU it has learnt, also from an earlier socket kind's run.
    // Without the flush the large packet could be refused on this host, and the router would have
    // nothing to answer.
    QProcess::execute("ip", {"-6", "route", "flush", "cache"});
    // 1400 bytes of data with 8 of ICMPv6 and 40 of IPv6 header make a packet of 1448 bytes.
    controller->settings().setPingData(QString(1400, QLatin1Char('d')));
    controller->settings().m_bDontFragment = true;
    controller->settings().m_nPackets = 3;
    run(&ProbeController::OnPing, testbed::kSmallMtuHost6);
    EXPECT_TRUE(sinks.fragments().contains(
        QStringLiteral("{ERROR - HOST %1 RESPONDED} \\par }").arg(testbed::kRouter3_6)))
        << dump().toStdString();
    // How many of the three packets end with the hint is left open; one is enough.
    EXPECT_GE(sinks.fragments()
                  .filter("ERROR - PACKET MAY NEED TO FRAGMENT - UNCHECK THE \"DON'T FRAGMENT\" OPTION")
                  .size(),
              1)
        << dump().toStdString();

    // Without don't-fragment this host fragments the request itself.
    controller->settings().m_bDontFragment = false;
    // IPv6 routers do not fragment, so this host must know the path MTU to split the request.
    // Three replies to three packets, the first included, rest on what the run above has taught
    // the kernel; keep the two runs in this order.
    run(&ProbeController::OnPing, testbed::kSmallMtuHost6);
    EXPECT_EQ(cells(sinks.fragments(), PingReply, 1).size(), 3) << dump().toStdString();
}

TEST_P(Ipv6RunTest, TraceOfTheLongestChainNamesItsRoutersThroughIp6Arpa)
{
    controller->settings().m_bTraceDNS = true;
    controller->settings().m_nTimeout = 1;
    run(&ProbeController::OnTrace, testbed::kChainHost6);
    // The exact list fixes the order and the number of hops: four routers, then the host.
    EXPECT_EQ(cells(sinks.fragments(), TraceHop, 2),
              (QStringList{testbed::kRouter1_6, testbed::kRouter2_6, testbed::kRouter3_6, testbed::kRouter4_6,
                           testbed::kChainHost6}))
        << dump().toStdString();
    const QStringList names = cells(sinks.fragments(), TraceHop, 3);
    // Rows without a name count as well, so the size is five and the indexes below stay in range.
    // Only the first and third routers' names are checked.
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names[0], "gw1.rz.test");
    EXPECT_EQ(names[2], "gw3.rz.test");
    EXPECT_TRUE(sinks.fragments().contains("{Host reached} \\par }")) << dump().toStdString();
}

TEST_P(Ipv6RunTest, LookupListsEveryAddressOfANameWithBoth)
{
    run(&ProbeController::OnLookup, testbed::kDualName);
    const QStringList f = sinks.fragments();
    // The preferred family first, each address in its own row.
    ASSERT_EQ(f.filter("IP addresses:").size(), 1) << dump().toStdString();
    // Only the first address row carries the label, so finding the IPv6 address in it proves the
    // order.
    EXPECT_TRUE(f.filter("IP addresses:").first().contains(testbed::kFarHost6));
    // The brace and two blanks before the address and the brace after it pick out a row without a
    // label, and keep a longer address from matching.
    EXPECT_EQ(f.filter(QStringLiteral("{  %1}").arg(testbed::kFarHost)).size(), 1) << dump().toStdString();

    run(&ProbeController::OnLookup, testbed::kRouter1_6);
    // The look-up was given the address, so the name can only come from the reverse record.
    EXPECT_EQ(sinks.fragments().filter("gw1.rz.test").size(), 1) << dump().toStdString();
    EXPECT_EQ(sinks.fragments().filter(QStringLiteral("{  %1}").arg(testbed::kRouter1_6)).size(), 1);
}

// Five cases for each of three socket kinds make 15 tests. GoogleTest needs the names returned
// here to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(SocketKinds, Ipv6RunTest,
                         ::testing::Values(EchoSocketKind::Datagram, EchoSocketKind::Raw, EchoSocketKind::Helper),
                         [](const auto &testInfo) { return socketKindName(testInfo.param); });
