#pragma once

#include <QtCharts/QChartView>

class PingChartModel;
class QAreaSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The ping's chart: round-trip time against seconds, the moving average,
// the min/max band behind them, and the lost echoes as red marks along the
// top. The axes follow the values. UI thread only.
class PingChart : public QChartView {
    Q_OBJECT
public:
    explicit PingChart(QWidget *parent = nullptr);

    // Draws the model as it is now (one update of every series).
    void showModel(const PingChartModel &model);

    QLineSeries *rttSeries() const { return m_rtt; }
    QLineSeries *averageSeries() const { return m_average; }
    QAreaSeries *bandSeries() const { return m_band; }
    QScatterSeries *lossSeries() const { return m_lost; }
    QValueAxis *timeAxis() const { return m_time; }
    QValueAxis *rttAxis() const { return m_rttAxis; }

private:
    QLineSeries *m_rtt;
    QLineSeries *m_average;
    QLineSeries *m_low;
    QLineSeries *m_high;
    QAreaSeries *m_band;
    QScatterSeries *m_lost;
    QValueAxis *m_time;
    QValueAxis *m_rttAxis;
};
