/*
 * Checks the start-up record and the host name call against the live machine. Expected values come
 * from uname, getrlimit, gethostname and the C library at run time, so they follow whatever system
 * runs the tests. Version negotiation is a table of cases fed through one parameterised test.
 */
#include "platform/NetworkInfo.h"
#include "platform/SocketError.h"

#include <gtest/gtest.h>

#include <gnu/libc-version.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

using platform::StartupRecord;

TEST(NetworkInfoTest, StartupRecordDescribesTheRunningSystem)
{
    StartupRecord record;
    // Fatal on failure, because the field checks below mean nothing without a filled record.
    ASSERT_EQ(platform::startupSocketLayer(0x0101, record), 0);

    EXPECT_EQ(record.version, 0x0101);
    EXPECT_EQ(record.highVersion, 0x0101);
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    EXPECT_TRUE(record.description.startsWith(QByteArray(system.sysname) + ' ' + system.release))
        << record.description.constData();
    EXPECT_TRUE(record.description.endsWith(QByteArray("GNU C Library ") + gnu_get_libc_version()))
        << record.description.constData();
    EXPECT_LE(record.description.size(), 256);
    EXPECT_EQ(record.systemStatus, QByteArray("Running on ") + system.machine);

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The soft limit is capped at 0xFFFF: 1024 stays 1024, while an unlimited setting gives 65535.
    EXPECT_EQ(record.maxSockets, std::min<rlim_t>(limit.rlim_cur, 0xFFFF));
    EXPECT_EQ(record.maxDatagram, 65507);
}

// With the major version in the low byte, 0x0201 asks for 1.2 and is granted 1.1, while 0x0001
// asks for 1.0 and is refused.
struct VersionCase {
    const char *name;
    quint16 requested;
    int result;
    quint16 granted;
};

class StartupVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(StartupVersionTest, Negotiates)
{
    StartupRecord record;
    EXPECT_EQ(platform::startupSocketLayer(GetParam().requested, record), GetParam().result);
    // Checked after a refusal too, where the version must be 0.
    EXPECT_EQ(record.version, GetParam().granted);
}

// Versions are 16-bit: low byte major, high byte minor.
INSTANTIATE_TEST_SUITE_P(
    Versions, StartupVersionTest,
    ::testing::Values(VersionCase{"OnePointOne", 0x0101, 0, 0x0101},
                      VersionCase{"TwoPointTwoGetsOnePointOne", 0x0202, 0, 0x0101},
                      VersionCase{"OnePointTwoGetsOnePointOne", 0x0201, 0, 0x0101},
                      VersionCase{"OnePointZeroRefused", 0x0001, 10092, 0},
                      VersionCase{"ZeroRefused", 0x0000, 10092, 0}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(NetworkInfoTest, LocalHostNameIsTheSystemHostName)
{
    char expected[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(expected, sizeof expected), 0);
    QByteArray name;
    EXPECT_EQ(platform::localHostName(name, HOST_NAME_MAX + 1), 0);
    EXPECT_EQ(name, QByteArray(expected));
}

TEST(NetworkInfoTest, NameLongerThanTheBufferFailsWithWhatFitted)
{
    char full[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(full, sizeof full), 0);
    const int length = int(std::strlen(full));
    ASSERT_GT(length, 0);
    // Room for the name but not for its terminating NUL.
    QByteArray name;
    // A name such as "box" needs 4 bytes with its NUL, but only 3 are offered.
    EXPECT_EQ(platform::localHostName(name, length), platform::SocketError::BadAddress);
    // Any prefix passes, including an empty one.
    EXPECT_TRUE(QByteArray(full).startsWith(name)) << name.constData();
}
