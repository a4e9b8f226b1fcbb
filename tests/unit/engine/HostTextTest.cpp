#include "engine/HostText.h"

#include <gtest/gtest.h>

using namespace HostText;

struct NormalizeCase {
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
    [](const auto &info) { return std::string(info.param.name); });

struct AddressCase {
    const char *name;
    QString input;
    quint32 expected; // network byte order
};

constexpr quint32 addr(int a, int b, int c, int d)
{
    return quint32(a) | quint32(b) << 8 | quint32(c) << 16 | quint32(d) << 24;
}

class ParseAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddressTest, Parses)
{
    EXPECT_EQ(parseDottedAddress(GetParam().input), GetParam().expected);
}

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
    [](const auto &info) { return std::string(info.param.name); });

TEST(DottedAddressTest, FormatsNetworkOrder)
{
    EXPECT_EQ(dottedAddress(addr(198, 18, 4, 2)), "198.18.4.2");
    EXPECT_EQ(dottedAddress(0), "0.0.0.0");
}
