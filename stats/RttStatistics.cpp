/*
 * Keeps running totals and divides them only when a figure is read; a loss changes the sent count
 * alone.
 */
#include "stats/RttStatistics.h"

#include <algorithm>
#include <cmath>

void RttStatistics::addAnswer(quint32 rttMs)
{
    if (m_received > 0)
        m_jitterSum += std::abs(double(rttMs) - double(m_last));
    ++m_sent;
    ++m_received;
    m_last = rttMs;
    m_best = m_received == 1 ? rttMs : std::min(m_best, rttMs);
    m_worst = std::max(m_worst, rttMs);
    const double delta = double(rttMs) - m_mean;
    m_mean += delta / double(m_received);
    // Old difference times new one: answers 10 and 20 move the mean to 15 and add 10 * 5 = 50, a
    // deviation of 5.
    m_squares += delta * (double(rttMs) - m_mean);
}

void RttStatistics::addLoss()
{
    ++m_sent;
}

double RttStatistics::lossPercent() const
{
    return m_sent == 0 ? 0.0 : 100.0 * double(m_sent - m_received) / double(m_sent);
}

double RttStatistics::standardDeviation() const
{
    return m_received == 0 ? 0.0 : std::sqrt(m_squares / double(m_received));
}

double RttStatistics::jitter() const
{
    return m_received < 2 ? 0.0 : m_jitterSum / double(m_received - 1);
}
