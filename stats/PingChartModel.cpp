/*
 * Turns ping samples into timed points and loss marks, and thins both out for drawing. add()
 * resets the model on a new run, works out an answer's average and band once from the latest round
 * trips, and then has dropExpired() trim the series by age and number. m_recent is held apart from
 * the points, so trimming them does not disturb the moving window.
 */
#include "stats/PingChartModel.h"

#include <algorithm>

PingChartModel::PingChartModel(std::chrono::minutes history) : m_history(history) {}

void PingChartModel::setHistory(std::chrono::minutes history)
{
    // A shorter history takes effect at once; a longer one cannot bring back points already
    // dropped.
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
        m_statistics.addAnswer(sample.roundTrip);
        // Losses do not enter m_recent, so the window holds up to ten answers however many lost
        // probes lie between them.
        m_recent.push_back(sample.roundTripMs());
        if (m_recent.size() > MovingWindow)
            m_recent.pop_front();
        Point point;
        point.seconds = m_latestSeconds;
        point.rttMs = sample.roundTripMs();
        const auto [low, high] = std::minmax_element(m_recent.begin(), m_recent.end());
        point.lowMs = *low;
        point.highMs = *high;
        double sum = 0;
        for (double rtt : m_recent)
            sum += rtt;
        point.averageMs = sum / double(m_recent.size());
        m_points.push_back(point);
    }
    dropExpired();
}

void PingChartModel::dropExpired()
{
    // Age counts back from the newest probe, not from the clock. With 10 minutes of history and
    // the newest at 900 s, whatever is older than 300 s goes.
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

std::vector<PingChartModel::Point> PingChartModel::pointsToDraw(int columns) const
{
    const std::size_t count = m_points.size();
    if (columns < 1 || count <= 2 * std::size_t(columns))
        return {m_points.begin(), m_points.end()};
    // Rounding up keeps the runs within the number of columns: 1000 points on 300 columns make
    // runs of 4, so 250 runs and at most 500 points.
    const std::size_t run = (count + std::size_t(columns) - 1) / std::size_t(columns);
    std::vector<Point> drawn;
    drawn.reserve(2 * std::size_t(columns));
    for (std::size_t start = 0; start < count; start += run) {
        const auto first = m_points.begin() + std::ptrdiff_t(start);
        const auto last = m_points.begin() + std::ptrdiff_t(std::min(count, start + run));
        const auto [lowest, highest] =
            std::minmax_element(first, last, [](const Point &a, const Point &b) { return a.rttMs < b.rttMs; });
        double low = first->lowMs;
        double high = first->highMs;
        for (auto it = first; it != last; ++it) {
            low = std::min(low, it->lowMs);
            high = std::max(high, it->highMs);
        }
        Point earlier = lowest < highest ? *lowest : *highest;
        Point later = lowest < highest ? *highest : *lowest;
        earlier.lowMs = later.lowMs = low;
        earlier.highMs = later.highMs = high;
        drawn.push_back(earlier);
        // For equal values minmax_element gives the first as lowest and the last as highest, so a
        // flat run still yields both its ends; the two coincide only in a run of one point.
        if (lowest != highest)
            drawn.push_back(later);
    }
    return drawn;
}

std::vector<double> PingChartModel::lossMarksToDraw(int columns) const
{
    const std::size_t count = m_lossMarks.size();
    if (columns < 1 || count <= 2 * std::size_t(columns))
        return {m_lossMarks.begin(), m_lossMarks.end()};
    // Rounded up as in pointsToDraw(), but with one mark per run: 1000 marks on 300 columns leave
    // 250.
    const std::size_t run = (count + std::size_t(columns) - 1) / std::size_t(columns);
    std::vector<double> drawn;
    drawn.reserve(std::size_t(columns));
    for (std::size_t start = 0; start < count; start += run)
        drawn.push_back(m_lossMarks[start]);
    return drawn;
}
