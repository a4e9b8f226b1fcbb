/*
 * Checks when an echo result counts as having reached a trace's destination, a verdict that
 * depends on the outcome, the answering address, the status and the probe protocol together. A
 * table of answered results covers the protocols, and a timed-out result is checked on its own at
 * the end.
 */
#include "platform/EchoTypes.h"
#include "platform/IpStatus.h"

#include <QString>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Which answers end a trace at its destination, per probe protocol: a
// UDP probe's is the destination's port unreachable, a TCP probe's its
// SYN-ACK or RST; nothing from a router does.
TEST(EchoResultTest, ReachedTheDestinationPerProtocol)
{
    const IpAddress destination = *IpAddress::parse(QStringLiteral("198.18.20.2"));
    const IpAddress router = *IpAddress::parse(QStringLiteral("198.18.3.2"));
    struct Case {
        const char *name;
        ProbeProtocol protocol;
        IpAddress from;
        quint32 status;
        bool reached;
    };
    // Neighbouring rows vary one input at a time: port unreachable from the destination counts for
    // UDP but not for ICMP, and the same UDP status from the router does not count.
    const Case cases[] = {
        {"ICMP echo reply", ProbeProtocol::Icmp, destination, IpStatus::Success, true},
        {"ICMP port unreachable is a rejection", ProbeProtocol::Icmp, destination, IpStatus::DestPortUnreachable, false},
        {"UDP port unreachable from the destination", ProbeProtocol::Udp, destination, IpStatus::DestPortUnreachable, true},
        {"UDP port unreachable from a router", ProbeProtocol::Udp, router, IpStatus::DestPortUnreachable, false},
        {"UDP prohibited by the destination", ProbeProtocol::Udp, destination, IpStatus::DestHostUnreachable, false},
        {"TCP SYN-ACK", ProbeProtocol::Tcp, destination, IpStatus::Success, true},
        {"TCP RST", ProbeProtocol::Tcp, destination, IpStatus::DestPortUnreachable, true},
        {"TCP time exceeded at a router", ProbeProtocol::Tcp, router, IpStatus::TtlExpiredTransit, false},
    };
    for (const Case &c : cases) {
        // The outcome alone is not enough here; sender and status must be filled in before
        // reached() is asked.
        EchoResult result = EchoResult::withOutcome(EchoOutcome::Answered);
        result.address = c.from;
        result.status = c.status;
        EXPECT_EQ(result.reached(destination, c.protocol), c.reached) << c.name;
    }
    // No address or status is set, as nothing answered.
    EXPECT_FALSE(EchoResult::withOutcome(EchoOutcome::TimedOut).reached(destination, ProbeProtocol::Tcp));
}

} // namespace
