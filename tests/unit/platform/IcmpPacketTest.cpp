#include "platform/IcmpPacket.h"
#include "platform/IpStatus.h"
#include "tests/unit/platform/IcmpTestBytes.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace {

using namespace icmptest;

quint32 address(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// The program's trace payload: "Vel" and two zero bytes.
const Bytes VelPayload = {0x56, 0x65, 0x6c, 0x00, 0x00};

// --- An echo reply from 127.0.0.1, as a raw socket receives it ---

const Bytes LoopbackIpHeader = {
    0x45, 0x00,             // version 4, IHL 5; TOS 0
    0x00, 0x21,             // total length 33
    0x1c, 0x46, 0x40, 0x00, // identification; DF, offset 0
    0x40, 0x01,             // TTL 64; protocol ICMP
    0x20, 0x94,             // header checksum
    0x7f, 0x00, 0x00, 0x01, // source 127.0.0.1
    0x7f, 0x00, 0x00, 0x01, // destination 127.0.0.1
};

const Bytes EchoReplyMessage = {
    0x00, 0x00,             // type 0 echo reply, code 0
    0x2b, 0x5f,             // checksum
    0x12, 0x34, 0x00, 0x07, // identifier 0x1234, sequence 7
    0x56, 0x65, 0x6c, 0x00, 0x00, // "Vel" + two zero bytes
};

const Bytes EchoRequestMessage = {
    0x08, 0x00,             // type 8 echo request, code 0
    0x23, 0x5f,             // checksum
    0x12, 0x34, 0x00, 0x07, // identifier 0x1234, sequence 7
    0x56, 0x65, 0x6c, 0x00, 0x00, // "Vel" + two zero bytes
};

const Bytes IpHeaderWithOptions = {
    0x46, 0x00,             // version 4, IHL 6 (4 bytes of options); TOS 0
    0x00, 0x25,             // total length 37
    0x1c, 0x46, 0x00, 0x00, // identification; no flags, offset 0
    0x40, 0x01,             // TTL 64; protocol ICMP
    0x5d, 0x8f,             // header checksum
    0x7f, 0x00, 0x00, 0x01, // source 127.0.0.1
    0x7f, 0x00, 0x00, 0x01, // destination 127.0.0.1
    0x01, 0x01, 0x01, 0x00, // options: NOP, NOP, NOP, end of list
};

// --- ICMP errors from the router 198.18.0.1 to us at 198.18.0.2 ---

const Bytes RouterIpHeader = {
    0x45, 0x00,             // version 4, IHL 5; TOS 0
    0x00, 0x38,             // total length 56
    0x00, 0x02, 0x00, 0x00, // identification; no flags
    0x40, 0x01,             // TTL 64; protocol ICMP
    0xee, 0x9b,             // header checksum
    0xc6, 0x12, 0x00, 0x01, // source 198.18.0.1
    0xc6, 0x12, 0x00, 0x02, // destination 198.18.0.2
};

// Time exceeded quoting our request to 198.18.1.2 (id 0x1234, seq 7).
const Bytes TimeExceededOurs = {
    0x0b, 0x00,             // type 11 time exceeded, code 0 in transit
    0xb7, 0x65,             // checksum
    0x00, 0x00, 0x00, 0x00, // unused
    0x45, 0x00, 0x00, 0x21, // quoted IP: version 4, IHL 5; total length 33
    0x00, 0x01, 0x40, 0x00, //   identification; DF
    0x01, 0x01, 0xec, 0xb2, //   TTL 1; ICMP; header checksum
    0xc6, 0x12, 0x00, 0x02, //   source 198.18.0.2
    0xc6, 0x12, 0x01, 0x02, //   destination 198.18.1.2
    0x08, 0x00, 0x23, 0x5f, // quoted ICMP: echo request; checksum
    0x12, 0x34, 0x00, 0x07, //   identifier 0x1234, sequence 7
};

// The same, quoting another program's request (id 0x4321, seq 7).
const Bytes TimeExceededTheirs = {
    0x0b, 0x00,             // type 11 time exceeded, code 0 in transit
    0xb7, 0x65,             // checksum
    0x00, 0x00, 0x00, 0x00, // unused
    0x45, 0x00, 0x00, 0x21, // quoted IP: version 4, IHL 5; total length 33
    0x00, 0x01, 0x40, 0x00, //   identification; DF
    0x01, 0x01, 0xec, 0xb2, //   TTL 1; ICMP; header checksum
    0xc6, 0x12, 0x00, 0x02, //   source 198.18.0.2
    0xc6, 0x12, 0x01, 0x02, //   destination 198.18.1.2
    0x08, 0x00, 0xf2, 0x71, // quoted ICMP: echo request; checksum
    0x43, 0x21, 0x00, 0x07, //   identifier 0x4321, sequence 7
};

// Fragmentation needed (MTU 1280) quoting our request (id 0x1234, seq 9).
const Bytes FragmentationNeededOurs = {
    0x03, 0x04,             // type 3 unreachable, code 4 fragmentation needed
    0xba, 0x61,             // checksum
    0x00, 0x00, 0x05, 0x00, // unused; next-hop MTU 1280
    0x45, 0x00, 0x05, 0xdc, // quoted IP: version 4, IHL 5; total length 1500
    0x00, 0x01, 0x40, 0x00, //   identification; DF
    0x3f, 0x01, 0xa8, 0xf7, //   TTL 63; ICMP; header checksum
    0xc6, 0x12, 0x00, 0x02, //   source 198.18.0.2
    0xc6, 0x12, 0x01, 0x02, //   destination 198.18.1.2
    0x08, 0x00, 0x23, 0x5d, // quoted ICMP: echo request; checksum
    0x12, 0x34, 0x00, 0x09, //   identifier 0x1234, sequence 9
};

// Host unreachable quoting a UDP probe (a traceroute's, not ours).
const Bytes HostUnreachableUdp = {
    0x03, 0x01,             // type 3 unreachable, code 1 host
    0xde, 0x16,             // checksum
    0x00, 0x00, 0x00, 0x00, // unused
    0x45, 0x00, 0x00, 0x21, // quoted IP: version 4, IHL 5; total length 33
    0x00, 0x01, 0x00, 0x00, //   identification; no flags
    0x01, 0x11, 0x2c, 0xa3, //   TTL 1; protocol UDP; header checksum
    0xc6, 0x12, 0x00, 0x02, //   source 198.18.0.2
    0xc6, 0x12, 0x01, 0x02, //   destination 198.18.1.2
    0x9c, 0x40, 0x82, 0x9a, // quoted UDP: ports 40000 -> 33434
    0x00, 0x0d, 0x00, 0x00, //   length 13, checksum 0
};

} // namespace

TEST(IcmpChecksum, MatchesTheRfc1071Example)
{
    // RFC 1071, 3.: the words 0001 f203 f4f5 f6f7 sum to ddf2.
    EXPECT_EQ(icmp::checksum(Bytes{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}), 0x220d);
}

TEST(IcmpChecksum, PadsAnOddByteWithZero)
{
    EXPECT_EQ(icmp::checksum(Bytes{0x00, 0x01, 0xf2}), icmp::checksum(Bytes{0x00, 0x01, 0xf2, 0x00}));
}

TEST(IcmpChecksum, IsZeroOverAMessageCarryingIt)
{
    EXPECT_EQ(icmp::checksum(EchoReplyMessage), 0);
    EXPECT_EQ(icmp::checksum(TimeExceededOurs), 0);
}

TEST(IcmpEchoRequest, IsBuiltByteForByte)
{
    Bytes built = {0xff}; // replaced, not appended to
    icmp::buildEchoRequest(built, 0x1234, 7, VelPayload);
    EXPECT_EQ(built, EchoRequestMessage);
}

TEST(IcmpEchoRequest, WithoutPayloadIsTheHeaderAlone)
{
    Bytes built;
    icmp::buildEchoRequest(built, 0xffff, 0xffff, {});
    const Bytes expected = {
        0x08, 0x00,             // echo request
        0xf7, 0xff,             // checksum: ~(0800 + ffff + ffff = 207fe, folded 0800)
        0xff, 0xff, 0xff, 0xff, // identifier, sequence
    };
    EXPECT_EQ(built, expected);
}

// --- Parsing what a raw socket receives ---

struct ParseCase {
    std::string name;
    Bytes packet;
    bool parses = true;
    quint8 type = 0;
    quint8 code = 0;
    quint16 identifier = 0;
    quint16 sequence = 0;
    std::size_t payloadSize = 0;
    quint8 ttl = 0;
    const char *source = "0.0.0.0";
    std::optional<icmp::QuotedEcho> quoted = std::nullopt;
    const char *quotedDestination = "0.0.0.0";
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const ParseCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpParseIpPacket : public testing::TestWithParam<ParseCase> {};

TEST_P(IcmpParseIpPacket, ReadsTheFields)
{
    const ParseCase &row = GetParam();
    // A heap copy of exactly the packet's size, so that AddressSanitizer
    // catches a read beyond its end.
    const Bytes packet = row.packet;
    const auto msg = icmp::parseIpPacket(packet);
    ASSERT_EQ(msg.has_value(), row.parses);
    if (!msg)
        return;
    EXPECT_EQ(msg->type, row.type);
    EXPECT_EQ(msg->code, row.code);
    EXPECT_EQ(msg->identifier, row.identifier);
    EXPECT_EQ(msg->sequence, row.sequence);
    EXPECT_EQ(msg->payload.size(), row.payloadSize);
    EXPECT_EQ(msg->ttl, row.ttl);
    EXPECT_EQ(msg->source, address(row.source));
    ASSERT_EQ(msg->quoted.has_value(), row.quoted.has_value());
    if (msg->quoted) {
        EXPECT_EQ(msg->quoted->identifier, row.quoted->identifier);
        EXPECT_EQ(msg->quoted->sequence, row.quoted->sequence);
    }
    EXPECT_EQ(msg->quotedDestination, address(row.quotedDestination));
}

// Rows that fail to parse name only the packet.
INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpParseIpPacket,
    testing::Values(
        ParseCase{.name = "EchoReplyFromLoopback",
                  .packet = cat({LoopbackIpHeader, EchoReplyMessage}),
                  .identifier = 0x1234, .sequence = 7, .payloadSize = 5, .ttl = 64,
                  .source = "127.0.0.1"},
        ParseCase{.name = "EchoReplyAfterIpOptions",
                  .packet = cat({IpHeaderWithOptions, EchoReplyMessage}),
                  .identifier = 0x1234, .sequence = 7, .payloadSize = 5, .ttl = 64,
                  .source = "127.0.0.1"},
        ParseCase{.name = "PaddingBeyondTotalLengthIsNotPayload",
                  .packet = cat({LoopbackIpHeader, EchoReplyMessage, {0x00, 0x00, 0x00}}),
                  .identifier = 0x1234, .sequence = 7, .payloadSize = 5, .ttl = 64,
                  .source = "127.0.0.1"},
        ParseCase{.name = "OwnEchoRequestLoopedBack",
                  .packet = cat({LoopbackIpHeader, EchoRequestMessage}),
                  .type = 8, .identifier = 0x1234, .sequence = 7, .payloadSize = 5, .ttl = 64,
                  .source = "127.0.0.1"},
        ParseCase{.name = "TimeExceededQuotingOurRequest",
                  .packet = cat({RouterIpHeader, TimeExceededOurs}),
                  .type = 11, .ttl = 64, .source = "198.18.0.1",
                  .quoted = icmp::QuotedEcho{0x1234, 7}, .quotedDestination = "198.18.1.2"},
        ParseCase{.name = "TimeExceededQuotingAnotherRequest",
                  .packet = cat({RouterIpHeader, TimeExceededTheirs}),
                  .type = 11, .ttl = 64, .source = "198.18.0.1",
                  .quoted = icmp::QuotedEcho{0x4321, 7}, .quotedDestination = "198.18.1.2"},
        ParseCase{.name = "FragmentationNeededQuotingOurRequest",
                  .packet = cat({RouterIpHeader, FragmentationNeededOurs}),
                  .type = 3, .code = 4, .ttl = 64, .source = "198.18.0.1",
                  .quoted = icmp::QuotedEcho{0x1234, 9}, .quotedDestination = "198.18.1.2"},
        ParseCase{.name = "UnreachableQuotingUdpQuotesNoEcho",
                  .packet = cat({RouterIpHeader, HostUnreachableUdp}),
                  .type = 3, .code = 1, .ttl = 64, .source = "198.18.0.1"},
        ParseCase{.name = "BadIcmpChecksum",
                  .packet = cat({LoopbackIpHeader, withByte(EchoReplyMessage, 12, 0x01)}),
                  .parses = false},
        ParseCase{.name = "Empty", .packet = {}, .parses = false},
        ParseCase{.name = "ShorterThanAnIpHeader", .packet = truncated(LoopbackIpHeader, 19),
                  .parses = false},
        ParseCase{.name = "IpHeaderWithoutIcmp", .packet = LoopbackIpHeader, .parses = false},
        ParseCase{.name = "IcmpShorterThanItsHeader",
                  .packet = cat({LoopbackIpHeader, truncated(EchoReplyMessage, 7)}),
                  .parses = false},
        ParseCase{.name = "ShorterThanTotalLength",
                  .packet = cat({LoopbackIpHeader, truncated(EchoReplyMessage, 11)}),
                  .parses = false},
        ParseCase{.name = "IpVersion6",
                  .packet = cat({withByte(LoopbackIpHeader, 0, 0x65), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "HeaderLengthBelowFiveWords",
                  .packet = cat({withByte(LoopbackIpHeader, 0, 0x44), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "HeaderLengthBeyondThePacket",
                  .packet = cat({withByte(LoopbackIpHeader, 0, 0x4f), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "TotalLengthBeyondThePacket",
                  .packet = cat({withByte(LoopbackIpHeader, 3, 0x22), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "TotalLengthBelowHeaderLength",
                  .packet = cat({withByte(LoopbackIpHeader, 3, 0x10), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "ProtocolUdp",
                  .packet = cat({withByte(LoopbackIpHeader, 9, 0x11), EchoReplyMessage}),
                  .parses = false},
        ParseCase{.name = "LaterFragment",
                  .packet = cat({withByte(LoopbackIpHeader, 7, 0x10), EchoReplyMessage}),
                  .parses = false}),
    [](const testing::TestParamInfo<ParseCase> &testInfo) { return testInfo.param.name; });

// An error whose quote is damaged still parses (its checksum is right) but
// quotes no echo request, so it can never be taken for an answer.
struct DamagedQuoteCase {
    std::string name;
    Bytes message;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const DamagedQuoteCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpDamagedQuote : public testing::TestWithParam<DamagedQuoteCase> {};

TEST_P(IcmpDamagedQuote, QuotesNoEcho)
{
    const Bytes message = withChecksum(GetParam().message);
    const auto msg = icmp::parseIcmpMessage(message);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->type, icmp::TypeTimeExceeded);
    EXPECT_FALSE(msg->quoted);
    EXPECT_EQ(msg->quotedDestination, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpDamagedQuote,
    testing::Values(
        DamagedQuoteCase{"NothingQuoted", truncated(TimeExceededOurs, 8)},
        DamagedQuoteCase{"CutInsideQuotedIpHeader", truncated(TimeExceededOurs, 27)},
        DamagedQuoteCase{"CutInsideQuotedIcmpHeader", truncated(TimeExceededOurs, 35)},
        DamagedQuoteCase{"QuotedIpVersion6", withByte(TimeExceededOurs, 8, 0x65)},
        DamagedQuoteCase{"QuotedHeaderLengthBelowFiveWords", withByte(TimeExceededOurs, 8, 0x44)},
        DamagedQuoteCase{"QuotedHeaderLengthBeyondTheQuote", withByte(TimeExceededOurs, 8, 0x4f)},
        DamagedQuoteCase{"QuotedLaterFragment", withByte(TimeExceededOurs, 15, 0x10)},
        DamagedQuoteCase{"QuotedUdp", withByte(TimeExceededOurs, 17, 0x11)},
        DamagedQuoteCase{"QuotedEchoReply", withByte(TimeExceededOurs, 28, 0x00)}),
    [](const testing::TestParamInfo<DamagedQuoteCase> &testInfo) { return testInfo.param.name; });

TEST(IcmpParseIcmpMessage, ReadsAnEchoReplyWithoutIpHeader)
{
    const Bytes message = EchoReplyMessage;
    const auto msg = icmp::parseIcmpMessage(message);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->type, icmp::TypeEchoReply);
    EXPECT_EQ(msg->sequence, 7);
    EXPECT_EQ(Bytes(msg->payload.begin(), msg->payload.end()), VelPayload);
    EXPECT_EQ(msg->ttl, 0);
    EXPECT_EQ(msg->source, 0u);
}

// Every prefix of every well-formed packet: parsing must stay inside the
// bytes it was given (AddressSanitizer watches each exact-size copy) and a
// cut packet must never pass for a whole one.
TEST(IcmpParseIpPacket, NeverReadsBeyondAnyPrefix)
{
    const std::vector<Bytes> packets = {
        cat({LoopbackIpHeader, EchoReplyMessage}),
        cat({IpHeaderWithOptions, EchoReplyMessage}),
        cat({RouterIpHeader, TimeExceededOurs}),
        cat({RouterIpHeader, FragmentationNeededOurs}),
        cat({RouterIpHeader, HostUnreachableUdp}),
    };
    for (const Bytes &packet : packets) {
        for (std::size_t size = 0; size < packet.size(); ++size) {
            const Bytes prefix(packet.begin(), packet.begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(icmp::parseIpPacket(prefix)) << "prefix of " << size << " bytes";
            icmp::parseIcmpMessage(prefix);
            icmp::parseQuotedEcho(prefix);
        }
    }
}

// --- The error queue of a datagram socket carries our quoted ICMP header ---

TEST(IcmpParseQuotedEcho, ReadsAnEchoRequestHeader)
{
    const auto echo = icmp::parseQuotedEcho(EchoRequestMessage);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->identifier, 0x1234);
    EXPECT_EQ(echo->sequence, 7);
}

TEST(IcmpParseQuotedEcho, RejectsOtherTypesAndShortHeaders)
{
    EXPECT_FALSE(icmp::parseQuotedEcho(EchoReplyMessage));
    EXPECT_FALSE(icmp::parseQuotedEcho(truncated(EchoRequestMessage, 7)));
}

// --- Does a received packet answer our request? ---

// The request looked for: id 0x1234 (it carried the "Vel" payload); the row gives
// its destination and sequence.
struct AnswerCase {
    std::string name;
    Bytes packet;
    const char *destination = "";
    quint16 sequence = 0;
    bool answers = false;
    bool matchIdentifier = true;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const AnswerCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(IcmpAnswers, OnlyOurOwnRequestIsAnswered)
{
    const AnswerCase &row = GetParam();
    const Bytes packet = row.packet;
    const auto msg = icmp::parseIpPacket(packet);
    ASSERT_TRUE(msg);
    const icmp::EchoRequestKey key{address(row.destination), 0x1234, row.sequence,
                                   row.matchIdentifier};
    EXPECT_EQ(icmp::answers(*msg, key), row.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpAnswers,
    testing::Values(
        AnswerCase{"OurEchoReply", cat({LoopbackIpHeader, EchoReplyMessage}), "127.0.0.1", 7, true},
        AnswerCase{"EchoReplyFromAnotherHostStillAnswers",
                   cat({withByte(RouterIpHeader, 3, 0x21), EchoReplyMessage}), "198.18.1.2", 7,
                   true},
        AnswerCase{"ReplyToAnotherIdentifier",
                   cat({LoopbackIpHeader, withChecksum(withByte(EchoReplyMessage, 5, 0x35))}),
                   "127.0.0.1", 7, false},
        AnswerCase{"AnotherIdentifierOnDatagramSocket",
                   cat({LoopbackIpHeader, withChecksum(withByte(EchoReplyMessage, 5, 0x35))}),
                   "127.0.0.1", 7, true, false},
        AnswerCase{"LateReplyToAnEarlierSequence", cat({LoopbackIpHeader, EchoReplyMessage}),
                   "127.0.0.1", 8, false},
        // Identifier and sequence make it ours; data that came back changed
        // is shown as it came, not taken for a loss.
        AnswerCase{"SameIdentifierOtherPayloadStillAnswers",
                   cat({LoopbackIpHeader, withChecksum(withByte(EchoReplyMessage, 12, 0x01))}),
                   "127.0.0.1", 7, true},
        AnswerCase{"OurOwnRequestLoopedBack", cat({LoopbackIpHeader, EchoRequestMessage}),
                   "127.0.0.1", 7, false},
        AnswerCase{"ErrorQuotingOurRequest", cat({RouterIpHeader, TimeExceededOurs}), "198.18.1.2",
                   7, true},
        AnswerCase{"ErrorQuotingAnotherProgramsRequest",
                   cat({RouterIpHeader, TimeExceededTheirs}), "198.18.1.2", 7, false},
        AnswerCase{"ErrorQuotingOurRequestToAnotherDestination",
                   cat({RouterIpHeader, TimeExceededOurs}), "198.18.1.3", 7, false},
        AnswerCase{"ErrorQuotingAnEarlierSequence", cat({RouterIpHeader, TimeExceededOurs}),
                   "198.18.1.2", 8, false},
        AnswerCase{"FragmentationNeededQuotingOurRequest",
                   cat({RouterIpHeader, FragmentationNeededOurs}), "198.18.1.2", 9, true},
        AnswerCase{"ErrorQuotingUdp", cat({RouterIpHeader, HostUnreachableUdp}), "198.18.1.2", 7,
                   false}),
    [](const testing::TestParamInfo<AnswerCase> &testInfo) { return testInfo.param.name; });

// --- The IP status an answer stands for ---

struct StatusCase {
    std::string name;
    quint8 type;
    quint8 code;
    std::optional<quint32> status;
};

// Shows the row's name where GoogleTest (and ctest) show the parameter.
void PrintTo(const StatusCase &row, std::ostream *os)
{
    *os << row.name;
}

class IcmpIpStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(IcmpIpStatus, MapsTypeAndCode)
{
    EXPECT_EQ(icmp::ipStatusFor(GetParam().type, GetParam().code), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IcmpIpStatus,
    testing::Values(
        StatusCase{"EchoReply", 0, 0, IpStatus::Success},
        StatusCase{"NetUnreachable", 3, 0, IpStatus::DestNetUnreachable},
        StatusCase{"HostUnreachable", 3, 1, IpStatus::DestHostUnreachable},
        StatusCase{"ProtocolUnreachable", 3, 2, IpStatus::DestProtocolUnreachable},
        StatusCase{"PortUnreachable", 3, 3, IpStatus::DestPortUnreachable},
        StatusCase{"FragmentationNeeded", 3, 4, IpStatus::PacketTooBig},
        StatusCase{"SourceRouteFailed", 3, 5, IpStatus::DestHostUnreachable},
        StatusCase{"NetUnknown", 3, 6, IpStatus::DestNetUnreachable},
        StatusCase{"HostUnknown", 3, 7, IpStatus::DestHostUnreachable},
        StatusCase{"NetProhibited", 3, 9, IpStatus::DestNetUnreachable},
        StatusCase{"HostProhibited", 3, 10, IpStatus::DestHostUnreachable},
        StatusCase{"NetUnreachableForTos", 3, 11, IpStatus::DestNetUnreachable},
        StatusCase{"HostUnreachableForTos", 3, 12, IpStatus::DestHostUnreachable},
        StatusCase{"AdministrativelyFiltered", 3, 13, IpStatus::DestHostUnreachable},
        StatusCase{"UnassignedUnreachableCode", 3, 200, IpStatus::DestHostUnreachable},
        StatusCase{"SourceQuench", 4, 0, IpStatus::SourceQuench},
        StatusCase{"TtlExpiredInTransit", 11, 0, IpStatus::TtlExpiredTransit},
        StatusCase{"ReassemblyTimeExceeded", 11, 1, IpStatus::TtlExpiredReassembly},
        StatusCase{"ParameterProblem", 12, 0, IpStatus::ParameterProblem},
        StatusCase{"ParameterProblemMissingOption", 12, 1, IpStatus::ParameterProblem},
        StatusCase{"EchoRequestIsNoAnswer", 8, 0, std::nullopt},
        StatusCase{"RedirectIsNoAnswer", 5, 1, std::nullopt},
        StatusCase{"TimestampReplyIsNoAnswer", 14, 0, std::nullopt}),
    [](const testing::TestParamInfo<StatusCase> &testInfo) { return testInfo.param.name; });

// --- ICMPv6 (RFC 4443) ---

class Icmp6Status : public testing::TestWithParam<StatusCase> {};

TEST_P(Icmp6Status, MapsTypeAndCodeToTheIcmpCounterpart)
{
    EXPECT_EQ(icmp::ipStatusFor(GetParam().type, GetParam().code, IpAddress::Family::V6), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Icmp6Status,
    testing::Values(
        StatusCase{"EchoReply", 129, 0, IpStatus::Success},
        StatusCase{"NoRoute", 1, 0, IpStatus::DestNetUnreachable},
        StatusCase{"AdministrativelyProhibited", 1, 1, IpStatus::DestHostUnreachable},
        StatusCase{"BeyondScope", 1, 2, IpStatus::DestHostUnreachable},
        StatusCase{"AddressUnreachable", 1, 3, IpStatus::DestHostUnreachable},
        StatusCase{"PortUnreachable", 1, 4, IpStatus::DestPortUnreachable},
        StatusCase{"RejectRoute", 1, 6, IpStatus::DestHostUnreachable},
        StatusCase{"PacketTooBig", 2, 0, IpStatus::PacketTooBig},
        StatusCase{"HopLimitExceeded", 3, 0, IpStatus::TtlExpiredTransit},
        StatusCase{"ReassemblyTimeExceeded", 3, 1, IpStatus::TtlExpiredReassembly},
        StatusCase{"ParameterProblem", 4, 1, IpStatus::ParameterProblem},
        StatusCase{"EchoRequestIsNoAnswer", 128, 0, std::nullopt},
        StatusCase{"Icmp4EchoReplyTypeIsNoAnswer", 0, 0, std::nullopt},
        StatusCase{"NeighborAdvertisementIsNoAnswer", 136, 0, std::nullopt}),
    [](const testing::TestParamInfo<StatusCase> &testInfo) { return testInfo.param.name; });

namespace {

IpAddress address6(const char *text)
{
    return *IpAddress::parse(QString::fromLatin1(text));
}

// An echo reply as an ICMPv6 socket receives it: no IP header, checksum
// already verified by the kernel (so it is not looked at).
const Bytes Echo6ReplyMessage = {
    0x81, 0x00,             // type 129 echo reply, code 0
    0xde, 0xad,             // checksum (the kernel's business)
    0x12, 0x34, 0x00, 0x07, // identifier 0x1234, sequence 7
    0x56, 0x65, 0x6c, 0x00, 0x00, // "Vel\0\0"
};

const Bytes HopLimitExceededHeader = {
    0x03, 0x00, 0x00, 0x00, // type 3 time exceeded, code 0 hop limit; checksum
    0x00, 0x00, 0x00, 0x00, // unused
};

const Bytes PacketTooBigHeader = {
    0x02, 0x00, 0x00, 0x00, // type 2 packet too big, code 0; checksum
    0x00, 0x00, 0x05, 0x00, // MTU 1280
};

struct Parse6Case {
    std::string name;
    Bytes message;
    bool parses = true;
    quint8 type = 0;
    quint16 identifier = 0;
    quint16 sequence = 0;
    std::size_t payloadSize = 0;
    std::optional<icmp::QuotedEcho> quoted = std::nullopt;
    const char *quotedDestination = nullptr; // null: none
};

void PrintTo(const Parse6Case &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

class Icmp6Parse : public testing::TestWithParam<Parse6Case> {};

TEST_P(Icmp6Parse, ReadsTheFields)
{
    const Parse6Case &row = GetParam();
    const Bytes message = row.message; // exact size, for AddressSanitizer
    const auto msg = icmp::parseIcmp6Message(message);
    ASSERT_EQ(msg.has_value(), row.parses);
    if (!msg)
        return;
    EXPECT_EQ(msg->family, IpAddress::Family::V6);
    EXPECT_EQ(msg->type, row.type);
    EXPECT_EQ(msg->identifier, row.identifier);
    EXPECT_EQ(msg->sequence, row.sequence);
    EXPECT_EQ(msg->payload.size(), row.payloadSize);
    ASSERT_EQ(msg->quoted.has_value(), row.quoted.has_value());
    if (msg->quoted) {
        EXPECT_EQ(msg->quoted->identifier, row.quoted->identifier);
        EXPECT_EQ(msg->quoted->sequence, row.quoted->sequence);
        EXPECT_EQ(msg->quotedDestination, address6(row.quotedDestination));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Icmp6Parse,
    testing::Values(
        Parse6Case{.name = "EchoReply", .message = Echo6ReplyMessage, .type = 129, .identifier = 0x1234,
                   .sequence = 7, .payloadSize = 5},
        Parse6Case{.name = "HopLimitExceededQuotingOurRequest",
                   .message = cat({HopLimitExceededHeader, Quoted6EchoRequest}), .type = 3,
                   .quoted = icmp::QuotedEcho{0x1234, 9}, .quotedDestination = "2001:db8:1::2"},
        Parse6Case{.name = "PacketTooBigQuotingOurRequest",
                   .message = cat({PacketTooBigHeader, Quoted6EchoRequest}), .type = 2,
                   .quoted = icmp::QuotedEcho{0x1234, 9}, .quotedDestination = "2001:db8:1::2"},
        Parse6Case{.name = "QuoteOfAnotherProtocolQuotesNoEcho",
                   .message = cat({HopLimitExceededHeader, withByte(Quoted6EchoRequest, 6, 17)}), .type = 3},
        Parse6Case{.name = "QuoteOfIpv4QuotesNoEcho",
                   .message = cat({HopLimitExceededHeader, withByte(Quoted6EchoRequest, 0, 0x45)}), .type = 3},
        Parse6Case{.name = "QuoteCutInsideTheEchoHeaderQuotesNoEcho",
                   .message = cat({HopLimitExceededHeader, truncated(Quoted6EchoRequest, 47)}), .type = 3},
        Parse6Case{.name = "ShorterThanItsHeader", .message = truncated(Echo6ReplyMessage, 7), .parses = false},
        Parse6Case{.name = "Empty", .message = {}, .parses = false}),
    [](const testing::TestParamInfo<Parse6Case> &testInfo) { return testInfo.param.name; });

TEST(Icmp6Answers, OnlyOurRequestOfOurFamilyIsAnswered)
{
    const auto reply = icmp::parseIcmp6Message(Echo6ReplyMessage);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(icmp::answers(*reply, {address6("::1"), 0x1234, 7}));
    EXPECT_FALSE(icmp::answers(*reply, {address6("::1"), 0x1234, 8}));
    EXPECT_FALSE(icmp::answers(*reply, {address6("::1"), 0x4321, 7}));
    // The same bytes can never answer an IPv4 request.
    EXPECT_FALSE(icmp::answers(*reply, {address("127.0.0.1"), 0x1234, 7}));

    const Bytes error = cat({HopLimitExceededHeader, Quoted6EchoRequest});
    const auto exceeded = icmp::parseIcmp6Message(error);
    ASSERT_TRUE(exceeded);
    EXPECT_TRUE(icmp::answers(*exceeded, {address6("2001:db8:1::2"), 0x1234, 9}));
    EXPECT_FALSE(icmp::answers(*exceeded, {address6("2001:db8:1::3"), 0x1234, 9}));
}

TEST(Icmp6EchoRequest, IsBuiltWithTheChecksumLeftToTheKernel)
{
    Bytes built;
    icmp::buildEcho6Request(built, 0x1234, 7, VelPayload);
    EXPECT_EQ(built, (Bytes{0x80, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x07, 0x56, 0x65, 0x6c, 0x00, 0x00}));
}
