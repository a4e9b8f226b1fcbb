#include "ui/graph/RttAxis.h"

#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {
// Below this many milliseconds the ticks are fractions.
constexpr double WholeNumbersFrom = 5;
} // namespace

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
    setRangeWithMargin(axis, 0, axis.max(), axis.tickCount(), margin);
    const QString format = axis.max() < WholeNumbersFrom ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
    if (axis.labelFormat() != format)
        axis.setLabelFormat(format);
}
