#pragma once

#include "stats/HopTable.h"

#include <QList>
#include <QtCharts/QChartView>

class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QValueAxis;

// The trace's per-hop chart: for every hop a bar of its average round trip
// with a whisker from its best to its worst, and beside it a red bar of its
// loss on a scale of its own (0 - 100 %, on the right), so that a lossy hop
// stands out and a hop that never answered has no bar on the round-trip
// scale at all. The hop axis labels as many hops as fit (every one, or
// every 2nd, 5th, ...). Hovering a hop shows its figures. UI thread only.
class TraceChart : public QChartView {
    Q_OBJECT
public:
    explicit TraceChart(QWidget *parent = nullptr);

    void showTable(const HopTable &table);

    QBarSet *averageBars() const { return m_average; }
    QBarSet *lossBars() const { return m_loss; }
    QBarSeries *averageSeries() const { return m_averageSeries; }
    QBarSeries *lossSeries() const { return m_lossSeries; }
    QCategoryAxis *hopAxis() const { return m_hopAxis; }
    QValueAxis *rttAxis() const { return m_rttAxis; }
    QValueAxis *lossAxis() const { return m_lossAxis; }
    // In the chart's coordinates: each answering hop's whisker, from its
    // worst (top) to its best (bottom) round trip.
    QList<QLineF> whiskers() const;
    // What hovering at `position` (the view's coordinates) shows: the
    // figures of the hop there, or nothing.
    QString toolTipAt(const QPoint &position) const;

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void fitTicks();

    QBarSet *m_average;
    QBarSet *m_loss;
    QBarSeries *m_averageSeries;
    QBarSeries *m_lossSeries;
    QCategoryAxis *m_hopAxis;
    QValueAxis *m_rttAxis;
    QValueAxis *m_lossAxis;

    QList<HopTable::Hop> m_hops; // as last shown
    double m_topMs = 1;
    bool m_fitting = false; // fitTicks() is on the stack
};
