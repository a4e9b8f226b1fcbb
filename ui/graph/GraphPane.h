#pragma once

#include "stats/HopTable.h"
#include "stats/PingChartModel.h"
#include "stats/ProbeSample.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class PingChart;
class QDateTime;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class TraceChart;
#include "ui/graph/TraceTimeline.h"

// The Graph pane's content, a second view of the probes beside the Results
// pane: a line naming the run's target (host, address, start), the ping's
// round-trip chart or the trace's per-hop chart (with the per-hop timeline
// under it once the trace is repeated), and the statistics table. Samples
// arrive in batches (addSamples) and go into the models at once; the charts
// and the table are redrawn at most once per RefreshInterval, however fast
// the probes come, so drawing never holds the probes up. Every run starts
// the pane empty; samples of an earlier run that come late are dropped. Its
// context menu copies the table as tab-separated text and exports the chart
// as a PNG image that names its target, date and statistics. The dock
// widget around it belongs to the main frame. UI thread only.
class GraphPane : public QWidget {
    Q_OBJECT
public:
    enum class View { Empty, Ping, Trace };

    explicit GraphPane(QWidget *parent = nullptr);

    void addSamples(const QList<ProbeSample> &samples);
    // A repeated trace's route changed at `hop` in `round`: a mark on its
    // timeline (ProbeController::routeChanged). Another run's is dropped.
    void markRouteChange(quint64 runId, quint32 hop, quint32 round);
    // How long a continuous ping stays on the chart.
    void setHistory(std::chrono::minutes history);

    View view() const { return m_view; }
    const PingChartModel &pingModel() const { return m_ping; }
    const HopTable &hopTable() const { return m_hops; }
    PingChart *pingChart() const { return m_pingChart; }
    TraceChart *traceChart() const { return m_traceChart; }
    TraceTimeline *traceTimeline() const { return m_timeline; }
    QTableWidget *statisticsTable() const { return m_table; }
    // The line that names the target, as shown.
    QString targetText() const;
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
    // The chart as shown, with the target, the date and the statistics, as
    // a PNG file; false when it cannot be written.
    bool exportChart(const QString &path);
    // The same picture as PNG bytes (for a report).
    QByteArray chartPng();
    // Asks where to export the chart; by default a file dialog. Tests
    // replace it.
    void setExportPathChooser(std::function<QString()> chooser);

    // The context menu's actions, in menu order.
    QList<QAction *> contextActions() const;

    // The height the pane asks of the window: the target line, the chart
    // with room to plot and the table with room for eight hops.
    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What Export Chart saves: the chart as shown, with its heading and statistics.
    QImage chartImage();
    // Takes a Target sample: a new run empties the pane; the same run's
    // names its address or its failed look-up.
    void takeTarget(const ProbeSample &target);
    // A ping or trace sample of a run no Target named (fed without the
    // controller): the pane starts afresh for it all the same.
    void startUnnamedRun(const ProbeSample &first);
    void clearRun();
    // The clock time of a steady-clock stamp of the current run.
    QDateTime clockAt(qint64 steadyMs) const;
    QString startText() const;
    void redraw();
    void showView(View view);
    void giveTableItsRoom();
    // The timeline under the per-hop chart when `wanted` (a repeated
    // trace) and the page has room for both.
    void showTimeline(bool wanted);
    void fillTable(const QStringList &titles, const QList<QStringList> &rows);
    // The table's titles and rows as they should be now.
    QStringList currentTitles() const;
    QList<QStringList> currentRows() const;
    void onExportChart();

    View m_view = View::Empty;
    // The latest run's Target (runId 0: none yet); its timeMs and clockMs
    // tie the run's steady stamps to the clock.
    ProbeSample m_target;
    PingChartModel m_ping;
    HopTable m_hops;
    QList<TraceTimeline::RouteMark> m_routeMarks; // of m_hops' run
    QTimer m_refresh;
    int m_redraws = 0;
    bool m_staleWhileHidden = false; // samples came while the pane was hidden
    bool m_timelineWanted = false;
    std::function<QString()> m_exportPath;

    QLabel *m_targetLine;
    QStackedWidget *m_charts;
    PingChart *m_pingChart;
    QSplitter *m_tracePage;
    TraceChart *m_traceChart;
    TraceTimeline *m_timeline;
    QTableWidget *m_table;
    QSplitter *m_splitter;
    int m_tableHeight = 0; // the table's room in the splitter
    QStringList m_tableTitles;
    QList<qsizetype> m_columnChars; // the longest text each column was sized for
    QAction *m_copy;
    QAction *m_export;
};
