#include "ui/graph/PingChart.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/StatisticsText.h"
#include "ui/graph/AxisTicks.h"
#include "ui/graph/ChartRoom.h"
#include "ui/graph/HoverTip.h"
#include "ui/graph/RttAxis.h"

#include <QPainter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
// The time axis shows at least this much, so the first seconds do not
// stretch over the whole width.
constexpr double MinimumSpanSeconds = 10;
// Room above the highest answer, so that its point is drawn whole.
constexpr double Headroom = 1.05;
// The RTT line marks its points while they are at least this many marker
// sizes apart; closer, the marks would hide the line.
constexpr qreal MarkedPointsApart = 3;
constexpr qreal MarkerSize = 6;
// The share of each axis left before its start, so that a marker at 0 s or
// 0 ms is drawn whole.
constexpr double MarkerMargin = 0.02;
// Before the chart is laid out.
constexpr int FallbackColumns = 1000;
constexpr int FallbackTicks = 5;
constexpr qreal ChartMargin = 4;
// Between the strip and the round-trip axis' top label.
constexpr int StripGap = 2;
// A loss mark is at least this wide, so that a single one is seen.
constexpr qreal MarkWidth = 4;
// How near (in pixels) the pointer must be to a point or a mark for its tip.
constexpr qreal HoverReach = 8;
const QColor LossColor(220, 30, 30);
} // namespace

PingChart::PingChart(QWidget *parent)
    : QChartView(new QChart, parent), m_rtt(new QLineSeries), m_average(new QLineSeries), m_low(new QLineSeries),
      m_high(new QLineSeries), m_band(new QAreaSeries(m_high, m_low)), m_time(new QCategoryAxis),
      m_rttAxis(new QValueAxis)
{
    setObjectName(QStringLiteral("PingChart"));
    setAccessibleName(loadString(StringId::AccessiblePingChart));
    // Made with its chart: a view made without one makes a default chart
    // that setChart() would leave to nobody.
    QChart *chart = this->chart();
    ChartRoom::fillView(*chart);
    setMinimumHeight(ChartRoom::leastHeight(*this));
    // The legend under the chart: the strip of loss marks takes the room
    // above the plot area.
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The strip and the half of the round-trip axis' top label that stands
    // above the plot area (see lossStrip()).
    const int strip = fontMetrics().height();
    chart->setMargins(QMargins(ChartMargin, ChartMargin + strip * 3 / 2 + StripGap, ChartMargin, ChartMargin));

    // The band does not own its edges.
    m_low->setParent(m_band);
    m_high->setParent(m_band);
    m_band->setName(loadString(StringId::GraphSeriesBand));
    m_band->setColor(QColor(145, 165, 211, 90));
    m_band->setBorderColor(Qt::transparent);
    m_rtt->setName(loadString(StringId::GraphSeriesRtt));
    m_rtt->setColor(QColor(30, 70, 160));
    m_rtt->setMarkerSize(MarkerSize);
    m_average->setName(loadString(StringId::GraphSeriesAverage));
    m_average->setPen(QPen(QColor(40, 140, 60), 2));

    // The band first, so the lines are drawn over it.
    for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(m_band), static_cast<QAbstractSeries *>(m_rtt),
                                    static_cast<QAbstractSeries *>(m_average)})
        chart->addSeries(series);

    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_rttAxis, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(m_time);
        series->attachAxis(m_rttAxis);
    }
    connect(chart, &QChart::plotAreaChanged, this, &PingChart::fitTicks);
    showModel(PingChartModel(), QDateTime::currentDateTime());
}

void PingChart::showModel(const PingChartModel &model, const QDateTime &start)
{
    // One point per pixel column or two is all the eye can tell apart.
    const int columns = chart()->plotArea().width() > 0 ? int(chart()->plotArea().width()) : FallbackColumns;
    m_points = model.pointsToDraw(columns);
    m_lossMarks = model.lossMarksToDraw(columns);
    m_start = start;
    QList<QPointF> rtt, average, low, high;
    rtt.reserve(qsizetype(m_points.size()));
    average.reserve(qsizetype(m_points.size()));
    low.reserve(qsizetype(m_points.size()));
    high.reserve(qsizetype(m_points.size()));
    for (const PingChartModel::Point &point : m_points) {
        rtt.append({point.seconds, point.rttMs});
        average.append({point.seconds, point.averageMs});
        low.append({point.seconds, point.lowMs});
        high.append({point.seconds, point.highMs});
    }
    // A few echoes that all answered at once (a short ping of a near host)
    // make a line too short to see: their points are marked.
    m_rtt->setPointsVisible(qreal(m_points.size()) * MarkedPointsApart * MarkerSize <= columns);
    m_rtt->replace(rtt);
    m_average->replace(average);
    m_low->replace(low);
    m_high->replace(high);

    const double window = double(std::chrono::seconds(model.history()).count());
    m_to = std::max(model.latestSeconds(), MinimumSpanSeconds);
    m_from = std::max(0.0, m_to - window);
    m_topMs = rttAxisTop(model.highestMs(), Headroom);
    fitTicks();
    // The strip is drawn over the scene, which does not know it changed.
    viewport()->update();
}

void PingChart::fitTicks()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const QRectF plot = chart()->plotArea();
    const QFontMetricsF labels(m_time->labelsFont());
    const QString widest = AxisTicks::widestTimeLabel(m_from, m_to);
    const int timeTicks = plot.width() > 0 ? ticksThatFit(plot.width(), labels.horizontalAdvance(widest))
                                           : FallbackTicks;
    const int rttTicks = plot.height() > 0 ? ticksThatFit(plot.height(), labels.height()) : FallbackTicks;

    const double from = m_from - (m_to - m_from) * MarkerMargin;
    setAxisTicks(*m_time, from, m_to, AxisTicks::timeTicks(m_from, m_to, m_start, timeTicks));
    fitRoundAxis(*m_rttAxis, m_topMs, rttTicks, loadString(StringId::GraphTickMs), MarkerMargin);
    m_fitting = false;
}

QRectF PingChart::lossStrip() const
{
    const QRectF plot = chart()->plotArea();
    const qreal height = fontMetrics().height();
    // Half a label clear of the plot area: the round-trip axis' top label
    // reaches that far above it.
    return QRectF(plot.left(), plot.top() - height / 2 - StripGap - height, plot.width(), height);
}

double PingChart::xAt(double seconds) const
{
    const QRectF plot = chart()->plotArea();
    const double span = m_time->max() - m_time->min();
    return plot.left() + (span > 0 ? (seconds - m_time->min()) / span * plot.width() : 0);
}

double PingChart::secondsAt(double x) const
{
    const QRectF plot = chart()->plotArea();
    return plot.width() > 0 ? m_time->min() + (x - plot.left()) / plot.width() * (m_time->max() - m_time->min())
                            : 0;
}

QList<QRectF> PingChart::lossMarkRects() const
{
    const QRectF strip = lossStrip();
    QList<QRectF> marks;
    marks.reserve(qsizetype(m_lossMarks.size()));
    for (double seconds : m_lossMarks) {
        const double x = xAt(seconds);
        if (x >= strip.left() - MarkWidth && x <= strip.right() + MarkWidth)
            marks.append(QRectF(x - MarkWidth / 2, strip.top() + 1, MarkWidth, strip.height() - 2));
    }
    return marks;
}

void PingChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    const QRectF strip = lossStrip();
    if (strip.width() <= 0)
        return;
    painter->save();
    painter->setPen(QPen(QColor(200, 200, 200), 1));
    painter->setBrush(QColor(248, 248, 248));
    painter->drawRect(strip);
    painter->setPen(LossColor);
    // The strip's name where the round-trip axis' labels are, level with it.
    const QRectF caption(chart()->margins().left(), strip.top(), strip.left() - chart()->margins().left() - 4,
                         strip.height());
    painter->drawText(caption, Qt::AlignRight | Qt::AlignVCenter, loadString(StringId::GraphSeriesLost));
    painter->setPen(Qt::NoPen);
    painter->setBrush(LossColor);
    for (const QRectF &mark : lossMarkRects())
        painter->drawRect(mark.intersected(strip));
    painter->restore();
}

QString PingChart::toolTipAt(const QPoint &position) const
{
    const QPointF at = mapToScene(position);
    const QRectF strip = lossStrip();
    if (at.y() >= strip.top() - 2 && at.y() <= strip.bottom() + 2) {
        const double seconds = secondsAt(at.x());
        const auto nearest = std::min_element(m_lossMarks.begin(), m_lossMarks.end(), [&](double a, double b) {
            return std::abs(a - seconds) < std::abs(b - seconds);
        });
        if (nearest != m_lossMarks.end() && std::abs(xAt(*nearest) - at.x()) <= HoverReach)
            return hoverTimeText(m_start, *nearest) + QLatin1Char('\n') + loadString(StringId::GraphTipLost);
        return QString();
    }
    if (!chart()->plotArea().adjusted(-HoverReach, -HoverReach, HoverReach, HoverReach).contains(at)
        || m_points.empty())
        return QString();
    const double seconds = secondsAt(at.x());
    const auto after = std::lower_bound(m_points.begin(), m_points.end(), seconds,
                                        [](const PingChartModel::Point &p, double s) { return p.seconds < s; });
    auto nearest = after == m_points.end() ? std::prev(after) : after;
    if (after != m_points.begin() && std::abs(std::prev(after)->seconds - seconds) < std::abs(nearest->seconds - seconds))
        nearest = std::prev(after);
    if (std::abs(xAt(nearest->seconds) - at.x()) > HoverReach)
        return QString();
    using StatisticsText::milliseconds;
    return hoverTimeText(m_start, nearest->seconds) + QLatin1Char('\n')
        + formatString(loadString(StringId::GraphTipEcho),
                       {milliseconds(nearest->rttMs), milliseconds(nearest->averageMs), milliseconds(nearest->lowMs),
                        milliseconds(nearest->highMs)});
}

void PingChart::resizeEvent(QResizeEvent *event)
{
    ChartRoom::fitLegend(*this);
    QChartView::resizeEvent(event);
}

bool PingChart::viewportEvent(QEvent *event)
{
    return showHoverTip(event, viewport(), [this](const QPoint &at) { return toolTipAt(at); })
        || QChartView::viewportEvent(event);
}
