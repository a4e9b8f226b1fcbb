#include "stats/PingChartModel.h"

#include <algorithm>

PingChartModel::PingChartModel(std::chrono::minutes history) : m_history(history) {}

void PingChartModel::setHistory(std::chrono::minutes history)
{
    m_history = std::max(history, std::chrono::minutes(1));
    dropExpired();
}

void PingChartModel::clear()
{
    *this = PingChartModel(m_history);
}

void PingChartModel::add(const ProbeSample &sample)
{
    if (sample.kind != ProbeSample::Kind::Ping)
        return;
    if (isEmpty() || sample.runId != m_runId) {
        clear();
        m_runId = sample.runId;
        m_startMs = sample.timeMs;
    }
    m_latestSeconds = double(sample.timeMs - m_startMs) / 1000.0;

    if (!sample.answered()) {
        m_statistics.addLoss();
        m_lossMarks.push_back(m_latestSeconds);
    } else {
        m_statistics.addAnswer(sample.rttMs);
        m_recent.push_back(sample.rttMs);
        if (m_recent.size() > MovingWindow)
            m_recent.pop_front();
        Point point;
        point.seconds = m_latestSeconds;
        point.rttMs = sample.rttMs;
        const auto [low, high] = std::minmax_element(m_recent.begin(), m_recent.end());
        point.lowMs = *low;
        point.highMs = *high;
        double sum = 0;
        for (quint32 rtt : m_recent)
            sum += rtt;
        point.averageMs = sum / double(m_recent.size());
        m_points.push_back(point);
    }
    dropExpired();
}

void PingChartModel::dropExpired()
{
    const double oldest = m_latestSeconds - double(std::chrono::seconds(m_history).count());
    while (!m_points.empty() && (m_points.front().seconds < oldest || m_points.size() > MaxPoints))
        m_points.pop_front();
    while (!m_lossMarks.empty() && (m_lossMarks.front() < oldest || m_lossMarks.size() > MaxPoints))
        m_lossMarks.pop_front();
}

double PingChartModel::highestMs() const
{
    double highest = 0;
    for (const Point &point : m_points)
        highest = std::max(highest, point.highMs);
    return highest;
}
