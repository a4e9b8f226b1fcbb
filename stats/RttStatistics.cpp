/*
 * Keeps running sums for a series of probes, from which the getters derive loss, deviation and
 * jitter without storing the round trips.
 */
#include "stats/RttStatistics.h"

#include <algorithm>
#include <cmath>

void RttStatistics::addAnswer(std::chrono::microseconds roundTrip)
{
    const double us = double(roundTrip.count());
    // Must run before m_last is overwritten, as it needs the previous answer.
    if (m_received > 0)
        m_jitterSumUs += std::abs(us - double(m_last.count()));
    ++m_sent;
    ++m_received;
    m_last = roundTrip;
    m_best = m_received == 1 ? roundTrip : std::min(m_best, roundTrip);
    m_worst = std::max(m_worst, roundTrip);
    // For 1000 and then 3000 us, the second delta is 2000, the mean becomes 2000 and the squares
    // 2000 * 1000 = 2000000; over two answers that gives a deviation of 1 ms.
    const double delta = us - m_meanUs;
    m_meanUs += delta / double(m_received);
    m_squaresUs += delta * (us - m_meanUs);
}

void RttStatistics::addLoss()
{
    ++m_sent;
}

double RttStatistics::lossPercent() const
{
    return m_sent == 0 ? 0.0 : 100.0 * double(m_sent - m_received) / double(m_sent);
}

double RttStatistics::standardDeviationMs() const
{
    return m_received == 0 ? 0.0 : std::sqrt(m_squaresUs / double(m_received)) / 1000.0;
}

double RttStatistics::jitterMs() const
{
    // n answers make n - 1 pairs.
    return m_received < 2 ? 0.0 : m_jitterSumUs / double(m_received - 1) / 1000.0;
}
