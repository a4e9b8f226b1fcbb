#pragma once

#include "stats/ProbeSample.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <cmath>
#include <optional>

// Samples as the controller hands them to the Graph pane, for the pane's
// tests and the window's.
namespace GraphSamples {

inline std::chrono::microseconds microseconds(double ms)
{
    return std::chrono::microseconds(std::llround(ms * 1000));
}

// Echo `number` of run 1, a second after the one before unless told.
inline ProbeSample ping(quint32 number, std::optional<double> rttMs, std::optional<qint64> timeMs = std::nullopt)
{
    ProbeSample sample;
    sample.runId = 1;
    sample.kind = ProbeSample::Kind::Ping;
    sample.number = number;
    sample.outcome = rttMs ? ProbeSample::Outcome::Answered : ProbeSample::Outcome::Lost;
    sample.place = rttMs ? ProbeSample::PathPlace::End : ProbeSample::PathPlace::Other;
    sample.roundTrip = microseconds(rttMs.value_or(0));
    sample.timeMs = timeMs.value_or(1000 * qint64(number));
    return sample;
}

// Run 9's probe of hop `number` in `round`, a second after the round
// before: a router's time exceeded unless told.
inline ProbeSample hop(quint32 round, quint32 number, const char *address, double rttMs = 0,
                ProbeSample::PathPlace place = ProbeSample::PathPlace::Transit)
{
    ProbeSample sample;
    sample.runId = 9;
    sample.timeMs = 1000 * qint64(round);
    sample.kind = ProbeSample::Kind::Trace;
    sample.round = round;
    sample.number = number;
    sample.address = QString::fromLatin1(address);
    if (!sample.address.isEmpty()) {
        sample.outcome = ProbeSample::Outcome::Answered;
        sample.place = place;
        sample.roundTrip = microseconds(rttMs);
    }
    return sample;
}

// The controller's Target sample of run `runId`, made at 14:03:20 on the
// steady clock's second 1.
inline ProbeSample target(quint64 runId, const char *host, const char *address,
                   ProbeSample::Outcome outcome = ProbeSample::Outcome::Answered)
{
    ProbeSample sample;
    sample.runId = runId;
    sample.kind = ProbeSample::Kind::Target;
    sample.name = QString::fromLatin1(host);
    sample.address = QString::fromLatin1(address);
    sample.outcome = outcome;
    sample.timeMs = 1000;
    sample.clockMs = QDateTime(QDate(2024, 5, 17), QTime(14, 3, 20)).toMSecsSinceEpoch();
    return sample;
}

// Run 9: `rounds` rounds of a trace through 29 routers, the first 101.5 ms
// away and each next 1.5 ms further, to a host 148.5 ms away.
inline QList<ProbeSample> thirtyHops(quint32 rounds)
{
    QList<ProbeSample> samples{target(9, "far-away-host.rz.test", "198.19.29.2")};
    for (quint32 round = 1; round <= rounds; ++round)
        for (quint32 number = 1; number <= 30; ++number)
            samples.append(number == 30 ? hop(round, number, "198.19.29.2", 148.5, ProbeSample::PathPlace::End)
                                        : hop(round, number, "198.19.100.200", 100 + number * 1.5));
    return samples;
}

// Run 1: a ping averaging well over 100 ms, every fifth echo lost.
inline QList<ProbeSample> slowPing()
{
    QList<ProbeSample> samples{target(1, "far-away-host.rz.test", "198.19.29.2")};
    for (quint32 number = 1; number <= 20; ++number)
        samples.append(ping(number, number % 5 == 0 ? std::nullopt : std::optional(100 + 37.0 * (number % 3))));
    return samples;
}

} // namespace GraphSamples
