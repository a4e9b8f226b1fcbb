// What the per-hop table keeps and shows of what the path says about each
// hop: the MTU the path MTU search settled and the extensions of the hop's
// answers (interface information, MPLS labels), as its last columns and
// the tool tip's lines.

#include "stats/HopTable.h"
#include "stats/StatisticsText.h"

#include <gtest/gtest.h>

#include <chrono>

using platform::icmp::Extensions;
using platform::icmp::InterfaceInfo;
using platform::icmp::InterfaceRole;
using platform::icmp::MplsLabel;

namespace {

// Both sample builders use this run unless told otherwise, as a path MTU counts only for the run
// of the table's trace samples.
constexpr quint64 RunId = 7;

platform::IpAddress address(const char *text)
{
    return platform::IpAddress::parse(QString::fromLatin1(text)).value();
}

ProbeSample hopSample(quint32 hop, const char *from, const Extensions &extensions = {}, quint32 round = 1)
{
    ProbeSample sample;
    sample.runId = RunId;
    sample.kind = ProbeSample::Kind::Trace;
    sample.number = hop;
    sample.round = round;
    sample.address = QString::fromLatin1(from);
    sample.outcome = ProbeSample::Outcome::Answered;
    sample.place = ProbeSample::PathPlace::Transit;
    sample.roundTrip = std::chrono::microseconds(1000);
    sample.extensions = extensions;
    return sample;
}

// Has no address and no outcome: it can add an MTU to a hop but does not stand for an answer from
// it.
ProbeSample mtuSample(quint32 hop, int mtu, quint64 runId = RunId)
{
    ProbeSample sample;
    sample.runId = runId;
    sample.kind = ProbeSample::Kind::PathMtu;
    sample.number = hop;
    sample.mtu = mtu;
    return sample;
}

// An empty string for at leaves the address unset; at is dereferenced, so it must not be null. A
// missing index or MTU is std::nullopt, not 0.
InterfaceInfo incoming(const char *name, std::optional<std::uint32_t> index, const char *at,
                       std::optional<std::uint32_t> mtu)
{
    InterfaceInfo info;
    info.role = InterfaceRole::Incoming;
    info.name = name;
    info.ifIndex = index;
    if (*at)
        info.address = address(at);
    info.mtu = mtu;
    return info;
}

// An mtu of 0 stands for no path MTU found, and its cell is then expected to be empty rather than
// "0".
struct Case {
    const char *name;
    Extensions extensions;
    int mtu;
    QString interfaceCell;
    QStringList tipLines;
};

class PathColumnsTest : public testing::TestWithParam<Case> {};

TEST_P(PathColumnsTest, CellsAndTipLines)
{
    const Case &c = GetParam();
    HopTable table;
    // The answer has to go in before the MTU, which needs the hop to be in the table already.
    table.add(hopSample(1, "198.18.140.2", c.extensions));
    table.add(mtuSample(1, c.mtu));
    const QList<HopTable::Hop> hops = table.hops();
    // Calling front() on an empty list is undefined, so the test stops here if the hop is missing.
    ASSERT_EQ(hops.size(), 1);
    const HopTable::Hop &hop = hops.front();

    EXPECT_EQ(StatisticsText::pathCells(hop), (QStringList{c.mtu ? QString::number(c.mtu) : QString(), c.interfaceCell}));
    EXPECT_EQ(StatisticsText::extensionLines(hop.extensions), c.tipLines);
}

// Extensions hold the MPLS labels first and the interfaces second. The cell shows an interface by
// its name, else by # and its index, else by its address, so to-r1 hides #3 while an unnamed
// interface shows #12; the tip line lists all the parts that are set. A stack of labels is one
// entry in the cell, 24005/3, after the interfaces, but one tip line per label. In
// IncomingAndOutgoing the MTU cell stays empty although eth1 reports 9000, because that column
// shows only the path MTU.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathColumnsTest,
    testing::Values(
        Case{"NameIndexAddressMtu",
             {{}, {incoming("to-r1", 3, "198.18.140.2", 1500)}},
             1500,
             "to-r1",
             {"Interface (in): to-r1, #3, 198.18.140.2, MTU 1500"}},
        Case{"IndexOnly", {{}, {incoming("", 12, "", std::nullopt)}}, 0, "#12", {"Interface (in): #12"}},
        Case{"AddressOnly",
             {{}, {incoming("", std::nullopt, "2001:db8:141::2", std::nullopt)}},
             1280,
             "2001:db8:141::2",
             {"Interface (in): 2001:db8:141::2"}},
        Case{"IncomingAndOutgoing",
             {{},
              {incoming("eth0", 2, "", std::nullopt),
               InterfaceInfo{InterfaceRole::Outgoing, 5, std::nullopt, "eth1", 9000}}},
             0,
             "eth0, eth1",
             {"Interface (in): eth0, #2", "Interface (out): eth1, #5, MTU 9000"}},
        Case{"OneLabel",
             {{MplsLabel{16001, 0, true, 1}}, {}},
             0,
             "MPLS 16001",
             {"MPLS label 16001, TC 0, S 1, TTL 1"}},
        Case{"StackOfTwoAndAnInterface",
             {{MplsLabel{24005, 5, false, 254}, MplsLabel{3, 0, true, 1}}, {incoming("ge-0/0/1", 7, "", std::nullopt)}},
             1400,
             "ge-0/0/1, MPLS 24005/3",
             {"Interface (in): ge-0/0/1, #7", "MPLS label 24005, TC 5, S 0, TTL 254", "MPLS label 3, TC 0, S 1, TTL 1"}},
        Case{"Nothing", {}, 0, "", {}}),
    [](const testing::TestParamInfo<Case> &testInfo) { return std::string(testInfo.param.name); });

// The path columns come only where a hop has anything for them, so a table
// without keeps the columns it always had.
TEST(PathColumns, ShownOnlyWhereAHopHasAnything)
{
    HopTable plain;
    plain.add(hopSample(1, "198.18.0.1"));
    EXPECT_EQ(StatisticsText::hopTableTitles(plain.hops()), StatisticsText::hopColumnTitles());
    EXPECT_EQ(StatisticsText::hopTableRows(plain.hops()), QList<QStringList>{StatisticsText::hopCells(plain.hops()[0])});

    // A copy, so the two tables differ in nothing but the MTU sample added next.
    HopTable withMtu = plain;
    withMtu.add(mtuSample(1, 1500));
    // One value brings both columns: hop 1 has no interface, yet the Interface column appears with
    // an empty cell.
    EXPECT_EQ(StatisticsText::hopTableTitles(withMtu.hops()),
              (StatisticsText::hopColumnTitles() + QStringList{"MTU", "Interface"}));
    // The first nine cells are the hop's usual ones, so mid(9) leaves just the two path cells.
    EXPECT_EQ(StatisticsText::hopTableRows(withMtu.hops()).front().mid(9), (QStringList{"1500", ""}));
}

// The last answer that carried extensions is kept: a later round's plain
// answer does not wipe them; a path MTU of another run, or of a hop no
// round got to, sets nothing.
TEST(PathColumns, TableKeepsTheLastExtensionsAndOnlyItsRunsMtu)
{
    const Extensions first{{}, {incoming("to-r1", 3, "", std::nullopt)}};
    const Extensions second{{}, {incoming("to-r1b", 4, "", std::nullopt)}};
    HopTable table;
    table.add(hopSample(1, "198.18.0.1", first, 1));
    table.add(hopSample(1, "198.18.0.1", second, 2));
    table.add(hopSample(1, "198.18.0.1", {}, 3));
    table.add(mtuSample(1, 1400, RunId + 1));
    table.add(mtuSample(2, 1280));
    // Still one row: the MTU for hop 2 adds no hop, and the sample of run 8 does not start the
    // table afresh.
    ASSERT_EQ(table.hops().size(), 1);
    EXPECT_EQ(table.hops().front().extensions, second);
    EXPECT_EQ(table.hops().front().mtu, 0);
}

} // namespace
