#include "ui/graph/RttAxis.h"

#include "res/FormatString.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// The echoes measure microseconds: an axis needs no finer ticks.
constexpr double LowestTopMs = 0.005;
// Qt Charts gives each label of an axis with n labels 1/n of its length,
// less its padding on both sides; beyond that, it cuts the label short.
constexpr double LabelPadding = 4;
// Room between two labels, so that they read as two.
constexpr double LabelGap = 8;
constexpr QChar NumberMark(1);

// The axis' printf-style label format: the unit's text with the number's
// conversion where its %s is; any other % is written as it is.
QString labelFormat(const QString &unit, int decimals)
{
    QString format = formatString(unit, {QString(NumberMark)});
    format.replace(QLatin1Char('%'), QLatin1String("%%"));
    format.replace(NumberMark, QStringLiteral("%.%1f").arg(decimals));
    return format;
}
} // namespace

double rttAxisTop(double highestMs, double headroom)
{
    return (highestMs > 0 ? std::max(highestMs, LowestTopMs) : 1.0) * headroom;
}

void fitRoundAxis(QValueAxis &axis, double top, int most, const QString &unit, double margin)
{
    const double step = AxisTicks::roundStep(top, most);
    const double rounded = std::ceil(top / step - 1e-9) * step;
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0);
    axis.setTickInterval(step);
    axis.setRange(-rounded * margin, rounded);
    const QString format = labelFormat(unit, AxisTicks::decimalsFor(step));
    if (axis.labelFormat() != format)
        axis.setLabelFormat(format);
}

void setAxisTicks(QCategoryAxis &axis, double from, double to, const QList<AxisTicks::Tick> &ticks)
{
    if (axis.min() != from || axis.max() != to)
        axis.setRange(from, to);
    // A category ends after the axis' start.
    QList<AxisTicks::Tick> kept;
    for (const AxisTicks::Tick &tick : ticks)
        if (tick.value > from)
            kept.append(tick);
    QStringList labels;
    for (const AxisTicks::Tick &tick : kept)
        labels.append(tick.label);
    bool same = axis.categoriesLabels() == labels && axis.startValue() == from;
    for (qsizetype i = 0; same && i < kept.size(); ++i)
        same = axis.endValue(kept[i].label) == kept[i].value;
    if (same)
        return;
    for (const QString &label : axis.categoriesLabels())
        axis.remove(label);
    axis.setStartValue(from);
    for (const AxisTicks::Tick &tick : kept)
        axis.append(tick.label, tick.value);
}

int ticksThatFit(double length, double labelWidth)
{
    // One share more than the labels: the axis' start has a share too.
    return std::max(1, int(length / (labelWidth + 2 * LabelPadding + LabelGap)) - 1);
}
