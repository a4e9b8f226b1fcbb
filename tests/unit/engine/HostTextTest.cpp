#include "engine/HostText.h"

#include <gtest/gtest.h>

using namespace HostText;

struct NormalizeCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // nothing but letters, digits and underscores.
    const char *name;
    QString input;
    QString expected;
};

class NormalizeHostTextTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeHostTextTest, Normalizes)
{
    EXPECT_EQ(NormalizeHostText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeHostTextTest,
    ::testing::Values(
        NormalizeCase{"Plain", "example.test", "example.test"},
        NormalizeCase{"BlanksAround", "  127.0.0.1 \t", "127.0.0.1"},
        NormalizeCase{"BlanksOnly", "    ", ""},
        NormalizeCase{"HttpPrefixAndBlanks", "  http://example.test ", "example.test"},
        NormalizeCase{"HttpAnywhere", "ahttp://b http://c", "ab c"},
        NormalizeCase{"HttpIsCaseSensitive", "HTTP://example.test", "HTTP://example.test"},
        // One left-to-right pass: the text the removal leaves behind stays.
        NormalizeCase{"SinglePass", "hthttp://tp://x", "http://x"},
        NormalizeCase{"NewlineAndNonBreakingSpace", QString::fromUtf8("\xc2\xa0host\n"), "host"},
        NormalizeCase{"InnerBlanksKept", " a b ", "a b"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

struct AddressCase {
    const char *name;
    QString input;
    quint32 expected; // network byte order
};

// Puts the first part in the lowest byte, so on a little-endian machine the bytes lie in memory in
// network order: addr(127, 0, 0, 1) is 0x0100007F.
constexpr quint32 addr(int a, int b, int c, int d)
{
    // Each part is converted to unsigned before its shift; shifting an int of 128 or more left by
    // 24 would not fit a signed 32-bit value.
    return quint32(a) | quint32(b) << 8 | quint32(c) << 16 | quint32(d) << 24;
}

class ParseAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddressTest, Parses)
{
    EXPECT_EQ(parseDottedAddress(GetParam().input), GetParam().expected);
}

// Just four plain decimal parts count as an address. Short and hexadecimal forms, which inet_addr
// would accept, yield NoAddress here, and so does the all-ones address.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseAddressTest,
    ::testing::Values(AddressCase{"Loopback", "127.0.0.1", addr(127, 0, 0, 1)},
                      AddressCase{"ShortFormIsAName", "127.1", NoAddress},
                      AddressCase{"HexFormIsAName", "0x7f.0.0.1", NoAddress},
                      AddressCase{"AddressThenWordIsAName", "10.0.0.1 foo", NoAddress},
                      AddressCase{"TestNet", "198.18.4.2", addr(198, 18, 4, 2)},
                      AddressCase{"AllOnesIsNoAddress", "255.255.255.255", NoAddress},
                      AddressCase{"Name", "localhost", NoAddress},
                      AddressCase{"Empty", "", NoAddress},
                      AddressCase{"OutOfRangePart", "256.1.1.1", NoAddress},
                      AddressCase{"TrailingGarbage", "127.0.0.1x", NoAddress}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(DottedAddressTest, FormatsNetworkOrder)
{
    EXPECT_EQ(dottedAddress(addr(198, 18, 4, 2)), "198.18.4.2");
    EXPECT_EQ(dottedAddress(0), "0.0.0.0");
}

// Host texts of either family: what is an address (and which, shown back in
// its canonical text), and what is left to the name service.
struct HostAddressCase {
    const char *name;
    QString input;
    const char *expected; // the address's text; null: a name
};

class HostAddressTest : public ::testing::TestWithParam<HostAddressCase> {};

TEST_P(HostAddressTest, Parses)
{
    const auto address = parseAddress(GetParam().input);
    // A null expectation means the text must be refused; if it is accepted, the failure message
    // shows the address it was taken for.
    if (!GetParam().expected) {
        EXPECT_FALSE(address) << address->toString().toStdString();
        return;
    }
    // Must be an ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(address);
    EXPECT_EQ(address->toString(), QString::fromLatin1(GetParam().expected));
    // The text it shows reads back as the same address.
    EXPECT_EQ(parseAddress(address->toString()), address);
}

// Brackets are accepted around a bare IPv6 address, zone included, but not around IPv4, not
// unpaired and not with a port after them. The zone rows depend on the machine running the test:
// "lo" must exist, have index 1, and be the name shown for "%1".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostAddressTest,
    ::testing::Values(
        HostAddressCase{"DottedQuad", "198.18.4.2", "198.18.4.2"},
        HostAddressCase{"AllOnesIsAName", "255.255.255.255", nullptr},
        HostAddressCase{"ShortDottedIsAName", "127.1", nullptr},
        HostAddressCase{"V6Loopback", "::1", "::1"},
        HostAddressCase{"V6Documentation", "2001:db8::1", "2001:db8::1"},
        HostAddressCase{"V6FullFormShownShort", "2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
        HostAddressCase{"V6UpperCase", "2001:DB8::A", "2001:db8::a"},
        HostAddressCase{"V6InBrackets", "[2001:db8::1]", "2001:db8::1"},
        HostAddressCase{"V6LongestText", "2001:db8:1111:2222:3333:4444:5555:6666",
                        "2001:db8:1111:2222:3333:4444:5555:6666"},
        HostAddressCase{"V6ZoneByName", "fe80::1%lo", "fe80::1%lo"},
        HostAddressCase{"V6ZoneInBrackets", "[fe80::1%lo]", "fe80::1%lo"},
        HostAddressCase{"V6ZoneByIndex", "fe80::1%1", "fe80::1%lo"},
        HostAddressCase{"V6UnknownZoneIsAName", "fe80::1%nosuchif0", nullptr},
        HostAddressCase{"V6EmptyZoneIsAName", "fe80::1%", nullptr},
        HostAddressCase{"V6TooFewGroupsIsAName", "1:2:3", nullptr},
        HostAddressCase{"V6TwoGapsIsAName", "1::2::3", nullptr},
        HostAddressCase{"V6NineGroupsIsAName", "1:2:3:4:5:6:7:8:9", nullptr},
        HostAddressCase{"V6GroupTooLongIsAName", "2001:db8::12345", nullptr},
        HostAddressCase{"V4MappedIsAName", "::ffff:1.2.3.4", nullptr},
        HostAddressCase{"V6OpenBracketIsAName", "[::1", nullptr},
        HostAddressCase{"V6CloseBracketIsAName", "::1]", nullptr},
        HostAddressCase{"V4InBracketsIsAName", "[127.0.0.1]", nullptr},
        HostAddressCase{"V6WithPortIsAName", "[::1]:80", nullptr},
        HostAddressCase{"V6ThenWordIsAName", "::1 foo", nullptr},
        HostAddressCase{"V6NonLatinIsAName", QString::fromUtf8("::\xd9\xa1"), nullptr},
        HostAddressCase{"NameWithColon", "host:80", nullptr}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });
