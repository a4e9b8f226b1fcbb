/*
 * Checks a send limiter that lets a burst go at once and then one request per interval, with
 * nextAllowed() giving the earliest send time and take() recording a send at the time passed in.
 */
#include "helper/SendRate.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = SendRate::Clock;

namespace {

const Clock::time_point Start = Clock::time_point(50s);

TEST(SendRateTest, ABurstThenOnePerInterval)
{
    SendRate rate(4, 2ms, Start);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(rate.nextAllowed(Start), Start) << "request " << i;
        rate.take(Start);
    }
    EXPECT_EQ(rate.nextAllowed(Start), Start + 2ms);
    rate.take(Start + 2ms);
    EXPECT_EQ(rate.nextAllowed(Start + 2ms), Start + 4ms);
}

TEST(SendRateTest, AQuietSpellRefillsTheBurstAndNoMore)
{
    SendRate rate(4, 2ms, Start);
    for (int i = 0; i < 4; ++i)
        rate.take(Start);
    // One second spans 500 intervals of 2ms, yet the credit stops at the burst of four.
    const Clock::time_point later = Start + 1s;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(rate.nextAllowed(later), later) << "request " << i;
        rate.take(later);
    }
    EXPECT_EQ(rate.nextAllowed(later), later + 2ms);
}

} // namespace
