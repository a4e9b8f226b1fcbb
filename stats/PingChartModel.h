#pragma once

#include "stats/ProbeSample.h"
#include "stats/RttStatistics.h"

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <vector>

// The series the Graph pane draws for a ping or a continuous ping: the
// round-trip time of every answered echo (in milliseconds, with the
// fractions the echoes measured) against the seconds since the run's first
// probe, with the moving average and the min/max band over the last few
// answers, and one loss mark per echo without an answer. The
// statistics cover the whole run; the series keep only the last N minutes
// (and never more than MaxPoints), so a run of days stays bounded.
// A sample of another run starts the model afresh. UI thread; no widgets.
class PingChartModel {
public:
    struct Point {
        double seconds = 0;
        double rttMs = 0;
        double averageMs = 0; // moving average over the last MovingWindow answers
        double lowMs = 0;     // their minimum
        double highMs = 0;    // their maximum
    };

    static constexpr int MovingWindow = 10;
    static constexpr std::size_t MaxPoints = 100000;

    explicit PingChartModel(std::chrono::minutes history = std::chrono::minutes(10));

    void setHistory(std::chrono::minutes history);
    std::chrono::minutes history() const { return m_history; }

    // Ping samples only; trace samples are ignored.
    void add(const ProbeSample &sample);
    void clear();

    quint64 runId() const { return m_runId; }
    bool isEmpty() const { return m_statistics.sent() == 0; }
    const std::deque<Point> &points() const { return m_points; }
    // The seconds of the echoes that got no answer.
    const std::deque<double> &lossMarks() const { return m_lossMarks; }
    const RttStatistics &statistics() const { return m_statistics; }
    // When the run's first sample was made (steady clock, ms): the 0 s of
    // the points' seconds.
    qint64 startMs() const { return m_startMs; }
    // Seconds of the newest probe; the right end of the time axis.
    double latestSeconds() const { return m_latestSeconds; }
    // The largest round-trip time still in the window (0 when none).
    double highestMs() const;

    // What to draw across `columns` pixel columns, so that drawing costs the
    // same however many points the window holds: every point while there
    // are at most two per column; else, for each run of points that shares
    // a column, its lowest and its highest answer in time order (a spike
    // stays visible), with the band's extremes of the run.
    std::vector<Point> pointsToDraw(int columns) const;
    // Likewise the loss marks: all, or the first of each run on a column.
    std::vector<double> lossMarksToDraw(int columns) const;

private:
    void dropExpired();

    std::chrono::minutes m_history;
    quint64 m_runId = 0;
    qint64 m_startMs = 0;
    double m_latestSeconds = 0;
    std::deque<Point> m_points;
    std::deque<double> m_lossMarks;
    std::deque<double> m_recent; // the last MovingWindow answers in ms, oldest first
    RttStatistics m_statistics;
};
