/*
 * Chooses round positions for axis ticks and writes their labels. valueTicks() gets its step from
 * roundStep() and its number of decimals from decimalsFor(); timeTicks() uses it for short spans
 * and picks from a table of clock steps for longer ones. Hop axes have their own whole-number
 * ticks and a rule for thinning out labels. The functions keep no state between calls.
 */
#include "ui/graph/AxisTicks.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int MostDecimals = 4;
// Room for rounding: a tick a hair beyond the end still counts as on it.
constexpr double Tolerance = 1e-9;

constexpr std::array<int, 6> HopSteps{1, 2, 5, 10, 20, 50};
// From this step on, hop 1 is far enough from the next label for one.
constexpr int FirstHopLabelledFrom = 5;

// The clock's round steps, in seconds.
constexpr std::array<qint64, 15> ClockSteps{10,   15,   30,   60,    120,   300,   600,  900,
                                            1800, 3600, 7200, 10800, 21600, 43200, 86400};

QString clockLabel(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

namespace AxisTicks {

double roundStep(double span, int most)
{
    most = std::max(most, 1);
    if (!(span > 0))
        return 1;
    const double rough = span / most;
    // Starts at the power of ten at or below the rough step and takes the first factor that
    // reaches it. A span of 120 with at most 10 steps gives 12, so 10 is too small and 20 is
    // returned.
    double step = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (step * factor >= rough * (1 - Tolerance)) {
            step *= factor;
            break;
        }
    }
    return step;
}

int decimalsFor(double step)
{
    for (int decimals = 0; decimals < MostDecimals; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // A step of 0.02 becomes 0.2 and then 2, which is whole, so it needs 2 decimals.
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled))
            return decimals;
    }
    return MostDecimals;
}

QList<Tick> valueTicks(double from, double to, int most)
{
    const double step = roundStep(to - from, most);
    const int decimals = decimalsFor(step);
    QList<Tick> ticks;
    // Counts multiples instead of adding the step up, so rounding errors do not accumulate. From 3
    // to 47 with a step of 10, n runs from 1 to 4.
    for (double n = std::ceil(from / step - Tolerance); n * step <= to + step * Tolerance; ++n) {
        const double value = n * step;
        ticks.append({value, QString::number(value, 'f', decimals)});
    }
    return ticks;
}

QList<Tick> wholeTicks(double from, double to, double step)
{
    // At least 1, so the loop advances and no two ticks get the same whole number.
    step = std::max(1.0, std::round(step));
    QList<Tick> ticks;
    for (double value = std::ceil(from / step) * step; value <= to; value += step)
        ticks.append({value, QString::number(qint64(value))});
    return ticks;
}

bool showsClock(double from, double to)
{
    return to - from > ElapsedSecondsAtMost;
}

QList<Tick> timeTicks(double from, double to, const QDateTime &start, int most)
{
    if (!showsClock(from, to)) {
        QList<Tick> ticks = valueTicks(from, to, most);
        const QString unit = loadString(StringId::GraphTickSeconds);
        for (Tick &tick : ticks)
            tick.label = formatString(unit, {tick.label});
        return ticks;
    }
    most = std::max(most, 1);
    const double span = to - from;
    // The day step stays when no entry keeps the count within most; a very long span then gets
    // more ticks than that.
    qint64 step = ClockSteps.back();
    for (const qint64 candidate : ClockSteps) {
        if (span / double(candidate) <= most) {
            step = candidate;
            break;
        }
    }
    // Aligned to the clock as it reads in the start's zone: 12:35:00, not
    // 12:34:57 plus a multiple of the step.
    const double startLocalMs = double(start.toMSecsSinceEpoch()) + 1000.0 * start.offsetFromUtc();
    const double stepMs = 1000.0 * double(step);
    QList<Tick> ticks;
    // With a start at 12:34:57 and a step of 120 s, the first tick is 12:36:00, at 63 seconds on
    // the axis.
    for (double clockMs = std::ceil((startLocalMs + 1000 * from) / stepMs) * stepMs;
         clockMs <= startLocalMs + 1000 * to; clockMs += stepMs) {
        const double seconds = (clockMs - startLocalMs) / 1000;
        ticks.append({seconds, clockLabel(start.addMSecs(qint64(std::llround(1000 * seconds))))});
    }
    return ticks;
}

int hopStep(const std::function<bool(int step)> &fits)
{
    for (int step : HopSteps)
        if (fits(step))
            return step;
    // When no step fits, the widest is used all the same.
    return HopSteps.back();
}

bool labelsHop(quint32 number, int step)
{
    return number % quint32(step) == 0 || (number == 1 && step >= FirstHopLabelledFrom);
}

QString widestTimeLabel(double from, double to)
{
    // The labels of the finest ticks a time axis may get over this span.
    constexpr int Finest = 20;
    QString widest;
    // Lengths are compared in characters, not pixels, and the first of equally long labels is
    // kept.
    for (const Tick &tick : timeTicks(from, to, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), Finest))
        if (tick.label.size() > widest.size())
            widest = tick.label;
    return widest;
}

} // namespace AxisTicks
