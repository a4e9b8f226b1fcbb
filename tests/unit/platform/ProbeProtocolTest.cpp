// The messages between the window and the probe helper: the wire format
// pinned byte by byte, round trips of every message, and what the helper's
// request decoder refuses. Links the Qt-free library only, as the helper
// does.

#include "platform/ProbeProtocol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using namespace platform::probe;

namespace {

using Bytes = std::vector<std::uint8_t>;

IpAddress v4(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return IpAddress(a.s_addr);
}

// The scope is kept beside the 16 bytes because the text given to inet_pton has no zone in it. It
// matters for link-local addresses such as fe80::1, which mean nothing without an interface; the
// others here leave it at 0.
IpAddress v6(const char *text, std::uint32_t scope = 0)
{
    std::array<std::uint8_t, 16> bytes{};
    inet_pton(AF_INET6, text, bytes.data());
    return IpAddress::fromV6(bytes, scope);
}

// The base request of this suite. Its values are the ones spelled out in EchoRequestBytes, so
// changing one here means changing the bytes there, and the expected token in RefusalCase if it is
// the token that changes.
ProbeRequest echoTo(const IpAddress &destination)
{
    ProbeRequest request;
    // Four different bytes, so that a swapped byte order cannot go unnoticed.
    request.token = 0x01020304;
    request.destination = destination;
    request.ttl = 3;
    request.tos = 0x10;
    request.dontFragment = true;
    request.timeoutMs = 5000;
    // The two zero bytes at the end show that the length comes from the size field and not from a
    // terminator.
    request.payload = {'V', 'e', 'l', 0, 0};
    return request;
}

// echoTo(198.18.4.2) as the window sends it.
const Bytes EchoRequestBytes = {
    0x02, 0x02, 0x00, 0x00,   // version 2, Probe, reserved
    0x01, 0x02, 0x03, 0x04,   // token
    0x01, 0x04, 0x01, 0x10,   // ICMP echo, IPv4, don't fragment, TOS 0x10
    0x00, 0x03, 0x00, 0x05,   // TTL 3, payload of 5 bytes
    0x00, 0x00, 0x13, 0x88,   // time-out 5000 ms
    198, 18, 4, 2,            // destination
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // the rest of its 16 bytes
    0x00, 0x00, 0x00, 0x00,   // scope
    'V', 'e', 'l', 0, 0,      // payload
};

// Pins the encoder by itself. A round trip alone would still pass if encoder and decoder changed
// in the same wrong way, and a window and a helper that disagree could then no longer talk.
TEST(ProbeProtocolTest, RequestOnTheWireIsAsDocumented)
{
    EXPECT_EQ(encodeRequest(echoTo(v4("198.18.4.2"))), EchoRequestBytes);
}

// Takes values at the edge of what the decoder accepts; the refusal rows further down take the
// value just beyond several of them.
TEST(ProbeProtocolTest, RequestsComeBackAsTheyWereSent)
{
    ProbeRequest linkLocal = echoTo(v6("fe80::1", 7));
    // The lowest TTL that passes. The row TtlMinusTwo sends 0xfffe, one less, and is refused.
    linkLocal.ttl = -1;
    linkLocal.dontFragment = false;
    ProbeRequest largest4 = echoTo(v4("127.0.0.1"));
    // Exactly the largest IPv4 payload must pass, while one byte more is refused as Oversized.
    largest4.payload.assign(MaxPayload4, 0xa5);
    largest4.timeoutMs = MaxTimeoutMs;
    largest4.ttl = 255;
    ProbeRequest largest6 = echoTo(v6("2001:db8::2"));
    largest6.payload.assign(MaxPayload6, 0x5a);
    ProbeRequest mtuProbe = echoTo(v6("2001:db8:5::2"));
    // Don't fragment stays set from echoTo, and it has to: the decoder refuses an MTU probe
    // without it.
    mtuProbe.probeMtu = true;
    // The payload of a 1400-byte packet: less 40 bytes of IPv6 header and 8 of ICMPv6 echo header,
    // 1352 remain.
    mtuProbe.payload.assign(1400 - 40 - 8, 0x00);
    ProbeRequest empty = echoTo(v4("198.18.1.1"));
    empty.payload.clear();
    empty.ttl = 0; // the kernel's to refuse, as it refuses it on any socket
    ProbeRequest stable = echoTo(v6("2001:db8::2"));
    stable.stableChecksum = true;
    for (const ProbeRequest &request : {echoTo(v4("198.18.4.2")), linkLocal, largest4, largest6, mtuProbe, empty, stable}) {
        const auto decoded = decodeRequest(encodeRequest(request));
        // The text after the assertion is evaluated on failure alone, so std::get<Refused> does
        // not throw for a request that decoded. A failure ends the test, and the requests after it
        // are not tried.
        ASSERT_TRUE(std::holds_alternative<ProbeRequest>(decoded))
            << "refused: " << int(std::get<Refused>(decoded).reason);
        EXPECT_EQ(std::get<ProbeRequest>(decoded), request);
    }
}

// --- What the helper refuses ---

struct RefusalCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and made of letters and digits, as GoogleTest requires.
    std::string name;
    // Builds the bytes when the test calls it, so that each row can start from its own copy of the
    // documented request.
    std::function<Bytes()> message;
    Refusal reason;
    // The token the refusal must carry. The default is the one in EchoRequestBytes; rows too short
    // to hold a token expect 0.
    std::uint32_t token = 0x01020304;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const RefusalCase &row, std::ostream *os)
{
    *os << row.name;
}

// The documented request with one change.
Bytes changed(std::function<void(Bytes &)> change)
{
    // A copy, so that one row's change cannot leak into the next. Offsets used by the rows: 0
    // version, 1 type, 2 reserved, 4 token, 8 kind, 9 family, 10 flags, 11 TOS, 12 TTL, 14 payload
    // size, 16 time-out, 20 destination, 36 scope, 40 payload.
    Bytes bytes = EchoRequestBytes;
    change(bytes);
    return bytes;
}

// Sets the announced payload size and the number of payload bytes really present independently.
// With (5, 4) the size field says 5 but the message ends after 44 bytes, one short; with equal
// values the message is consistent and the size itself is what gets judged.
Bytes withPayloadSize(std::size_t size, std::size_t sent)
{
    return changed([=](Bytes &b) {
        // The size field is 16 bits, high byte first.
        b[14] = std::uint8_t(size >> 8);
        b[15] = std::uint8_t(size);
        // Cuts or lengthens behind the fixed fields, which stay as documented; added bytes are
        // zero.
        b.resize(ProbeFixedSize + sent, 0);
    });
}

class ProbeRequestRefusal : public testing::TestWithParam<RefusalCase> {};

// Checks the token as well as the reason: a refusal names the request it answers as soon as the 8
// header bytes have arrived, even when the version or type in them is wrong.
TEST_P(ProbeRequestRefusal, NamesTheReasonAndTheToken)
{
    const RefusalCase &row = GetParam();
    // A heap copy of exactly the message's size, so that AddressSanitizer
    // catches a read beyond its end.
    const Bytes message = row.message();
    const auto decoded = decodeRequest(message);
    // Has to be fatal, since std::get below would throw on a message that was taken as a request.
    ASSERT_TRUE(std::holds_alternative<Refused>(decoded)) << "taken as a request";
    EXPECT_EQ(std::get<Refused>(decoded).reason, row.reason);
    EXPECT_EQ(std::get<Refused>(decoded).token, row.token);
}

// Some rows also fix the order of the checks. LongerThanAnyRequest is filled with 0x01, so its
// version is wrong too, yet Oversized is expected: size is judged before version, and the token
// 0x01010101 is still read. Seven bytes give token 0, eight give the real one. UnknownFlag keeps
// the valid bit 0x01 and adds 0x08, so it is the extra bit that is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeRequestRefusal,
    testing::Values(
        RefusalCase{"Empty", [] { return Bytes{}; }, Refusal::Truncated, 0},
        RefusalCase{"ShorterThanTheHeader", [] { return Bytes(EchoRequestBytes.begin(), EchoRequestBytes.begin() + 7); },
                    Refusal::Truncated, 0},
        RefusalCase{"HeaderOnly", [] { return Bytes(EchoRequestBytes.begin(), EchoRequestBytes.begin() + 8); },
                    Refusal::Truncated},
        RefusalCase{"CutBeforeTheDestination", [] { return Bytes(EchoRequestBytes.begin(), EchoRequestBytes.begin() + 24); },
                    Refusal::Truncated},
        RefusalCase{"CutInsideThePayload", [] { return withPayloadSize(5, 4); }, Refusal::Truncated},
        RefusalCase{"FormerVersion", [] { return changed([](Bytes &b) { b[0] = 1; }); }, Refusal::WrongVersion},
        RefusalCase{"LaterVersion", [] { return changed([](Bytes &b) { b[0] = 3; }); }, Refusal::WrongVersion},
        RefusalCase{"VersionZero", [] { return changed([](Bytes &b) { b[0] = 0; }); }, Refusal::WrongVersion},
        RefusalCase{"AReplyType", [] { return changed([](Bytes &b) { b[1] = std::uint8_t(MessageType::Sent); }); },
                    Refusal::UnknownType},
        RefusalCase{"ATypeThatDoesNotExist", [] { return changed([](Bytes &b) { b[1] = 0x7f; }); },
                    Refusal::UnknownType},
        RefusalCase{"ReservedHeaderBytes", [] { return changed([](Bytes &b) { b[3] = 1; }); }, Refusal::BadField},
        // What a plugin would like: its own IPv4 header with a forged source.
        RefusalCase{"RawIpHeader",
                    [] {
                        // The 20 header bytes exactly cover destination and scope, bytes 20 to 39.
                        // That alone would make an IPv4 address with bytes after it, a BadField;
                        // expecting UnknownKind shows that the kind is checked before those
                        // fields.
                        return changed([](Bytes &b) {
                            b[8] = 0xff;
                            const Bytes header = {0x45, 0, 0, 28, 0, 0, 0, 0, 64, 17, 0, 0, 10, 9, 8, 7, 198, 18, 4, 2};
                            std::copy(header.begin(), header.end(), b.begin() + 20);
                        });
                    },
                    Refusal::UnknownKind},
        RefusalCase{"KindZero", [] { return changed([](Bytes &b) { b[8] = 0; }); }, Refusal::UnknownKind},
        RefusalCase{"FamilyFive", [] { return changed([](Bytes &b) { b[9] = 5; }); }, Refusal::BadField},
        RefusalCase{"Ipv4WithBytesAfterItsAddress", [] { return changed([](Bytes &b) { b[35] = 1; }); },
                    Refusal::BadField},
        RefusalCase{"Ipv4WithAScope", [] { return changed([](Bytes &b) { b[39] = 2; }); }, Refusal::BadField},
        RefusalCase{"UnknownFlag", [] { return changed([](Bytes &b) { b[10] = 0x09; }); }, Refusal::BadField},
        RefusalCase{"MtuProbeWithoutDontFragment", [] { return changed([](Bytes &b) { b[10] = 0x02; }); },
                    Refusal::BadField},
        RefusalCase{"Ttl256", [] { return changed([](Bytes &b) { b[12] = 0x01; b[13] = 0x00; }); }, Refusal::BadField},
        RefusalCase{"TtlMinusTwo", [] { return changed([](Bytes &b) { b[12] = 0xff; b[13] = 0xfe; }); },
                    Refusal::BadField},
        RefusalCase{"TimeOutOverTheLongest",
                    [] {
                        return changed([](Bytes &b) {
                            // One millisecond past the limit that the round trip test shows to be
                            // accepted, written high byte first like the other numbers.
                            const std::uint32_t ms = MaxTimeoutMs + 1;
                            b[16] = std::uint8_t(ms >> 24);
                            b[17] = std::uint8_t(ms >> 16);
                            b[18] = std::uint8_t(ms >> 8);
                            b[19] = std::uint8_t(ms);
                        });
                    },
                    Refusal::BadField},
        RefusalCase{"PayloadOverTheIpv4Largest", [] { return withPayloadSize(MaxPayload4 + 1, MaxPayload4 + 1); },
                    Refusal::Oversized},
        RefusalCase{"LongerThanAnyRequest", [] { return Bytes(MaxRequestSize + 1, 0x01); }, Refusal::Oversized,
                    0x01010101},
        // A source address after the payload: there is no field for one.
        RefusalCase{"SourceAddressAppended",
                    [] {
                        // The size field still says 5, so the message is 49 bytes long where its
                        // fields account for 45.
                        return changed([](Bytes &b) { b.insert(b.end(), {10, 9, 8, 7}); });
                    },
                    Refusal::TrailingBytes}),
    [](const testing::TestParamInfo<RefusalCase> &row) { return row.param.name; });

// --- Replies ---

// The helper's answer to a probe: "fragmentation needed" from 198.18.140.2
// naming 1400, with the extension structure the router appended.
const Bytes TooBigAnswerBytes = {
    0x02, 0x04, 0x00, 0x00,   // version 2, Answer, reserved
    0x00, 0x00, 0x00, 0x08,   // token 8
    0x00, 0x00, 0x2b, 0x01,   // IP status 11009 packet too big
    0x04, 0x3f, 0x00, 0x00,   // IPv4, TTL 63; no data
    198, 18, 140, 2,          // from
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // the rest of its 16 bytes
    0x00, 0x00, 0x00, 0x00,   // scope
    0x00, 0x00, 0x00, 0x00, 0x3b, 0x9a, 0xca, 0x00, // sent at 1 s
    0x00, 0x00, 0x00, 0x00, 0x3b, 0x9b, 0xb4, 0x60, // received 60 us later
    0x00, 0x00, 0x05, 0x78,   // MTU named 1400
    0x00, 0x04, 0x00, 0x00,   // extension structure of 4 bytes; reserved
    0x20, 0x00, 0xdf, 0xff,   // the structure: version 2, checksum, no objects
};

TEST(ProbeProtocolTest, AnswerOnTheWireIsAsDocumented)
{
    // The fields are filled by position: the empty braces are the echoed data, then come the MTU
    // and the extension structure. The times are nanoseconds, and 1000060000 less 1000000000 is
    // the 60 us noted in the bytes.
    const Answer tooBig{8, 11009, v4("198.18.140.2"), 63, 1000000000, 1000060000, {}, 1400, {0x20, 0x00, 0xdf, 0xff}};
    EXPECT_EQ(encodeReply(tooBig), TooBigAnswerBytes);
}

TEST(ProbeProtocolTest, RepliesComeBackAsTheyWereSent)
{
    // An answer carries either data or extensions, not both: this one has data, the next has
    // extensions. The decoder refuses a message with both, so a sample with both could not come
    // back.
    Answer reply4{7, 0, v4("127.0.0.1"), 64, 1000, 1250, {'V', 'e', 'l', 0, 0}, 0, {}};
    Answer error6{8, 11013, v6("2001:db8:1::1"), 63, 2000, 90000, {}, 0, {0x20, 0x00, 0xdf, 0xff}};
    Answer tooBig4{10, 11009, v4("198.18.3.2"), 62, 3000, 4000, {}, 1280, {}};
    Answer linkLocal{9, 0, v6("fe80::2", 3), 255, 1, 2, Bytes(MaxPayload6, 0x33), 0, {}};
    // The third field of the first Sent does not fit in 32 bits, so a time cut to that width would
    // show.
    const std::vector<Reply> replies = {Hello{0, 97}, Hello{1, 0}, Sent{5, 0, 123456789012345},
                                        Sent{6, 90, 0}, reply4, error6, tooBig4, linkLocal,
                                        Refused{4, Refusal::UnknownKind}, Refused{0, Refusal::Truncated}};
    for (const Reply &reply : replies) {
        const auto decoded = decodeReply(encodeReply(reply));
        ASSERT_TRUE(decoded) << "reply " << reply.index() << " did not decode";
        // Comparing the variants also compares which kind of reply they hold, not just the fields.
        EXPECT_EQ(*decoded, reply);
    }
}

// A malformed reply decodes to nothing, with no reason given, unlike a malformed request, which
// yields a Refused.
TEST(ProbeProtocolTest, MalformedRepliesAreNothing)
{
    const Bytes answer = encodeReply(Answer{7, 0, v4("127.0.0.1"), 64, 1000, 1250, {1, 2, 3}, 0, {}});
    const Bytes error = encodeReply(Answer{8, 11013, v4("198.18.1.1"), 64, 1000, 1250, {}, 0, {0x20, 0x00, 0xdf, 0xff}});
    // Takes the bytes by value, so answer and error stay intact for the rows that follow.
    const auto with = [](Bytes bytes, std::function<void(Bytes &)> change) {
        change(bytes);
        return bytes;
    };
    // In an answer the extension size is at bytes 56 and 57, reserved bytes follow, and data or
    // extensions start at 60. The row with both announces one extension byte and appends it, so
    // all sizes agree and the combination itself is what is refused. A refusal's reason is at byte
    // 8, right after the header; 0 and 9 both lie outside the known reasons.
    const std::vector<std::pair<std::string, Bytes>> rows = {
        {"empty", {}},
        {"a request", EchoRequestBytes},
        {"former version", with(answer, [](Bytes &b) { b[0] = 1; })},
        {"answer with data and extensions", with(answer, [](Bytes &b) { b[57] = 1; b.push_back(0); })},
        {"answer with reserved bytes set", with(error, [](Bytes &b) { b[59] = 1; })},
        {"extensions cut short", with(error, [](Bytes &b) { b.pop_back(); })},
        {"extensions with a byte more", with(error, [](Bytes &b) { b.push_back(0); })},
        {"unknown type", with(answer, [](Bytes &b) { b[1] = 9; })},
        {"answer cut short", with(answer, [](Bytes &b) { b.pop_back(); })},
        {"answer with a byte more", with(answer, [](Bytes &b) { b.push_back(0); })},
        {"answer from family 5", with(answer, [](Bytes &b) { b[12] = 5; })},
        {"sent with a byte more", with(encodeReply(Sent{1, 0, 5}), [](Bytes &b) { b.push_back(0); })},
        {"hello with a token", with(encodeReply(Hello{}), [](Bytes &b) { b[7] = 1; })},
        {"refusal cut short", with(encodeReply(Refused{1, Refusal::BadField}), [](Bytes &b) { b.resize(HeaderSize); })},
        {"refusal for no reason", with(encodeReply(Refused{1, Refusal::BadField}), [](Bytes &b) { b[8] = 0; })},
        {"refusal for an unknown reason", with(encodeReply(Refused{1, Refusal::BadField}), [](Bytes &b) { b[8] = 9; })},
    };
    for (const auto &[name, bytes] : rows)
        EXPECT_FALSE(decodeReply(bytes)) << name;
}

} // namespace
