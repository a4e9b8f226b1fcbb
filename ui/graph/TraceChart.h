#pragma once

#include <QtCharts/QChartView>

class HopTable;
class QBarCategoryAxis;
class QBarSet;
class QValueAxis;

// The trace's chart: one bar per hop with the round-trip time of its last
// answer; a hop that never answered gets a red bar over the full height.
// UI thread only.
class TraceChart : public QChartView {
    Q_OBJECT
public:
    explicit TraceChart(QWidget *parent = nullptr);

    void showTable(const HopTable &table);

    QBarSet *rttBars() const { return m_rtt; }
    QBarSet *silentBars() const { return m_silent; }
    QBarCategoryAxis *hopAxis() const { return m_hops; }
    QValueAxis *rttAxis() const { return m_rttAxis; }

private:
    QBarSet *m_rtt;
    QBarSet *m_silent;
    QBarCategoryAxis *m_hops;
    QValueAxis *m_rttAxis;
};
