#pragma once

#include "stats/PingChartModel.h"

#include <QDateTime>
#include <QList>
#include <QtCharts/QChartView>

#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

// The ping's chart: round-trip time against time, the moving average and
// the min/max band behind it, and every echo without an answer as a red mark
// in a strip of its own above the plot area, so that a loss never reads as
// a round trip. The time axis counts round seconds since the start, or
// shows the clock for longer runs; the round-trip axis goes below a
// millisecond where the answers are. Hovering a point or a mark shows its
// figures. UI thread only.
class PingChart : public QChartView {
    Q_OBJECT
public:
    explicit PingChart(QWidget *parent = nullptr);

    // Draws the model as it is now (one update of every series); `start` is
    // the clock time of the model's 0 s.
    void showModel(const PingChartModel &model, const QDateTime &start);

    QLineSeries *rttSeries() const { return m_rtt; }
    QLineSeries *averageSeries() const { return m_average; }
    QAreaSeries *bandSeries() const { return m_band; }
    QCategoryAxis *timeAxis() const { return m_time; }
    QValueAxis *rttAxis() const { return m_rttAxis; }
    // The seconds of the loss marks drawn.
    const std::vector<double> &lossMarks() const { return m_lossMarks; }
    // In the chart's coordinates: the strip above the plot area and the
    // marks in it.
    QRectF lossStrip() const;
    QList<QRectF> lossMarkRects() const;
    // What hovering at `position` (the view's coordinates) shows: the
    // figures of the nearest point or loss mark, or nothing.
    QString toolTipAt(const QPoint &position) const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The ticks of both axes for the plot area's size: as many as fit
    // without cutting a label short.
    void fitTicks();
    double secondsAt(double x) const;
    double xAt(double seconds) const;

    QLineSeries *m_rtt;
    QLineSeries *m_average;
    QLineSeries *m_low;
    QLineSeries *m_high;
    QAreaSeries *m_band;
    QCategoryAxis *m_time;
    QValueAxis *m_rttAxis;

    // What the last showModel() drew, for the ticks, the strip and the tips.
    std::vector<PingChartModel::Point> m_points;
    std::vector<double> m_lossMarks;
    QDateTime m_start;
    double m_from = 0;
    double m_to = 0;
    double m_topMs = 1;
    bool m_fitting = false; // fitTicks() is on the stack
};
