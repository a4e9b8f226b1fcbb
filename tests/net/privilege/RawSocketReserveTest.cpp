// The raw socket reserve as the program uses it after start-up: the process
// has no CAP_NET_RAW any more, and every raw echo handle is a socket lent
// from the reserve and handed back when the handle closes. Root only (the
// test opens the sockets itself before it lowers its capability); skips
// otherwise. Loopback only.

#include "platform/EchoService.h"
#include "platform/IcmpPacket.h"
#include "platform/IcmpPrivilege.h"
#include "platform/IpStatus.h"

#include <QString>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/capability.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

const quint32 Loopback = htonl(INADDR_LOOPBACK);

EchoRequest loopbackEcho()
{
    EchoRequest request;
    request.destination = Loopback;
    request.data = QByteArray("reserve", 7);
    request.timeout = 2000ms;
    return request;
}

bool lowerNetRaw()
{
    cap_t caps = cap_get_proc();
    const cap_value_t netRaw = CAP_NET_RAW;
    const bool lowered = caps && cap_set_flag(caps, CAP_EFFECTIVE, 1, &netRaw, CAP_CLEAR) == 0
                         && cap_set_proc(caps) == 0;
    cap_free(caps);
    return lowered;
}

bool raiseNetRaw()
{
    cap_t caps = cap_get_proc();
    const cap_value_t netRaw = CAP_NET_RAW;
    const bool raised = caps && cap_set_flag(caps, CAP_EFFECTIVE, 1, &netRaw, CAP_SET) == 0
                        && cap_set_proc(caps) == 0;
    cap_free(caps);
    return raised;
}

// A raw socket of the test's own that sees every ICMP message on loopback:
// it reads the identifiers the handles use and sends what a stale queue
// would hold.
class Observer {
public:
    Observer() : m_fd(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP)) {}
    bool valid() const { return bool(m_fd); }

    // The identifier of the latest echo request seen on loopback.
    std::optional<quint16> lastRequestIdentifier()
    {
        std::optional<quint16> identifier;
        quint8 packet[1500];
        for (int i = 0; i < 256; ++i) {
            const ssize_t n = ::recv(m_fd.get(), packet, sizeof packet, 0);
            if (n < 0)
                break;
            const auto message = icmp::parseIpPacket({packet, std::size_t(n)});
            if (message && message->type == icmp::TypeEchoRequest)
                identifier = message->identifier;
        }
        return identifier;
    }

    // Sends a "host unreachable" (RFC 792 type 3, code 1) to loopback that
    // quotes an echo request with this identifier and sequence to loopback.
    void sendUnreachableQuoting(quint16 identifier, quint16 sequence)
    {
        std::vector<quint8> quotedEcho;
        icmp::buildEchoRequest(quotedEcho, identifier, sequence, {});
        std::vector<quint8> message = {
            3, 1,       // destination unreachable, host unreachable
            0, 0,       // checksum, below
            0, 0, 0, 0, // unused
            0x45, 0x00, 0x00, 0x1c, // IPv4, header of 20 bytes; total length 28
            0x00, 0x00, 0x00, 0x00, // identification, flags, fragment offset
            0x40, 0x01, 0x00, 0x00, // TTL 64, ICMP; header checksum (not checked)
            127, 0, 0, 1,           // source
            127, 0, 0, 1,           // destination
        };
        message.insert(message.end(), quotedEcho.begin(), quotedEcho.begin() + 8);
        const quint16 sum = icmp::checksum(message);
        message[2] = quint8(sum >> 8);
        message[3] = quint8(sum);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = Loopback;
        ::sendto(m_fd.get(), message.data(), message.size(), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }

private:
    UniqueFd m_fd;
};

} // namespace

// Runs before the test below lowers the capability for the rest of the
// process, and leaves it raised again.
TEST(RawSocketReserveTest, Ipv6HandlesBorrowFromAReserveOfTheirOwn)
{
    UniqueFd reserved(::socket(AF_INET6, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMPV6));
    if (!reserved)
        GTEST_SKIP() << "SKIP: needs CAP_NET_RAW (root) and IPv6 to fill the reserve";
    IcmpPrivilege::returnRawSocket(std::move(reserved), IpAddress::Family::V6);
    ASSERT_EQ(IcmpPrivilege::reservedRawSockets(IpAddress::Family::V6), 1);
    ASSERT_EQ(IcmpPrivilege::reservedRawSockets(IpAddress::Family::V4), 0);
    ASSERT_TRUE(lowerNetRaw());

    EchoService echo(EchoSocketKind::Raw);
    // The IPv4 part is empty: an IPv6 socket is never lent for IPv4.
    EXPECT_EQ(echo.createHandle(IpAddress::Family::V4), EchoService::InvalidHandle);
    const int handle = echo.createHandle(IpAddress::Family::V6);
    ASSERT_NE(handle, EchoService::InvalidHandle) << "errno " << echo.lastError();
    EXPECT_EQ(IcmpPrivilege::reservedRawSockets(IpAddress::Family::V6), 0);
    EchoRequest request = loopbackEcho();
    request.destination = *IpAddress::parse(QStringLiteral("::1"));
    const EchoResult result = echo.echo(handle, request);
    EXPECT_TRUE(result.isReplyFrom(request.destination)) << "outcome " << int(result.outcome);
    ASSERT_TRUE(echo.closeHandle(handle));
    EXPECT_EQ(IcmpPrivilege::reservedRawSockets(IpAddress::Family::V6), 1);

    IcmpPrivilege::takeRawSocket(IpAddress::Family::V6);
    ASSERT_TRUE(raiseNetRaw());
}

TEST(RawSocketReserveTest, LendsOneSocketPerHandleTakesItBackAndDrainsItsQueue)
{
    // Without CAP_NET_RAW the test cannot fill the reserve.
    UniqueFd reserved(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!reserved)
        GTEST_SKIP() << "SKIP: needs CAP_NET_RAW (root) to fill the reserve";
    Observer observer;
    ASSERT_TRUE(observer.valid());
    IcmpPrivilege::returnRawSocket(std::move(reserved));
    ASSERT_EQ(IcmpPrivilege::reservedRawSockets(), 1);

    // From here on the process is where the program is after start-up.
    ASSERT_TRUE(lowerNetRaw());
    ASSERT_LT(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP), 0);
    ASSERT_EQ(errno, EPERM);

    EchoService echo(EchoSocketKind::Raw);
    const int first = echo.createHandle();
    ASSERT_NE(first, EchoService::InvalidHandle) << "errno " << echo.lastError();
    EXPECT_EQ(echo.handleSocketKind(first), EchoSocketKind::Raw);
    EXPECT_EQ(IcmpPrivilege::reservedRawSockets(), 0);
    EchoResult result = echo.echo(first, loopbackEcho());
    EXPECT_TRUE(result.isReplyFrom(Loopback)) << "outcome " << int(result.outcome);

    // The reserve is empty while the socket is lent.
    EXPECT_EQ(echo.createHandle(), EchoService::InvalidHandle);
    EXPECT_EQ(echo.lastError(), EPERM);

    const auto firstIdentifier = observer.lastRequestIdentifier();
    ASSERT_TRUE(firstIdentifier);
    ASSERT_TRUE(echo.closeHandle(first));
    EXPECT_EQ(IcmpPrivilege::reservedRawSockets(), 1);

    // While the socket waits in the reserve, an error arrives that quotes
    // the first request of the next handle (handles count their identifiers
    // up). Were it left queued, the next handle's first echo would take it
    // for its answer.
    const quint16 nextIdentifier = quint16(*firstIdentifier + 1);
    observer.sendUnreachableQuoting(nextIdentifier, 1);

    const int second = echo.createHandle();
    ASSERT_NE(second, EchoService::InvalidHandle) << "errno " << echo.lastError();
    result = echo.echo(second, loopbackEcho());
    ASSERT_EQ(observer.lastRequestIdentifier(), nextIdentifier)
        << "the second handle's identifier was not the one the stale error quoted";
    EXPECT_TRUE(result.isReplyFrom(Loopback))
        << "outcome " << int(result.outcome) << " status " << result.status;
    ASSERT_TRUE(echo.closeHandle(second));
    EXPECT_EQ(IcmpPrivilege::reservedRawSockets(), 1);
}
