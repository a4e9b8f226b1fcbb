// The lines the formatter makes of a trace's path MTU search: one for
// every hop from which the largest packet that gets through is smaller
// than before it, the black hole, and what shows when nothing settled.

#include "output/ProbeEventFormatter.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Takes only literals that parse, since value() is called with no fallback for a bad one.
platform::IpAddress address(const char *text)
{
    return platform::IpAddress::parse(QString::fromLatin1(text)).value();
}

PathMtuEvent::Hop hop(quint32 number, const char *at, int mtu)
{
    return {number, address(at), mtu};
}

// One row of the table: the event's input and the exact output expected for it. The name becomes
// part of the GoogleTest name, so it must be unique and made of letters and digits only.
struct Case {
    const char *name;
    // The size the first hop is compared with: 9000 here and 1500 at hop 1 gives a line for hop 1,
    // while 1500 and 1500 gives none.
    int interfaceMtu;
    // In ascending hop order. A silent hop is left out, so numbers may jump from 1 to 3, and the
    // list is empty when no hop answered.
    QList<PathMtuEvent::Hop> hops;
    // A near end numbered 0 with a default address stands for this host, which the text then names
    // instead of a hop.
    std::optional<PathMtuEvent::BlackHole> blackHole;
    bool stopped;
    QStringList lines;
    // Runs parallel to lines: entry i is the style of line i, so both lists need the same length.
    QList<TextStyle> styles;
};

// Adds the ending that the expected lines share, so a row spells out only its own text and braces.
QString reached(const char *text)
{
    return QString::fromUtf8(text) + QStringLiteral(" \\par }");
}

class PathMtuLinesTest : public testing::TestWithParam<Case> {};

TEST_P(PathMtuLinesTest, Lines)
{
    const Case &c = GetParam();
    PathMtuEvent event;
    event.run.kind = RunKind::Trace;
    // Must be the first round, because a later one formats to nothing and the rows expecting lines
    // would fail.
    event.run.round = 1;
    event.interfaceMtu = c.interfaceMtu;
    event.hops = c.hops;
    event.blackHole = c.blackHole;
    event.stopped = c.stopped;

    QStringList texts;
    QList<TextStyle> styles;
    for (const FormattedLine &line : formatProbeEvent(ProbeEvent(event))) {
        texts.append(line.text);
        styles.append(line.style);
        EXPECT_FALSE(line.stamped);
    }
    // Whole lists are compared, so a missing, extra or reordered line fails too, and a row with
    // empty lists demands no output.
    EXPECT_EQ(texts, c.lines);
    EXPECT_EQ(styles, c.styles);
}

// In TwoSmallerLinks the sizes run 1500, 1500, 1400, 1280, 1280: hops 3 and 4 each drop below the
// size before them and get a line, while hop 5 repeats 1280 and gets none. A black hole's line
// comes after the MTU lines, styled as a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathMtuLinesTest,
    testing::Values(
        Case{"TwoSmallerLinks",
             1500,
             {hop(1, "198.18.0.1", 1500), hop(2, "198.18.140.2", 1500), hop(3, "198.18.141.2", 1400),
              hop(4, "198.18.142.2", 1280), hop(5, "198.18.143.2", 1280)},
             std::nullopt,
             false,
             {reached("{Path MTU 1400 from hop 3 (198.18.141.2)}"), reached("{Path MTU 1280 from hop 4 (198.18.142.2)}")},
             {TextStyle::Plain, TextStyle::Plain}},
        Case{"TheFirstHopIsSmaller",
             9000,
             {hop(1, "2001:db8::1", 1500), hop(2, "2001:db8:1::2", 1500)},
             std::nullopt,
             false,
             {reached("{Path MTU 1500 from hop 1 (2001:db8::1)}")},
             {TextStyle::Plain}},
        // A silent hop between two answering ones settles nothing and
        // breaks nothing.
        Case{"NoSmallerLink",
             1500,
             {hop(1, "198.18.0.1", 1500), hop(3, "198.18.2.2", 1500)},
             std::nullopt,
             false,
             {reached("{Path MTU 1500 all the way (this host's interface)}")},
             {TextStyle::Plain}},
        Case{"BlackHoleBetweenTwoRouters",
             1500,
             {hop(1, "198.18.0.1", 1500), hop(2, "198.18.140.2", 1500), hop(3, "198.18.144.2", 1500),
              hop(4, "198.18.145.2", 1280)},
             PathMtuEvent::BlackHole{3, address("198.18.144.2"), 4, address("198.18.145.2"), 1280},
             false,
             {reached("{Path MTU 1280 from hop 4 (198.18.145.2)}"),
              reached("{PMTU black hole between hop 3 (198.18.144.2) and hop 4 (198.18.145.2): packets over 1280 "
                      "bytes vanish}")},
             {TextStyle::Plain, TextStyle::Failure}},
        Case{"BlackHoleRightAfterThisHost",
             1500,
             {hop(1, "2001:db8::1", 1280)},
             PathMtuEvent::BlackHole{0, platform::IpAddress(), 1, address("2001:db8::1"), 1280},
             false,
             {reached("{Path MTU 1280 from hop 1 (2001:db8::1)}"),
              reached("{PMTU black hole between this host and hop 1 (2001:db8::1): packets over 1280 bytes "
                      "vanish}")},
             {TextStyle::Plain, TextStyle::Failure}},
        Case{"NoHopSettled", 1500, {}, std::nullopt, false,
             {reached("{Path MTU not found: no hop answered its probes}")}, {TextStyle::Failure}},
        // The trace's cancel line says why: nothing half found.
        Case{"Stopped", 1500, {hop(1, "198.18.0.1", 1400)}, std::nullopt, true, {}, {}}),
    [](const testing::TestParamInfo<Case> &testInfo) { return std::string(testInfo.param.name); });

// A repeated trace's later rounds show nothing in the Results pane, as their
// rows do not.
TEST(PathMtuLines, LaterRoundsOfARepeatedTraceShowNothing)
{
    PathMtuEvent event;
    event.run.kind = RunKind::Trace;
    event.run.round = 2;
    event.interfaceMtu = 1500;
    // A drop from 1500 to 1400 would earn a line in round 1, so the empty result comes from the
    // round number alone.
    event.hops = {hop(1, "198.18.0.1", 1400)};
    EXPECT_TRUE(formatProbeEvent(ProbeEvent(event)).isEmpty());
}

} // namespace
