#pragma once

#include "ui/graph/AxisTicks.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QWidget>

#include <chrono>
#include <vector>

class HopTable;

// A repeated trace's per-hop timeline: one row per hop, time across, each
// probe a cell coloured by its round trip (pale for the fastest, dark blue
// for the slowest of the rounds shown; the scale is drawn above) and red
// where it got no answer; a route change is a dark bar before the cell of
// the round that showed it. Rows too thin for a label are labelled every 2nd,
// 5th, ... hop; the time axis below counts as the ping chart's does.
// Hovering a cell shows its figures. Painted by hand: Qt Charts has no
// chart of cells. UI thread only.
class TraceTimeline : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        double seconds = 0; // since the run's first sample
        quint32 round = 0;
        double rttMs = -1;  // negative: no answer
    };
    struct Row {
        quint32 hop = 0;
        std::vector<Cell> cells;
    };

    explicit TraceTimeline(QWidget *parent = nullptr);

    // The probes of the table's last `history`; `start` is the clock time
    // of the table's first sample.
    void showTable(const HopTable &table, const QDateTime &start, std::chrono::minutes history);
    // The route changes to mark: a hop, and the round that showed the change.
    struct RouteMark {
        quint32 hop = 0;
        quint32 round = 0;
        bool operator==(const RouteMark &) const = default;
    };
    void setRouteMarks(const QList<RouteMark> &marks);
    // Where each mark is painted; none for a mark whose cell is not shown.
    QList<QRectF> routeMarkRects() const;

    const std::vector<Row> &rows() const { return m_rows; }
    // Where the cells are, and one cell's place in it.
    QRectF plotRect() const;
    QRectF cellRect(std::size_t row, const Cell &cell) const;
    QColor colourOf(const Cell &cell) const;
    // The round trip the darkest colour stands for.
    double slowestMs() const { return m_slowestMs; }
    // The texts as painted: hop labels, time ticks and the scale's ends.
    QStringList labelTexts() const;
    // What hovering at `position` shows: the cell's figures, or nothing.
    QString toolTipAt(const QPoint &position) const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Label {
        QRectF rect;
        QString text;
        Qt::Alignment alignment;
    };
    // Every text to paint, placed where it fits whole.
    QList<Label> labels() const;
    // Around the cells: the labels' room.
    QMarginsF margins() const;
    double xAt(double seconds) const;
    QList<AxisTicks::Tick> timeTicks() const;
    int hopLabelStep() const;

    std::vector<Row> m_rows;
    QList<RouteMark> m_routeMarks;
    QDateTime m_start;
    double m_from = 0;
    double m_to = 1;
    double m_cellSeconds = 1; // the time one round takes up
    double m_slowestMs = 1;
};
