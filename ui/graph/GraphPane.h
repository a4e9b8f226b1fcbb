#pragma once

#include "stats/HopTable.h"
#include "stats/PingChartModel.h"
#include "stats/ProbeSample.h"

#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class PingChart;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class TraceChart;

// The Graph pane's content, a second view of the probes beside the Results
// pane: the ping's round-trip chart or the trace's per-hop bars, with the
// statistics table under it. Samples arrive in batches (addSamples) and go
// into the models at once; the chart and the table are redrawn at most once
// per RefreshInterval, however fast the probes come, so drawing never holds
// the probes up. The latest run decides the view. Its context menu copies
// the table as tab-separated text and exports the chart as a PNG image.
// The dock widget around it belongs to the main frame. UI thread only.
class GraphPane : public QWidget {
    Q_OBJECT
public:
    enum class View { Empty, Ping, Trace };

    explicit GraphPane(QWidget *parent = nullptr);

    void addSamples(const QList<ProbeSample> &samples);
    // How long a continuous ping stays on the chart.
    void setHistory(std::chrono::minutes history);

    View view() const { return m_view; }
    const PingChartModel &pingModel() const { return m_ping; }
    const HopTable &hopTable() const { return m_hops; }
    PingChart *pingChart() const { return m_pingChart; }
    TraceChart *traceChart() const { return m_traceChart; }
    QTableWidget *statisticsTable() const { return m_table; }
    // Redraws done so far: at most one per refresh interval, none while the
    // pane is hidden.
    int redrawCount() const { return m_redraws; }
    // Ten redraws a second: live to the eye, and a 5000-echo ping with the
    // pane shown stays within 10% of the time without it (at 16 ms it
    // took about 16% longer).
    static constexpr std::chrono::milliseconds RefreshInterval{100};

    // The table as shown: titles, then its rows, tab-separated.
    QString statisticsText() const;
    void copyStatistics() const;
    // The chart as shown, as a PNG file; false when it cannot be written.
    bool exportChart(const QString &path);
    // Asks where to export the chart; by default a file dialog. Tests
    // replace it.
    void setExportPathChooser(std::function<QString()> chooser);

    // The context menu's actions, in menu order.
    QList<QAction *> contextActions() const;

    // The height the pane asks of the window: the chart with room to plot
    // over the table with room for eight hops.
    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void showView(View view);
    void fillTable(const QStringList &titles, const QList<QStringList> &rows);
    void onExportChart();

    View m_view = View::Empty;
    PingChartModel m_ping;
    HopTable m_hops;
    QTimer m_refresh;
    int m_redraws = 0;
    bool m_staleWhileHidden = false; // samples came while the pane was hidden
    std::function<QString()> m_exportPath;

    QStackedWidget *m_charts;
    PingChart *m_pingChart;
    TraceChart *m_traceChart;
    QTableWidget *m_table;
    QSplitter *m_splitter;
    int m_tableHeight = 0; // the table's room in the splitter
    QStringList m_tableTitles;
    QAction *m_copy;
    QAction *m_export;
};
