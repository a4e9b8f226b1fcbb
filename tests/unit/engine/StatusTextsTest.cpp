#include "output/EchoStatusText.h"
#include "res/WinsockErrorText.h"

#include <gtest/gtest.h>

struct EchoStatusCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    quint32 status;
    // Decides the text for status 0 only, among these rows: the fragment hint when true, the
    // unknown reason when false. Status 11010 reads TIMED OUT either way.
    bool dontFragment;
    QString expected;
};

class EchoStatusTextTest : public ::testing::TestWithParam<EchoStatusCase> {};

TEST_P(EchoStatusTextTest, Text)
{
    EXPECT_EQ(EchoStatusText(GetParam().status, GetParam().dontFragment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EchoStatusTextTest,
    ::testing::Values(
        EchoStatusCase{"TimedOut", 11010, false, "TIMED OUT"},
        EchoStatusCase{"TtlExpired", 11013, false, "ERROR - IP TTL EXPIRED IN TRANSIT"},
        EchoStatusCase{"HostUnreachable", 11003, true, "ERROR - IP DESTINATION HOST UNREACHABLE"},
        EchoStatusCase{"PacketTooBig", 11009, false, "ERROR - IP PACKET TOO BIG"},
        EchoStatusCase{"GeneralFailure", 11050, false, "ERROR - IP GENERAL FAILURE"},
        EchoStatusCase{"Pending", 11255, false, "ERROR - IP PENDING"},
        EchoStatusCase{"GapAfterUnload", 11023, false, "ERROR - UNKNOWN REASON"},
        EchoStatusCase{"ZeroWithoutDontFragment", 0, false, "ERROR - UNKNOWN REASON"},
        EchoStatusCase{"ZeroWithDontFragment", 0, true,
                       "ERROR - PACKET MAY NEED TO FRAGMENT - UNCHECK THE \"DON'T FRAGMENT\" OPTION"},
        EchoStatusCase{"TimedOutWithDontFragment", 11010, true, "TIMED OUT"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(WinsockErrorTextTest, KnownAndUnknownCodes)
{
    EXPECT_EQ(WinsockErrorText(11001), "Host not found");
    EXPECT_EQ(WinsockErrorText(10004), "Interrupted system call");
    EXPECT_EQ(WinsockErrorText(10101), "Disconnect");
    EXPECT_EQ(WinsockErrorText(10000), "Not a WinSock error");
    // Zero gets the same fallback as an unlisted code, not a success text.
    EXPECT_EQ(WinsockErrorText(0), "Not a WinSock error");
}
