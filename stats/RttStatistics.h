#pragma once

#include <QtGlobal>

// Round-trip statistics of a series of probes: counts, loss, best, worst,
// mean, standard deviation and jitter, kept incrementally so that adding a
// probe costs the same however long the run is.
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
    void addAnswer(quint32 rttMs);
    void addLoss();

    quint64 sent() const { return m_sent; }
    quint64 received() const { return m_received; }
    // Percentage of the sent probes that got no answer; 0 when none was sent.
    double lossPercent() const;
    // The following are meaningful only when received() > 0.
    quint32 last() const { return m_last; }
    quint32 best() const { return m_best; }
    quint32 worst() const { return m_worst; }
    double average() const { return m_mean; }
    double standardDeviation() const;
    // 0 until two answers have come.
    double jitter() const;

private:
    quint64 m_sent = 0;
    quint64 m_received = 0;
    quint32 m_last = 0;
    quint32 m_best = 0;
    quint32 m_worst = 0;
    double m_mean = 0;
    double m_squares = 0; // Welford's sum of squared differences from the mean
    double m_jitterSum = 0;
};
