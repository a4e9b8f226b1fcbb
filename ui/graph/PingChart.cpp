#include "ui/graph/PingChart.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/PingChartModel.h"
#include "ui/graph/RttAxis.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <chrono>

namespace {
// The time axis shows at least this much, so the first seconds do not
// stretch over the whole width.
constexpr double MinimumSpanSeconds = 10;
// Headroom above the highest value; the loss marks sit in it.
constexpr double Headroom = 1.15;
constexpr double LossMarkLevel = 1.08;
// Up to this many points the RTT line also marks each point.
constexpr std::size_t MarkedPointsAtMost = 60;
// The share of each axis left before its start, so that a marker at 0 s or
// 0 ms is drawn whole.
constexpr double MarkerMargin = 0.02;
constexpr int TimeTicks = 5;
// Before the chart is laid out.
constexpr int FallbackColumns = 1000;
} // namespace

PingChart::PingChart(QWidget *parent)
    : QChartView(new QChart, parent), m_rtt(new QLineSeries), m_average(new QLineSeries), m_low(new QLineSeries),
      m_high(new QLineSeries), m_band(new QAreaSeries(m_high, m_low)), m_lost(new QScatterSeries),
      m_time(new QValueAxis), m_rttAxis(new QValueAxis)
{
    setObjectName(QStringLiteral("PingChart"));
    // Made with its chart: a view made without one makes a default chart
    // that setChart() would leave to nobody.
    QChart *chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));

    // The band does not own its edges.
    m_low->setParent(m_band);
    m_high->setParent(m_band);
    m_band->setName(loadString(StringId::GraphSeriesBand));
    m_band->setColor(QColor(145, 165, 211, 90));
    m_band->setBorderColor(Qt::transparent);
    m_rtt->setName(loadString(StringId::GraphSeriesRtt));
    m_rtt->setColor(QColor(30, 70, 160));
    m_rtt->setMarkerSize(6);
    m_average->setName(loadString(StringId::GraphSeriesAverage));
    m_average->setPen(QPen(QColor(40, 140, 60), 2));
    m_lost->setName(loadString(StringId::GraphSeriesLost));
    m_lost->setColor(Qt::red);
    m_lost->setBorderColor(Qt::red);
    m_lost->setMarkerSize(7);
    m_lost->setMarkerShape(QScatterSeries::MarkerShapeRectangle);

    // The band first, so the lines are drawn over it.
    for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(m_band), static_cast<QAbstractSeries *>(m_rtt),
                                    static_cast<QAbstractSeries *>(m_average), static_cast<QAbstractSeries *>(m_lost)})
        chart->addSeries(series);

    m_time->setTitleText(loadString(StringId::GraphAxisSeconds));
    m_time->setLabelFormat(QStringLiteral("%.0f"));
    m_rttAxis->setTitleText(loadString(StringId::GraphAxisRtt));
    m_rttAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_rttAxis, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(m_time);
        series->attachAxis(m_rttAxis);
    }
    setRangeWithMargin(*m_time, 0, MinimumSpanSeconds, TimeTicks, MarkerMargin);
    fitRttAxis(*m_rttAxis, 1, MarkerMargin);
}

void PingChart::showModel(const PingChartModel &model)
{
    // One point per pixel column or two is all the eye can tell apart.
    const int columns = chart()->plotArea().width() > 0 ? int(chart()->plotArea().width()) : FallbackColumns;
    const std::vector<PingChartModel::Point> points = model.pointsToDraw(columns);
    QList<QPointF> rtt, average, low, high;
    rtt.reserve(qsizetype(points.size()));
    average.reserve(qsizetype(points.size()));
    low.reserve(qsizetype(points.size()));
    high.reserve(qsizetype(points.size()));
    for (const PingChartModel::Point &point : points) {
        rtt.append({point.seconds, point.rttMs});
        average.append({point.seconds, point.averageMs});
        low.append({point.seconds, point.lowMs});
        high.append({point.seconds, point.highMs});
    }
    const double top = rttAxisTop(model.highestMs(), Headroom);
    const std::vector<double> marks = model.lossMarksToDraw(columns);
    QList<QPointF> lost;
    lost.reserve(qsizetype(marks.size()));
    for (double seconds : marks)
        lost.append({seconds, top / Headroom * LossMarkLevel});

    // A few echoes that all answered at once (a short ping of a near host)
    // make a line too short to see: their points are marked.
    m_rtt->setPointsVisible(points.size() <= MarkedPointsAtMost);
    m_rtt->replace(rtt);
    m_average->replace(average);
    m_low->replace(low);
    m_high->replace(high);
    m_lost->replace(lost);

    const double window = double(std::chrono::seconds(model.history()).count());
    const double right = std::max(model.latestSeconds(), MinimumSpanSeconds);
    setRangeWithMargin(*m_time, std::max(0.0, right - window), right, TimeTicks, MarkerMargin);
    fitRttAxis(*m_rttAxis, top, MarkerMargin);
}
