/*
 * Turns ping texts into echo request bytes and checks size, leading bytes and the zero bytes at
 * the end. Each case sets a text against a total size, which is the data length plus two.
 */
#include "engine/EchoRequestData.h"
#include "settings/ProbeSettings.h"

#include <gtest/gtest.h>

struct RequestCase {
    const char *name;
    QString pingData;
    int expectedRequestSize;
    QByteArray expectedStart;
};

class EchoRequestDataTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(EchoRequestDataTest, BuildsRequest)
{
    const RequestCase &c = GetParam();
    const EchoRequestData data = EchoRequestData::fromPingData(c.pingData);
    EXPECT_EQ(data.requestSize(), c.expectedRequestSize);
    // Cut to the length of the expectation, so the default banner is compared by its first ten
    // characters. An empty expectation matches anything, which leaves "Empty" to the size check.
    const QByteArray start(reinterpret_cast<const char *>(data.bytes.data()), c.expectedStart.size());
    EXPECT_EQ(start, c.expectedStart);
    // The two bytes after the data are zero.
    EXPECT_EQ(data.bytes[data.dataLength], 0);
    EXPECT_EQ(data.bytes[data.dataLength + 1], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EchoRequestDataTest,
    ::testing::Values(
        RequestCase{"DefaultBanner", ProbeSettings::defaultPingData(), 66, "ReRuza 3.0"},
        RequestCase{"Empty", "", 2, ""},
        RequestCase{"Exactly5000", QString(5000, QLatin1Char('x')), 5002, "xxxx"},
        RequestCase{"Over5000SendsVel", QString(5001, QLatin1Char('x')), 5, "Vel"},
        RequestCase{"Over5000Long", QString(6000, QLatin1Char('y')), 5, "Vel"},
        // U+0100 has a zero low byte: the data ends before it.
        RequestCase{"ZeroLowByteEndsData", QString::fromUtf16(u"ab\u0100cd"), 4, "ab"},
        // Only the low byte of each character is sent.
        RequestCase{"LowByteOnly", QString::fromUtf16(u"\u0141z"), 4, "\x41z"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(ProbeSettingsTest, DefaultBannerIs64Characters)
{
    // The "DefaultBanner" case rests on this length: 64 characters and the two zero bytes make its
    // 66.
    EXPECT_EQ(ProbeSettings::defaultPingData().size(), 64);
}
