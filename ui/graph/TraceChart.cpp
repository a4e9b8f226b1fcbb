#include "ui/graph/TraceChart.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/HopTable.h"
#include "ui/graph/RttAxis.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace {
constexpr double Headroom = 1.15;
} // namespace

TraceChart::TraceChart(QWidget *parent)
    : QChartView(new QChart, parent), m_rtt(new QBarSet(loadString(StringId::GraphSeriesRtt))),
      m_silent(new QBarSet(loadString(StringId::GraphSeriesNoAnswer))), m_hops(new QBarCategoryAxis),
      m_rttAxis(new QValueAxis)
{
    setObjectName(QStringLiteral("TraceChart"));
    QChart *chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    m_rtt->setColor(QColor(30, 70, 160));
    m_silent->setColor(QColor(220, 40, 40, 110));
    // Stacked: a hop has either a time or the silent mark, so each hop is
    // one bar.
    auto *bars = new QStackedBarSeries;
    bars->append(m_rtt);
    bars->append(m_silent);
    chart->addSeries(bars);
    m_hops->setTitleText(loadString(StringId::GraphAxisHop));
    m_rttAxis->setTitleText(loadString(StringId::GraphAxisRtt));
    m_rttAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_hops, Qt::AlignBottom);
    chart->addAxis(m_rttAxis, Qt::AlignLeft);
    bars->attachAxis(m_hops);
    bars->attachAxis(m_rttAxis);
    m_rttAxis->setRange(0, 1);
}

void TraceChart::showTable(const HopTable &table)
{
    const QList<HopTable::Hop> hops = table.hops();
    double highest = 0;
    for (const HopTable::Hop &hop : hops)
        if (!hop.silent())
            highest = std::max(highest, hop.statistics.lastMs());
    const double top = rttAxisTop(highest, Headroom);

    QStringList categories;
    QList<qreal> rtt, silent;
    for (const HopTable::Hop &hop : hops) {
        categories.append(QString::number(hop.number));
        rtt.append(hop.silent() ? 0 : hop.statistics.lastMs());
        silent.append(hop.silent() ? top : 0);
    }
    m_rtt->remove(0, m_rtt->count());
    m_rtt->append(rtt);
    m_silent->remove(0, m_silent->count());
    m_silent->append(silent);
    if (m_hops->categories() != categories) {
        m_hops->clear();
        m_hops->append(categories);
    }
    fitRttAxis(*m_rttAxis, top);
}
