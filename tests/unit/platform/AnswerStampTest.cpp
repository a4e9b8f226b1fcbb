// When an answer arrived, from the kernel's receive stamp, and which
// answers are too early to be the answer to a request.

#include "platform/AnswerStamp.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::AnswerStamp::arrival;
using Clock = platform::AnswerStamp::Clock;

namespace {

// The wall clock when the answer was read, and the same moment on the
// steady clock.
const timespec RealRead{1700000000, 500000000};
const Clock::time_point SteadyRead = Clock::time_point(100s);

// A wall-clock stamp `before` the read.
timespec stampedBefore(std::chrono::nanoseconds before)
{
    const auto at = std::chrono::seconds(RealRead.tv_sec) + std::chrono::nanoseconds(RealRead.tv_nsec) - before;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at);
    return timespec{time_t(seconds.count()), long((at - seconds).count())};
}

TEST(AnswerStampTest, TheKernelsStampIsTheArrival)
{
    // Sent 2.3 ms before the read, received 2 ms before it: 300 µs.
    const Clock::time_point sentAt = SteadyRead - 2300us;
    const auto arrived = arrival(stampedBefore(2ms), RealRead, SteadyRead, sentAt);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(*arrived - sentAt, 300us);
}

TEST(AnswerStampTest, WithoutAStampTheReadCounts)
{
    const Clock::time_point sentAt = SteadyRead - 5ms;
    EXPECT_EQ(arrival(std::nullopt, RealRead, SteadyRead, sentAt), SteadyRead);
}

TEST(AnswerStampTest, AnAnswerStampedBeforeItsRequestIsNotItsAnswer)
{
    const Clock::time_point sentAt = SteadyRead - 1ms;
    EXPECT_FALSE(arrival(stampedBefore(1ms + 1us), RealRead, SteadyRead, sentAt));
    // Stamped the very moment the request went out: it counts.
    EXPECT_EQ(arrival(stampedBefore(1ms), RealRead, SteadyRead, sentAt), sentAt);
}

TEST(AnswerStampTest, AStampAfterTheReadMeansTheWallClockWasSetBack)
{
    const Clock::time_point sentAt = SteadyRead - 1ms;
    EXPECT_EQ(arrival(stampedBefore(-3s), RealRead, SteadyRead, sentAt), SteadyRead);
}

} // namespace
