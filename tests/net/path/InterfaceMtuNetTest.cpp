// Where a path MTU search starts: the MTU of the device the route to the
// destination leaves by, read from the device (not a path MTU the kernel
// cached), inside the namespace testbed. Skips outside it.

#include "tests/net/testbed/Topology.h"

#include "platform/InterfaceMtu.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using platform::IpAddress;

namespace {

IpAddress address(const char *text)
{
    return IpAddress::parse(QString::fromLatin1(text)).value();
}

int sysfsMtu(const std::string &device)
{
    std::ifstream file("/sys/class/net/" + device + "/mtu");
    int mtu = 0;
    file >> mtu;
    return mtu;
}

// Sets the device's MTU for the test's length (the testbed is the test's
// own), and back.
class DeviceMtu {
public:
    DeviceMtu(std::string device, int mtu) : m_device(std::move(device)), m_before(sysfsMtu(m_device))
    {
        m_ok = set(mtu);
    }
    ~DeviceMtu() { set(m_before); }
    bool ok() const { return m_ok; }

private:
    bool set(int mtu) const
    {
        const std::string command = "ip link set dev " + m_device + " mtu " + std::to_string(mtu);
        return std::system(command.c_str()) == 0;
    }

    std::string m_device;
    int m_before;
    bool m_ok = false;
};

class InterfaceMtuNetTest : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed";
    }
};

TEST_P(InterfaceMtuNetTest, IsTheMtuOfTheDeviceTheRouteLeavesBy)
{
    const IpAddress destination = address(GetParam());
    const auto device = platform::outgoingDevice(destination);
    ASSERT_TRUE(device);
    EXPECT_NE(*device, "lo");
    EXPECT_EQ(platform::interfaceMtuTowards(destination), sysfsMtu(*device));

    DeviceMtu smaller(*device, 1320);
    ASSERT_TRUE(smaller.ok());
    EXPECT_EQ(platform::interfaceMtuTowards(destination), 1320);
}

TEST(InterfaceMtuLoopback, LoopbackIsLo)
{
    EXPECT_EQ(platform::outgoingDevice(address("127.0.0.1")), "lo");
    EXPECT_EQ(platform::outgoingDevice(address("::1")), "lo");
    EXPECT_EQ(platform::deviceMtu("lo"), sysfsMtu("lo"));
    EXPECT_FALSE(platform::deviceMtu("no-such-dev0"));
}

INSTANTIATE_TEST_SUITE_P(Families, InterfaceMtuNetTest, testing::Values(testbed::kMtuHost, testbed::kMtuHost6),
                         [](const auto &testInfo) { return std::string(testInfo.index == 0 ? "IPv4" : "IPv6"); });

} // namespace
