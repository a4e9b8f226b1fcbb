#include "platform/ReceiveStamp.h"

#include <gtest/gtest.h>

#include <linux/errqueue.h>
#include <netinet/in.h>

#include <cstring>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Control data as recvmsg() fills it in: records laid out with the CMSG
// macros in an aligned buffer.
class ControlData {
public:
    template <typename T>
    ControlData &add(int level, int type, const T &value)
    {
        m_records.push_back({level, type, std::vector<char>(sizeof value)});
        std::memcpy(m_records.back().data.data(), &value, sizeof value);
        return *this;
    }

    // A message header over the records; valid while this object lives.
    const msghdr &message()
    {
        std::size_t size = 0;
        for (const Record &r : m_records)
            size += CMSG_SPACE(r.data.size());
        m_buffer.assign(size / sizeof(cmsghdr) + 1, cmsghdr{});
        m_msg = msghdr{};
        m_msg.msg_control = m_buffer.data();
        m_msg.msg_controllen = size;
        cmsghdr *c = size ? CMSG_FIRSTHDR(&m_msg) : nullptr;
        for (const Record &r : m_records) {
            c->cmsg_level = r.level;
            c->cmsg_type = r.type;
            c->cmsg_len = CMSG_LEN(r.data.size());
            std::memcpy(CMSG_DATA(c), r.data.data(), r.data.size());
            c = CMSG_NXTHDR(&m_msg, c);
        }
        return m_msg;
    }

private:
    struct Record {
        int level;
        int type;
        std::vector<char> data;
    };
    std::vector<Record> m_records;
    std::vector<cmsghdr> m_buffer;
    msghdr m_msg{};
};

const timespec Stamp{1741158489, 123456789}; // 2025-03-05 07:08:09.123456789 UTC
const WallClock::time_point StampTime =
    WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(
        std::chrono::seconds(Stamp.tv_sec) + std::chrono::nanoseconds(Stamp.tv_nsec)));

scm_timestamping softwareStamp(const timespec &stamp)
{
    scm_timestamping stamps{};
    stamps.ts[0] = stamp;
    return stamps;
}

} // namespace

// Where the stamp is in the control data of a read, from either queue.
TEST(ReceiveStampTest, FoundInTheControlData)
{
    const int ttl = 61;
    sock_extended_err error{};
    error.ee_origin = SO_EE_ORIGIN_ICMP;
    struct Case {
        const char *name;
        ControlData control;
        std::optional<WallClock::time_point> expected;
    };
    Case cases[] = {
        {"reply: software stamp before the TTL",
         std::move(ControlData().add(SOL_SOCKET, SCM_TIMESTAMPING, softwareStamp(Stamp)).add(SOL_IP, IP_TTL, ttl)),
         StampTime},
        {"error queue: stamp, error record, TTL",
         std::move(ControlData()
                       .add(SOL_SOCKET, SCM_TIMESTAMPING, softwareStamp(Stamp))
                       .add(SOL_IP, IP_RECVERR, error)
                       .add(SOL_IP, IP_TTL, ttl)),
         StampTime},
        {"SO_TIMESTAMPNS record", std::move(ControlData().add(SOL_SOCKET, SCM_TIMESTAMPNS, Stamp)), StampTime},
        // A packet that arrived before stamps were on: the kernel sends no record.
        {"no stamp record", std::move(ControlData().add(SOL_IP, IP_TTL, ttl).add(SOL_IP, IP_RECVERR, error)),
         std::nullopt},
        {"no control data at all", ControlData(), std::nullopt},
        // Only a hardware stamp (ts[2]), which is never asked for.
        {"empty software stamp", std::move(ControlData().add(SOL_SOCKET, SCM_TIMESTAMPING, scm_timestamping{})),
         std::nullopt},
        {"a stamp record of another level",
         std::move(ControlData().add(SOL_IP, SCM_TIMESTAMPING, softwareStamp(Stamp))), std::nullopt},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(receiveStamp(c.control.message()), c.expected);
    }
}

// A record cut short (a control buffer too small for it) is not read.
TEST(ReceiveStampTest, ShortRecordIsIgnored)
{
    ControlData control;
    control.add(SOL_SOCKET, SCM_TIMESTAMPING, softwareStamp(Stamp));
    msghdr msg = control.message();
    CMSG_FIRSTHDR(&msg)->cmsg_len = CMSG_LEN(sizeof(timespec));
    EXPECT_EQ(receiveStamp(msg), std::nullopt);
}

// The round trip from the send to the stamp, whenever the answer is read;
// a packet stamped before the send answers nothing.
TEST(ReceiveStampTest, RoundTripRunsFromTheSendToTheStamp)
{
    const SteadyClock::time_point sentAt = SteadyClock::time_point(100s);
    // The wall clock reads 1000 s ahead of the steady clock.
    const auto wallAt = [](SteadyClock::time_point steady) {
        return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(steady.time_since_epoch() + 1000s));
    };
    const auto readingAt = [&](SteadyClock::time_point steady) { return ClockReading{wallAt(steady), steady}; };
    struct Case {
        const char *name;
        std::optional<SteadyClock::duration> stampAfterSend; // nothing: no stamp
        SteadyClock::duration readAfterSend;
        std::optional<SteadyClock::duration> expected;
    };
    const Case cases[] = {
        {"read at once", 40us, 41us, 40us},
        {"read 30 s late (a slow name look-up)", 50us, 30s, 50us},
        {"router answer read 15 s late", 3ms, 15s, 3ms},
        {"no stamp: the read", std::nullopt, 7ms, 7ms},
        {"stamped at the send itself", 0us, 1ms, 0us},
        {"stamped before the send: queued already", -1us, 1ms, std::nullopt},
        {"stamped long before the send, read at once", -2s, 1us, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stamp = c.stampAfterSend ? std::optional(wallAt(sentAt + *c.stampAfterSend)) : std::nullopt;
        EXPECT_EQ(answerRoundTrip(sentAt, stamp, readingAt(sentAt + c.readAfterSend)), c.expected);
    }
}

// The wall clock was set between the answer's arrival and its read: a
// stamp seemingly later than the read counts as the read.
TEST(ReceiveStampTest, StampAfterTheReadCountsAsTheRead)
{
    const SteadyClock::time_point sentAt = SteadyClock::time_point(100s);
    const ClockReading read{WallClock::time_point(5000s), sentAt + 20ms};
    EXPECT_EQ(answerRoundTrip(sentAt, WallClock::time_point(5000s + 1h), read), SteadyClock::duration(20ms));
}
