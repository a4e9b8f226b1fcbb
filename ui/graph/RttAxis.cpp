#include "ui/graph/RttAxis.h"

#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// Below this many milliseconds the ticks are fractions.
constexpr double WholeNumbersFrom = 5;
// The echoes measure microseconds: an axis needs no finer ticks.
constexpr double LowestTopMs = 0.005;
constexpr int MostDecimals = 3;

// The fewest decimals (at least one) that write ticks `interval` apart
// exactly: 0.5 needs one, 0.25 two, 0.002 three.
int decimalsFor(double interval)
{
    for (int decimals = 1; decimals < MostDecimals; ++decimals) {
        const double scaled = interval * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6)
            return decimals;
    }
    return MostDecimals;
}
} // namespace

double rttAxisTop(double highestMs, double headroom)
{
    return (highestMs > 0 ? std::max(highestMs, LowestTopMs) : 1.0) * headroom;
}

void setRangeWithMargin(QValueAxis &axis, double from, double to, int ticks, double margin)
{
    if (margin <= 0) {
        axis.setTickType(QValueAxis::TicksFixed);
        axis.setTickCount(ticks);
        axis.setRange(from, to);
        return;
    }
    // Ticks counted from `from`, not from the lower end of the range.
    axis.setTickAnchor(from);
    axis.setTickInterval((to - from) / std::max(ticks - 1, 1));
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setRange(from - (to - from) * margin, to);
}

void fitRttAxis(QValueAxis &axis, double top, double margin)
{
    // The round numbers for 0 .. top, then the range with its margin.
    axis.setTickType(QValueAxis::TicksFixed);
    axis.setRange(0, top);
    axis.applyNiceNumbers();
    const int ticks = axis.tickCount();
    setRangeWithMargin(axis, 0, axis.max(), ticks, margin);
    const QString format = axis.max() < WholeNumbersFrom
        ? QStringLiteral("%.%1f").arg(decimalsFor(axis.max() / std::max(ticks - 1, 1)))
        : QStringLiteral("%.0f");
    if (axis.labelFormat() != format)
        axis.setLabelFormat(format);
}
