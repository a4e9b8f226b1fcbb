/*
 * Shows each hop as a pair of bars, average round trip and loss, on a Qt chart and paints
 * best-to-worst whiskers over them. showTable() keeps a copy of the hops, refills the bar sets and
 * stores the top of the round-trip scale, then calls fitTicks(), which turns these and the plot
 * area's size into ranges and ticks. A change of the plot area runs fitTicks() again without new
 * data. A hop's index in m_hops is its x value for bars, ticks, whiskers and hover lookup; its
 * number serves as label text.
 */
#include "ui/graph/TraceChart.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/StatisticsText.h"
#include "ui/graph/AxisTicks.h"
#include "ui/graph/ChartRoom.h"
#include "ui/graph/HoverTip.h"
#include "ui/graph/RttAxis.h"

#include <QPainter>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
// Room above the worst answer, so that its whisker's cap is drawn whole.
constexpr double Headroom = 1.05;
constexpr double FullLoss = 100;
constexpr qreal BarWidth = 0.8;
// Qt Charts puts the bar series of one chart side by side, each in an
// equal share of a hop's width: the averages (the first series) are
// centred a quarter of a hop left of it, the losses a quarter right.
constexpr double AverageOffset = -0.25;
constexpr qreal CapWidth = 6;
constexpr int FallbackTicks = 5;
} // namespace

// Series and axes must be in the chart before attachAxis() can join them. The sets then belong to
// their series, the series and axes to the chart, and the chart to the view, so the raw pointers
// need no delete. The empty table at the end gives the axes a range before the first data.
TraceChart::TraceChart(QWidget *parent)
    : QChartView(new QChart, parent), m_average(new QBarSet(loadString(StringId::GraphSeriesAverageRtt))),
      m_loss(new QBarSet(loadString(StringId::GraphSeriesLoss))), m_averageSeries(new QBarSeries),
      m_lossSeries(new QBarSeries), m_hopAxis(new QCategoryAxis), m_rttAxis(new QValueAxis),
      m_lossAxis(new QValueAxis)
{
    setObjectName(QStringLiteral("TraceChart"));
    setAccessibleName(loadString(StringId::AccessibleTraceChart));
    QChart *chart = this->chart();
    ChartRoom::fillView(*chart);
    setMinimumHeight(ChartRoom::leastHeight(*this));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_average->setColor(QColor(30, 70, 160));
    m_average->setBorderColor(QColor(30, 70, 160));
    m_loss->setColor(QColor(220, 40, 40));
    m_loss->setBorderColor(QColor(220, 40, 40));
    m_averageSeries->append(m_average);
    m_lossSeries->append(m_loss);
    // The averages first: the left half of each hop.
    for (QBarSeries *series : {m_averageSeries, m_lossSeries}) {
        series->setBarWidth(BarWidth);
        chart->addSeries(series);
    }

    m_hopAxis->setTitleText(loadString(StringId::GraphAxisHop));
    m_hopAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_hopAxis->setGridLineVisible(false);
    m_lossAxis->setGridLineVisible(false);
    m_lossAxis->setLabelsColor(m_loss->color().darker(120));
    chart->addAxis(m_hopAxis, Qt::AlignBottom);
    chart->addAxis(m_rttAxis, Qt::AlignLeft);
    chart->addAxis(m_lossAxis, Qt::AlignRight);
    m_averageSeries->attachAxis(m_hopAxis);
    m_averageSeries->attachAxis(m_rttAxis);
    m_lossSeries->attachAxis(m_hopAxis);
    m_lossSeries->attachAxis(m_lossAxis);
    connect(chart, &QChart::plotAreaChanged, this, &TraceChart::fitTicks);
    showTable(HopTable());
}

void TraceChart::showTable(const HopTable &table)
{
    m_hops = table.hops();
    double worst = 0;
    QList<qreal> average, loss;
    average.reserve(m_hops.size());
    loss.reserve(m_hops.size());
    for (const HopTable::Hop &hop : m_hops) {
        const RttStatistics &s = hop.statistics;
        // A silent hop still gets a value, so that later bars keep the index of their hop.
        average.append(hop.silent() ? 0 : s.averageMs());
        loss.append(s.lossPercent());
        if (!hop.silent())
            worst = std::max(worst, s.worstMs());
    }
    // append() adds to the values already there, so the old ones go first.
    m_average->remove(0, m_average->count());
    m_average->append(average);
    m_loss->remove(0, m_loss->count());
    m_loss->append(loss);
    // A worst answer of 40 ms gives 42; without an answer the top is 1.05. fitTicks() reads this
    // and m_hops, so both are set before the call.
    m_topMs = rttAxisTop(worst, Headroom);
    fitTicks();
    // The whiskers are drawn over the scene, which does not know they moved.
    viewport()->update();
}

void TraceChart::fitTicks()
{
    // New tick labels can take a different amount of room and so move the plot area, whose signal
    // leads back here; the flag stops that recursion.
    if (m_fitting)
        return;
    m_fitting = true;
    const QRectF plot = chart()->plotArea();
    const QFontMetricsF labels(m_hopAxis->labelsFont());
    const int count = int(m_hops.size());
    // The last hop's number counts as the widest label, which relies on the hops being in
    // ascending order.
    const QString widest = count > 0 ? QString::number(m_hops.back().number) : QStringLiteral("0");
    const int fit = plot.width() > 0 ? ticksThatFit(plot.width(), labels.horizontalAdvance(widest)) : FallbackTicks;
    // With 30 hops and room for 8 labels, a step of 2 would need 16 and is refused, while 5 needs
    // 7 and fits.
    const int step = AxisTicks::hopStep([&](int candidate) { return 1 + count / candidate <= fit; });
    // A bar stands at its index.
    QList<AxisTicks::Tick> ticks;
    for (int i = 0; i < count; ++i) {
        const quint32 number = m_hops[i].number;
        if (AxisTicks::labelsHop(number, step))
            ticks.append({double(i), QString::number(number)});
    }
    // Half a hop of room on either side keeps the outer bars whole: 12 hops run from -0.5 to 11.5.
    // Without hops the range is still one wide, never empty.
    setAxisTicks(*m_hopAxis, -0.5, std::max(count, 1) - 0.5, ticks);

    const int valueTicks = plot.height() > 0 ? ticksThatFit(plot.height(), labels.height()) : FallbackTicks;
    fitRoundAxis(*m_rttAxis, m_topMs, valueTicks, loadString(StringId::GraphTickMs));
    fitRoundAxis(*m_lossAxis, FullLoss, valueTicks, loadString(StringId::GraphTickPercent));
    m_fitting = false;
}

QList<QLineF> TraceChart::whiskers() const
{
    QList<QLineF> lines;
    for (int i = 0; i < m_hops.size(); ++i) {
        const HopTable::Hop &hop = m_hops[i];
        if (hop.silent())
            continue;
        const double x = i + AverageOffset;
        // Mapping through the average series applies the left, round-trip scale; the loss series
        // would read the same milliseconds as percent.
        lines.append(QLineF(chart()->mapToPosition(QPointF(x, hop.statistics.worstMs()), m_averageSeries),
                            chart()->mapToPosition(QPointF(x, hop.statistics.bestMs()), m_averageSeries)));
    }
    return lines;
}

void TraceChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(20, 20, 20), 1.5));
    for (const QLineF &whisker : whiskers()) {
        painter->drawLine(whisker);
        for (const QPointF &end : {whisker.p1(), whisker.p2()})
            painter->drawLine(QPointF(end.x() - CapWidth / 2, end.y()), QPointF(end.x() + CapWidth / 2, end.y()));
    }
    painter->restore();
}

QString TraceChart::toolTipAt(const QPoint &position) const
{
    const QPointF at = mapToScene(position);
    if (!chart()->plotArea().contains(at) || m_hops.isEmpty())
        return QString();
    // Anything from half a hop left to half a hop right of index 3 rounds to 3, so both bars and
    // the space above them answer. lround() takes halves away from zero: the plot's very edges,
    // -0.5 and 11.5 for 12 hops, give -1 and 12, which the range check turns away.
    const int index = int(std::lround(chart()->mapToValue(at, m_averageSeries).x()));
    if (index < 0 || index >= m_hops.size())
        return QString();
    const HopTable::Hop &hop = m_hops[index];
    const QStringList cells = StatisticsText::hopCells(hop);
    QList<FormatArg> args;
    for (const QString &cell : cells)
        args.append(cell);
    const QString format = loadString(hop.silent() ? StringId::GraphTipSilentHop : StringId::GraphTipHop);
    QStringList lines{formatString(format, std::span<const FormatArg>(args.constData(), args.size()))};
    // What the path says about the hop, where it said anything.
    if (hop.mtu > 0)
        lines.append(formatString(loadString(StringId::GraphTipPathMtu), {quint32(hop.mtu)}));
    lines += StatisticsText::extensionLines(hop.extensions);
    return lines.join(QLatin1Char('\n'));
}

void TraceChart::resizeEvent(QResizeEvent *event)
{
    ChartRoom::fitLegend(*this);
    QChartView::resizeEvent(event);
}

bool TraceChart::viewportEvent(QEvent *event)
{
    return showHoverTip(event, viewport(), [this](const QPoint &at) { return toolTipAt(at); })
        || QChartView::viewportEvent(event);
}
