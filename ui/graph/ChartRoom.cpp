#include "ui/graph/ChartRoom.h"

#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>

namespace {
// Lines of text a chart needs to keep its axes' labels whole (measured with
// Qt Charts 6.4: the per-hop chart elides them below a plot of four lines,
// which its view of seven and a half lines still has).
constexpr int LeastLines = 8;
// And with its legend, which takes a line and a half with its padding.
constexpr int LinesWithLegend = LeastLines + 3;
} // namespace

namespace ChartRoom {

void fillView(QChart &chart)
{
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.setBackgroundRoundness(0);
}

void fitLegend(QChartView &view)
{
    // By the view's height, not the plot's: the plot grows when the legend
    // goes, which must not bring it back.
    const bool room = view.height() >= LinesWithLegend * view.fontMetrics().height();
    if (view.chart()->legend()->isVisible() != room)
        view.chart()->legend()->setVisible(room);
}

int leastHeight(const QChartView &view)
{
    return LeastLines * view.fontMetrics().height();
}

} // namespace ChartRoom
