#pragma once

#include <QtGlobal>

#include <chrono>

// Round-trip statistics of a series of probes: counts, loss, best, worst,
// mean, standard deviation and jitter, kept incrementally so that adding a
// probe costs the same however long the run is. Round trips come in
// microseconds, as the echoes measured them, and are given out in
// milliseconds with their fractions, so a path of tens of microseconds
// does not read 0.
//
// Standard deviation is the population's (divided by the number of
// answers, as mtr shows it), computed with Welford's update so a long run
// does not lose precision. Jitter is the mean absolute difference of the
// round-trip times of consecutive answers (RFC 3550, section 6.4.1, uses
// the same difference; we average it plainly instead of smoothing by 1/16,
// so a short series gives the value a reader computes by hand). A loss
// between two answers does not break the pair.
class RttStatistics {
public:
    void addAnswer(std::chrono::microseconds roundTrip);
    void addLoss();

    quint64 sent() const { return m_sent; }
    quint64 received() const { return m_received; }
    // Percentage of the sent probes that got no answer; 0 when none was sent.
    double lossPercent() const;
    // The following are milliseconds, meaningful only when received() > 0.
    double lastMs() const { return toMs(m_last); }
    double bestMs() const { return toMs(m_best); }
    double worstMs() const { return toMs(m_worst); }
    double averageMs() const { return m_meanUs / 1000.0; }
    double standardDeviationMs() const;
    // 0 until two answers have come.
    double jitterMs() const;

private:
    static double toMs(std::chrono::microseconds value) { return double(value.count()) / 1000.0; }

    quint64 m_sent = 0;
    quint64 m_received = 0;
    std::chrono::microseconds m_last{0};
    std::chrono::microseconds m_best{0};
    std::chrono::microseconds m_worst{0};
    double m_meanUs = 0;
    double m_squaresUs = 0; // Welford's sum of squared differences from the mean
    double m_jitterSumUs = 0;
};
