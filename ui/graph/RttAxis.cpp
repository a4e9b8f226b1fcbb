#include "ui/graph/RttAxis.h"

#include <QtCharts/QValueAxis>

namespace {
// Below this many milliseconds the ticks are fractions.
constexpr double WholeNumbersFrom = 5;
} // namespace

void fitRttAxis(QValueAxis &axis, double top)
{
    axis.setRange(0, top);
    axis.applyNiceNumbers();
    const QString format = axis.max() < WholeNumbersFrom ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
    if (axis.labelFormat() != format)
        axis.setLabelFormat(format);
}
