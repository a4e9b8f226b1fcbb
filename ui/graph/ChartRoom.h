#pragma once

class QChart;
class QChartView;

// How the Graph pane's charts use a small pane: the chart fills its view
// (no margins, no rounded card), and below a few lines of text in height
// the legend goes, so that the axes keep their labels whole; the hover tips
// still name every series. UI thread only.
namespace ChartRoom {

void fillView(QChart &chart);
// Shows or hides the legend for the view's height; call on every resize.
void fitLegend(QChartView &view);
// The height below which a chart's axes would lose their labels: the
// chart's minimum.
int leastHeight(const QChartView &view);

} // namespace ChartRoom
