#include "platform/IcmpExtensions.h"
#include "platform/IcmpPacket.h"
#include "tests/unit/platform/IcmpTestBytes.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using icmp::Extensions;
using icmp::InterfaceInfo;
using icmp::InterfaceRole;
using icmp::MplsLabel;

namespace {

using namespace icmptest;

// The original datagram field as RFC 4884 wants it before extensions:
// zero-padded to 128 bytes.
Bytes padded(Bytes quote)
{
    quote.resize(icmp::MinOriginalDatagram, 0x00);
    return quote;
}

IpAddress v4(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

IpAddress v6(const char *text)
{
    std::array<std::uint8_t, 16> bytes{};
    inet_pton(AF_INET6, text, bytes.data());
    return IpAddress::fromV6(bytes);
}

// --- Extension structures (RFC 4884 7), each with its header ---

const Bytes MplsOneEntry = {
    0x20, 0x00, 0xdd, 0xf4, // version 2, reserved; checksum
    0x00, 0x08, 0x01, 0x01, // object: length 8, class 1 MPLS, c-type 1 incoming stack
    0x00, 0x01, 0x01, 0x01, //   label 16, TC 0, S 1; TTL 1
};

const Bytes MplsThreeEntries = {
    0x20, 0x00, 0x53, 0x34, // version 2, reserved; checksum
    0x00, 0x10, 0x01, 0x01, // object: length 16, class 1 MPLS, c-type 1
    0x00, 0x3e, 0x8a, 0xfe, //   label 1000, TC 5, S 0; TTL 254
    0x00, 0x7d, 0x00, 0x01, //   label 2000, TC 0, S 0; TTL 1
    0xff, 0xff, 0xff, 0xff, //   label 1048575, TC 7, S 1; TTL 255
};

const Bytes InterfaceEverything = {
    0x20, 0x00, 0x31, 0x0e, // version 2, reserved; checksum
    0x00, 0x1c, 0x02, 0x0f, // object: length 28, class 2 interface, c-type: incoming, I A N M
    0x00, 0x00, 0x00, 0x03, //   ifIndex 3
    0x00, 0x01, 0x00, 0x00, //   address sub-object: AFI 1 (IPv4), reserved
    0xc6, 0x12, 0x01, 0x01, //     198.18.1.1
    0x08, 't', 'o', '-',    //   name sub-object: length 8, "to-h1"
    'h', '1', 0x00, 0x00,   //     and two NULs of padding
    0x00, 0x00, 0x05, 0xdc, //   MTU 1500
};

const Bytes InterfaceNameOnly = {
    0x20, 0x00, 0xf2, 0x12, // version 2, reserved; checksum
    0x00, 0x18, 0x02, 0x02, // object: length 24, class 2 interface, c-type: incoming, N
    0x14, 't', 'o', '-',    //   name sub-object: length 20 (as Linux sends IFNAMSIZ), "to-h1"
    'h', '1', 0x00, 0x00,   //     NUL-padded
    0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,
};

const Bytes InterfaceOutgoingIpv6 = {
    0x20, 0x00, 0xaf, 0x93, // version 2, reserved; checksum
    0x00, 0x1c, 0x02, 0x8c, // object: length 28, class 2 interface, c-type: outgoing, I A
    0x00, 0x00, 0x00, 0x07, //   ifIndex 7
    0x00, 0x02, 0x00, 0x00, //   address sub-object: AFI 2 (IPv6), reserved
    0x20, 0x01, 0x0d, 0xb8, //     2001:db8:1::1
    0x00, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01,
};

const Bytes UnknownClassThenMpls = {
    0x20, 0x00, 0x3d, 0x4e, // version 2, reserved; checksum
    0x00, 0x08, 0x03, 0x01, // object: length 8, class 3 (interface identification), skipped
    0xde, 0xad, 0xbe, 0xef,
    0x00, 0x08, 0x01, 0x01, // object: length 8, class 1 MPLS, c-type 1
    0x00, 0x01, 0x01, 0x01, //   label 16, TC 0, S 1; TTL 1
};

const Bytes MplsAndInterface = {
    0x20, 0x00, 0xd6, 0xdc, // version 2, reserved; checksum
    0x00, 0x08, 0x01, 0x01, // object: length 8, class 1 MPLS, c-type 1
    0x00, 0x01, 0x01, 0x01, //   label 16, TC 0, S 1; TTL 1
    0x00, 0x0c, 0x02, 0x09, // object: length 12, class 2 interface, c-type: incoming, I M
    0x00, 0x00, 0x00, 0x03, //   ifIndex 3
    0x00, 0x00, 0x05, 0x00, //   MTU 1280
};

// Sets an object's field and the structure's checksum to 0 ("none sent"),
// so that the row fails for its field and not for the checksum.
Bytes unchecked(Bytes structure, std::size_t index, quint8 value)
{
    structure.at(index) = value;
    structure.at(2) = structure.at(3) = 0;
    return structure;
}

const MplsLabel Label16{16, 0, true, 1};
const InterfaceInfo IncomingToH1{InterfaceRole::Incoming, 3u, v4("198.18.1.1"), "to-h1", 1500u};

struct StructureCase {
    std::string name;
    Bytes structure;
    Extensions expected;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const StructureCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpExtensionStructure : public testing::TestWithParam<StructureCase> {};

TEST_P(IcmpExtensionStructure, DecodesAllOrNothing)
{
    // An exact-size heap copy, so that AddressSanitizer sees a read past it.
    const Bytes structure = GetParam().structure;
    EXPECT_EQ(icmp::decodeExtensionStructure(structure), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpExtensionStructure,
    testing::Values(
        StructureCase{"MplsOneEntry", MplsOneEntry, {{Label16}, {}}},
        StructureCase{"MplsThreeEntries", MplsThreeEntries,
                      {{{1000, 5, false, 254}, {2000, 0, false, 1}, {1048575, 7, true, 255}}, {}}},
        StructureCase{"InterfaceWithIndexAddressNameAndMtu", InterfaceEverything, {{}, {IncomingToH1}}},
        StructureCase{"InterfaceWithNameOnly", InterfaceNameOnly,
                      {{}, {{InterfaceRole::Incoming, std::nullopt, std::nullopt, "to-h1", std::nullopt}}}},
        StructureCase{"OutgoingInterfaceWithIpv6AddressNoName", InterfaceOutgoingIpv6,
                      {{}, {{InterfaceRole::Outgoing, 7u, v6("2001:db8:1::1"), "", std::nullopt}}}},
        StructureCase{"UnknownClassIsSkippedByItsLength", UnknownClassThenMpls, {{Label16}, {}}},
        StructureCase{"MplsAndInterfaceTogether", MplsAndInterface,
                      {{Label16}, {{InterfaceRole::Incoming, 3u, std::nullopt, "", 1280u}}}},
        StructureCase{"ZeroChecksumMeansNoneWasSent", unchecked(MplsOneEntry, 11, 0x05),
                      {{{16, 0, true, 5}}, {}}},
        StructureCase{"HeaderWithoutObjects", {0x20, 0x00, 0xdf, 0xff}, {}},
        // Everything below yields nothing at all.
        StructureCase{"BadChecksum", withByte(MplsOneEntry, 3, 0xf5), {}},
        StructureCase{"Version1", unchecked(MplsOneEntry, 0, 0x10), {}},
        StructureCase{"CutInsideTheHeader", truncated(MplsOneEntry, 3), {}},
        StructureCase{"CutInsideAnObjectHeader", unchecked(truncated(MplsOneEntry, 6), 2, 0), {}},
        StructureCase{"TruncatedObject", unchecked(truncated(MplsThreeEntries, 16), 2, 0), {}},
        StructureCase{"ObjectLengthBelowItsHeader", unchecked(MplsOneEntry, 5, 0x02), {}},
        StructureCase{"ObjectLengthZero", unchecked(MplsOneEntry, 5, 0x00), {}},
        StructureCase{"ObjectLengthBeyondTheStructure", unchecked(MplsOneEntry, 5, 0x0c), {}},
        StructureCase{"MplsStackWithoutEntries", unchecked(truncated(MplsOneEntry, 8), 5, 0x04), {}},
        StructureCase{"MplsEntryCutShort", unchecked(truncated(MplsOneEntry, 10), 5, 0x06), {}},
        StructureCase{"InterfaceFlagsPromiseAMissingMtu", unchecked(truncated(InterfaceEverything, 28), 5, 0x18), {}},
        StructureCase{"InterfaceBytesBeyondItsFlags", unchecked(InterfaceEverything, 7, 0x0e), {}},
        StructureCase{"AddressOfUnknownFamily", unchecked(InterfaceEverything, 13, 0x03), {}},
        StructureCase{"NameLengthNotAMultipleOfFour", unchecked(InterfaceEverything, 20, 0x07), {}},
        StructureCase{"NameLengthBeyondTheObject", unchecked(InterfaceEverything, 20, 0x10), {}},
        StructureCase{"NameLengthZero", unchecked(InterfaceNameOnly, 8, 0x00), {}},
        StructureCase{"UnknownClassCutShort", unchecked(truncated(UnknownClassThenMpls, 10), 5, 0x08), {}}),
    [](const testing::TestParamInfo<StructureCase> &testInfo) { return testInfo.param.name; });

// Every prefix of every structure: decoding stays inside the bytes given.
TEST(IcmpExtensionStructure, NeverReadsBeyondAnyPrefix)
{
    for (const Bytes &structure : {MplsThreeEntries, InterfaceEverything, InterfaceOutgoingIpv6, MplsAndInterface}) {
        for (std::size_t size = 0; size < structure.size(); ++size)
            icmp::decodeExtensionStructure(Bytes(structure.begin(), structure.begin() + std::ptrdiff_t(size)));
    }
}

// --- Whole answers: the length field finds the structure ---

// Our echo request to 198.18.1.2 (id 0x1234, seq 7) as a router quotes it.
const Bytes QuotedEchoRequest = {
    0x45, 0x00, 0x00, 0x21, // IP: version 4, IHL 5; total length 33
    0x00, 0x01, 0x40, 0x00, //   identification; DF
    0x01, 0x01, 0xec, 0xb2, //   TTL 1; ICMP; header checksum
    0xc6, 0x12, 0x00, 0x02, //   source 198.18.0.2
    0xc6, 0x12, 0x01, 0x02, //   destination 198.18.1.2
    0x08, 0x00, 0x23, 0x5f, // ICMP: echo request; checksum
    0x12, 0x34, 0x00, 0x07, //   identifier 0x1234, sequence 7
};

// Time exceeded; the ICMP checksum is written by withChecksum().
Bytes timeExceeded(quint8 lengthWords)
{
    return {0x0b, 0x00,                    // type 11 time exceeded, code 0
            0x00, 0x00,                    // checksum
            0x00, lengthWords, 0x00, 0x00}; // unused; length in 32-bit words; unused
}

// Fragmentation needed naming an MTU of 1280.
Bytes fragmentationNeeded(quint8 lengthWords)
{
    return {0x03, 0x04,                    // type 3 unreachable, code 4 fragmentation needed
            0x00, 0x00,                    // checksum
            0x00, lengthWords, 0x05, 0x00}; // unused; length in 32-bit words; next-hop MTU 1280
}

Bytes hopLimitExceeded(quint8 lengthWords)
{
    return {0x03, 0x00,                    // type 3 time exceeded, code 0 hop limit
            0x00, 0x00,                    // checksum (the kernel's business)
            lengthWords, 0x00, 0x00, 0x00}; // length in 64-bit words; unused
}

Bytes unreachable6(quint8 lengthWords)
{
    return {0x01, 0x03,                    // type 1 unreachable, code 3 address
            0x00, 0x00,                    // checksum
            lengthWords, 0x00, 0x00, 0x00}; // length in 64-bit words; unused
}

struct MessageCase {
    std::string name;
    IpAddress::Family family = IpAddress::Family::V4;
    Bytes message;
    Extensions expected;
    std::uint32_t mtu = 0;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const MessageCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpMultipartAnswer : public testing::TestWithParam<MessageCase> {};

// Whatever becomes of the extensions, the answer keeps its quote, and with
// it its match to the request.
TEST_P(IcmpMultipartAnswer, CarriesItsExtensionsAndStillAnswers)
{
    const MessageCase &row = GetParam();
    const bool isV6 = row.family == IpAddress::Family::V6;
    const Bytes message = isV6 ? row.message : withChecksum(row.message);
    const auto msg = isV6 ? icmp::parseIcmp6Message(message) : icmp::parseIcmpMessage(message);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->extensions, row.expected);
    EXPECT_EQ(msg->mtu, row.mtu);
    const icmp::EchoRequestKey key = isV6 ? icmp::EchoRequestKey{v6("2001:db8:1::2"), 0x1234, 9}
                                          : icmp::EchoRequestKey{v4("198.18.1.2"), 0x1234, 7};
    EXPECT_TRUE(icmp::answers(*msg, key));
}

constexpr auto V6 = IpAddress::Family::V6;

INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpMultipartAnswer,
    testing::Values(
        MessageCase{"TimeExceededWithMpls", {}, cat({timeExceeded(32), padded(QuotedEchoRequest), MplsOneEntry}),
                    {{Label16}, {}}},
        MessageCase{"TimeExceededWithInterface", {},
                    cat({timeExceeded(32), padded(QuotedEchoRequest), InterfaceEverything}), {{}, {IncomingToH1}}},
        // RFC 4884 lets the original datagram be longer than 128 bytes.
        MessageCase{"OriginalDatagramLongerThan128", {},
                    cat({timeExceeded(33), padded(QuotedEchoRequest), Bytes(4, 0x00), MplsOneEntry}), {{Label16}, {}}},
        MessageCase{"FragmentationNeededWithMplsKeepsItsMtu", {},
                    cat({fragmentationNeeded(32), padded(QuotedEchoRequest), MplsThreeEntries}),
                    {{{1000, 5, false, 254}, {2000, 0, false, 1}, {1048575, 7, true, 255}}, {}}, 1280},
        MessageCase{"FragmentationNeededWithoutExtensions", {}, cat({fragmentationNeeded(0), QuotedEchoRequest}), {},
                    1280},
        MessageCase{"LegacyAnswer", {}, cat({timeExceeded(0), QuotedEchoRequest}), {}},
        // A structure at 128 bytes with a zero length field (as some routers
        // sent before RFC 4884) is not taken on trust.
        MessageCase{"ZeroLengthFieldWithStructureBehind", {},
                    cat({timeExceeded(0), padded(QuotedEchoRequest), MplsOneEntry}), {}},
        MessageCase{"LengthFieldBelow128Bytes", {},
                    cat({timeExceeded(7), padded(QuotedEchoRequest), MplsOneEntry}), {}},
        MessageCase{"LengthFieldWrongByOneWord", {},
                    cat({timeExceeded(31), padded(QuotedEchoRequest), MplsOneEntry}), {}},
        MessageCase{"LengthFieldBeyondTheMessage", {},
                    cat({timeExceeded(40), padded(QuotedEchoRequest), MplsOneEntry}), {}},
        MessageCase{"LengthFieldWithNothingBehind", {}, cat({timeExceeded(32), padded(QuotedEchoRequest)}), {}},
        MessageCase{"TruncatedObject", {},
                    cat({timeExceeded(32), padded(QuotedEchoRequest), unchecked(truncated(MplsThreeEntries, 16), 2, 0)}),
                    {}},
        MessageCase{"BadExtensionChecksum", {},
                    cat({timeExceeded(32), padded(QuotedEchoRequest), withByte(MplsOneEntry, 3, 0xf5)}), {}},
        MessageCase{"V6HopLimitExceededWithInterface", V6,
                    cat({hopLimitExceeded(16), padded(Quoted6EchoRequest), InterfaceOutgoingIpv6}),
                    {{}, {{InterfaceRole::Outgoing, 7u, v6("2001:db8:1::1"), "", std::nullopt}}}},
        MessageCase{"V6UnreachableWithMplsAndName", V6,
                    cat({unreachable6(16), padded(Quoted6EchoRequest), MplsAndInterface}),
                    {{Label16}, {{InterfaceRole::Incoming, 3u, std::nullopt, "", 1280u}}}},
        // Counted in 64-bit words: 32 would be 256 bytes, beyond the message.
        MessageCase{"V6LengthCountedInIpv4Words", V6,
                    cat({hopLimitExceeded(32), padded(Quoted6EchoRequest), MplsOneEntry}), {}},
        MessageCase{"V6LengthInTheIpv4Byte", V6,
                    cat({withByte(hopLimitExceeded(0), 5, 16), padded(Quoted6EchoRequest), MplsOneEntry}), {}},
        MessageCase{"V6LegacyAnswer", V6, cat({hopLimitExceeded(0), Quoted6EchoRequest}), {}},
        MessageCase{"V6TruncatedObject", V6,
                    cat({hopLimitExceeded(16), padded(Quoted6EchoRequest),
                         unchecked(truncated(InterfaceEverything, 30), 2, 0)}),
                    {}},
        MessageCase{"V6PacketTooBigNamesItsMtu", V6,
                    cat({{0x02, 0x00, 0x00, 0x00, // type 2 packet too big; checksum
                          0x00, 0x00, 0x05, 0x78}, // MTU 1400
                         Quoted6EchoRequest}),
                    {}, 1400}),
    [](const testing::TestParamInfo<MessageCase> &testInfo) { return testInfo.param.name; });

// A raw socket's packet: the IP total length, not the buffer, ends the
// structure, so padding after it cannot spoil the checksum or the objects.
TEST(IcmpMultipartAnswer, RawPacketEndsAtItsTotalLength)
{
    const Bytes message = withChecksum(cat({timeExceeded(32), padded(QuotedEchoRequest), MplsOneEntry}));
    const quint16 total = quint16(20 + message.size());
    const Bytes ipHeader = {
        0x45, 0x00, quint8(total >> 8), quint8(total), // version 4, IHL 5; total length
        0x00, 0x02, 0x00, 0x00, // identification; no flags
        0x40, 0x01, 0x00, 0x00, // TTL 64; protocol ICMP; header checksum (not checked)
        0xc6, 0x12, 0x00, 0x01, // source 198.18.0.1
        0xc6, 0x12, 0x00, 0x02, // destination 198.18.0.2
    };
    const auto msg = icmp::parseIpPacket(cat({ipHeader, message, {0x00, 0x00, 0x00, 0x00}}));
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->extensions, (Extensions{{Label16}, {}}));
    EXPECT_EQ(msg->source, v4("198.18.0.1"));
}

} // namespace
