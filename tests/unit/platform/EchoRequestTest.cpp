#include "platform/EchoTypes.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace platform;

namespace {

// What goes on the wire for a request: its payload and how it may be
// fragmented, with and without a path MTU probe's total size.
struct RequestCase {
    std::string name;
    const char *destination;
    QByteArray data;
    bool dontFragment;
    int packetSize;
    QByteArray payload;
    Fragmentation fragmentation;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const RequestCase &row, std::ostream *os)
{
    *os << row.name;
}

class EchoRequestOnTheWire : public testing::TestWithParam<RequestCase> {};

TEST_P(EchoRequestOnTheWire, FitsThePayloadAndPicksTheFragmentation)
{
    const RequestCase &row = GetParam();
    EchoRequest request;
    request.destination = IpAddress::parse(QString::fromLatin1(row.destination)).value();
    request.data = row.data;
    request.dontFragment = row.dontFragment;
    request.packetSize = row.packetSize;
    EXPECT_EQ(request.payload(), row.payload);
    EXPECT_EQ(request.fragmentation(), row.fragmentation);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EchoRequestOnTheWire,
    testing::Values(
        RequestCase{"PlainRequestKeepsItsData", "198.18.1.1", "Vel", false, 0, "Vel", Fragmentation::Allowed},
        RequestCase{"DontFragment", "198.18.1.1", "Vel", true, 0, "Vel", Fragmentation::DontFragment},
        // 20 bytes of IPv4 header, 8 of ICMP: 40 in all leaves 12 of data.
        RequestCase{"ProbePadsWithZeros", "198.18.1.1", "Vel", false, 40, QByteArray("Vel\0\0\0\0\0\0\0\0\0", 12),
                    Fragmentation::ProbeMtu},
        RequestCase{"ProbeCutsLongerData", "198.18.1.1", "abcdefghij", true, 32, "abcd", Fragmentation::ProbeMtu},
        RequestCase{"ProbeOfTheHeadersAlone", "198.18.1.1", "Vel", false, 28, "", Fragmentation::ProbeMtu},
        RequestCase{"ProbeBelowTheHeaders", "198.18.1.1", "Vel", false, 10, "", Fragmentation::ProbeMtu},
        // 40 bytes of IPv6 header.
        RequestCase{"Ipv6ProbeCountsItsLongerHeader", "2001:db8:1::1", "Vel", false, 52, QByteArray("Vel\0", 4),
                    Fragmentation::ProbeMtu}),
    [](const testing::TestParamInfo<RequestCase> &testInfo) { return testInfo.param.name; });

} // namespace
