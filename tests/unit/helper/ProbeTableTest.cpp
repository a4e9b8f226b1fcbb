/*
 * Checks a table of probes awaiting answers: which probe an ICMP message belongs to, when a probe
 * lapses, and which one gives way once the table is full. Each test fills its own table with
 * probe() entries and questions it with messages built by echoReply() or timeExceededQuoting().
 * All times are fixed offsets from Start, so no test waits or reads a clock.
 */
#include "helper/ProbeTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

using namespace std::chrono_literals;
using platform::IpAddress;
namespace icmp = platform::icmp;
using Clock = ProbeTable::Clock;

namespace {

constexpr std::uint16_t Ours = 0x4242;
const Clock::time_point Start = Clock::time_point(10s);

IpAddress v4(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    // inet_pton() stores the address in network byte order, and s_addr is handed on unchanged.
    return IpAddress(a.s_addr);
}

ProbeTable::Probe probe(std::uint32_t token, std::uint16_t sequence, const char *to = "198.18.4.2",
                        Clock::duration timeout = 5s)
{
    return {token, v4(to), sequence, Start, Start + timeout};
}

icmp::Message echoReply(std::uint16_t identifier, std::uint16_t sequence)
{
    icmp::Message message;
    message.type = icmp::TypeEchoReply;
    message.identifier = identifier;
    message.sequence = sequence;
    message.source = v4("198.18.4.2");
    return message;
}

icmp::Message timeExceededQuoting(std::uint16_t sequence, const char *to)
{
    icmp::Message message;
    message.type = icmp::TypeTimeExceeded;
    message.source = v4("198.18.1.1");
    // The sender is not a probed address, so the quoted identifier, sequence and destination are
    // what tie the error to a probe.
    message.quoted = icmp::QuotedEcho{Ours, sequence};
    message.quotedDestination = v4(to);
    return message;
}

TEST(ProbeTableTest, FindsTheProbeAnAnswerIsFor)
{
    ProbeTable table;
    table.add(probe(1, 7));
    table.add(probe(2, 8, "198.18.5.2"));
    ASSERT_TRUE(table.find(echoReply(Ours, 8), Ours));
    EXPECT_EQ(table.find(echoReply(Ours, 8), Ours)->token, 2u);
    EXPECT_EQ(table.find(timeExceededQuoting(7, "198.18.4.2"), Ours)->token, 1u);
    // Another program's identifier, a sequence never sent, an error quoting
    // a request to another destination.
    EXPECT_FALSE(table.find(echoReply(Ours + 1, 7), Ours));
    EXPECT_FALSE(table.find(echoReply(Ours, 9), Ours));
    EXPECT_FALSE(table.find(timeExceededQuoting(7, "198.18.5.2"), Ours));

    table.remove(table.find(echoReply(Ours, 7), Ours));
    EXPECT_FALSE(table.find(echoReply(Ours, 7), Ours));
    EXPECT_EQ(table.size(), 1u);
}

TEST(ProbeTableTest, ForgetsProbesAtTheirTimeOut)
{
    ProbeTable table;
    table.add(probe(1, 1, "198.18.4.2", 1s));
    table.add(probe(2, 2, "198.18.4.2", 3s));
    EXPECT_EQ(table.nextExpiry(), Start + 1s);
    // The bound is inclusive: a probe whose expiry equals the time passed in is dropped.
    table.expire(Start + 1s);
    EXPECT_FALSE(table.find(echoReply(Ours, 1), Ours));
    EXPECT_TRUE(table.find(echoReply(Ours, 2), Ours));
    EXPECT_EQ(table.nextExpiry(), Start + 3s);
    table.expire(Start + 3s);
    EXPECT_EQ(table.nextExpiry(), std::nullopt);
}

TEST(ProbeTableTest, WhenFullTheOldestProbeIsForgotten)
{
    ProbeTable table;
    // One probe more than fits, so just sequence 1 gives way. All of them share the same send and
    // expiry times, so those cannot mark it as the oldest.
    for (std::uint16_t sequence = 1; sequence <= ProbeTable::Capacity + 1; ++sequence)
        table.add(probe(sequence, sequence));
    EXPECT_EQ(table.size(), ProbeTable::Capacity);
    EXPECT_FALSE(table.find(echoReply(Ours, 1), Ours));
    EXPECT_TRUE(table.find(echoReply(Ours, 2), Ours));
    EXPECT_TRUE(table.find(echoReply(Ours, ProbeTable::Capacity + 1), Ours));
}

} // namespace
