#include "ui/graph/GraphPane.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/StatisticsText.h"
#include "ui/graph/PingChart.h"
#include "ui/graph/TraceChart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The table keeps room for this many hops of a trace, the chart takes the
// rest of the pane's height.
constexpr int HopsShown = 8;
// Rows as tall as their text and a little room, as in a terminal's table:
// the style's default row fits two thirds as many hops.
constexpr int RowPadding = 6;
// The chart's height in the pane's preferred size: its axes, legend and
// their labels whole, with room to plot.
constexpr int ChartHeight = 200;
} // namespace

GraphPane::GraphPane(QWidget *parent)
    : QWidget(parent), m_charts(new QStackedWidget), m_pingChart(new PingChart), m_traceChart(new TraceChart),
      m_table(new QTableWidget), m_splitter(new QSplitter(Qt::Vertical))
{
    setObjectName(QStringLiteral("GraphView"));
    m_charts->addWidget(m_pingChart);
    m_charts->addWidget(m_traceChart);
    // Small enough not to hold the window's height up; the splitter below
    // gives the chart what the table leaves (Qt Charts elides the axes'
    // labels and titles when squeezed much further).
    m_charts->setMinimumHeight(120);

    // The charts draw what the table lists; the keyboard and a screen
    // reader reach the figures in the table.
    m_pingChart->setFocusPolicy(Qt::NoFocus);
    m_traceChart->setFocusPolicy(Qt::NoFocus);
    m_pingChart->setAccessibleName(loadString(StringId::AccessiblePingChart));
    m_traceChart->setAccessibleName(loadString(StringId::AccessibleTraceChart));

    m_table->setObjectName(QStringLiteral("StatisticsTable"));
    m_table->setAccessibleName(loadString(StringId::AccessibleStatisticsTable));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + RowPadding);
    // Sized to the contents when the columns change, not at every redraw:
    // measuring every cell each time would cost more than the chart.
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The pane's own menu, not the table's.
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_pingChart->setContextMenuPolicy(Qt::NoContextMenu);
    m_traceChart->setContextMenuPolicy(Qt::NoContextMenu);

    m_splitter->addWidget(m_charts);
    m_splitter->addWidget(m_table);
    // The chart alone follows the pane's height, down to its minimum; the
    // table's room counts its header as a row and a horizontal scroll bar,
    // which a narrow pane shows.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_tableHeight = (HopsShown + 1) * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth()
        + m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    m_splitter->setSizes({m_charts->minimumHeight(), m_tableHeight});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_copy = new QAction(loadString(StringId::MenuCopyStatistics), this);
    connect(m_copy, &QAction::triggered, this, &GraphPane::copyStatistics);
    m_export = new QAction(loadString(StringId::MenuExportChart), this);
    connect(m_export, &QAction::triggered, this, &GraphPane::onExportChart);
    m_exportPath = [this] {
        return QFileDialog::getSaveFileName(this, loadString(StringId::ExportChartTitle),
                                            QDir::home().filePath(loadString(StringId::ExportChartDefaultName)),
                                            loadString(StringId::ExportChartFilter));
    };

    // A batch marks the view stale; the timer redraws it once, whatever
    // number of batches came meanwhile.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshInterval);
    connect(&m_refresh, &QTimer::timeout, this, &GraphPane::redraw);
    showView(View::Empty);
}

void GraphPane::addSamples(const QList<ProbeSample> &samples)
{
    if (samples.isEmpty())
        return;
    for (const ProbeSample &sample : samples) {
        if (sample.kind == ProbeSample::Kind::Ping)
            m_ping.add(sample);
        else
            m_hops.add(sample);
    }
    const View latest = samples.back().kind == ProbeSample::Kind::Ping ? View::Ping : View::Trace;
    if (latest != m_view)
        showView(latest);
    if (!m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::setHistory(std::chrono::minutes history)
{
    if (history == m_ping.history())
        return;
    m_ping.setHistory(history);
    if (m_view == View::Ping && !m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::showView(View view)
{
    m_view = view;
    m_charts->setCurrentWidget(view == View::Trace ? static_cast<QWidget *>(m_traceChart) : m_pingChart);
}

void GraphPane::redraw()
{
    if (!isVisible()) {
        m_staleWhileHidden = true;
        return;
    }
    m_staleWhileHidden = false;
    ++m_redraws;
    if (m_view == View::Ping) {
        m_pingChart->showModel(m_ping);
        fillTable(StatisticsText::pingColumnTitles(), {StatisticsText::pingCells(m_ping.statistics())});
    } else if (m_view == View::Trace) {
        m_traceChart->showTable(m_hops);
        QList<QStringList> rows;
        for (const HopTable::Hop &hop : m_hops.hops())
            rows.append(StatisticsText::hopCells(hop));
        fillTable(StatisticsText::hopColumnTitles(), rows);
    }
}

void GraphPane::fillTable(const QStringList &titles, const QList<QStringList> &rows)
{
    if (titles != m_tableTitles) {
        m_tableTitles = titles;
        m_table->setRowCount(0);
        m_table->setColumnCount(int(titles.size()));
        m_table->setHorizontalHeaderLabels(titles);
    }
    const bool newTable = m_table->rowCount() != rows.size();
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(rows[row][column]);
        }
    }
    if (newTable)
        m_table->resizeColumnsToContents();
}

QSize GraphPane::sizeHint() const
{
    return {QWidget::sizeHint().width(), ChartHeight + m_splitter->handleWidth() + m_tableHeight};
}

QString GraphPane::statisticsText() const
{
    switch (m_view) {
    case View::Ping: return StatisticsText::pingStatisticsTsv(m_ping.statistics());
    case View::Trace: return StatisticsText::hopTableTsv(m_hops);
    case View::Empty: break;
    }
    return QString();
}

void GraphPane::copyStatistics() const
{
    QApplication::clipboard()->setText(statisticsText());
}

bool GraphPane::exportChart(const QString &path)
{
    // What is on screen now, with the samples of the last few milliseconds.
    if (m_refresh.isActive() || m_staleWhileHidden) {
        m_refresh.stop();
        redraw();
    }
    // A new scale or label format reaches the axes' labels through a posted
    // layout request; laid out now, the picture has the labels of the
    // values it shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return m_charts->currentWidget()->grab().save(path, "PNG");
}

void GraphPane::setExportPathChooser(std::function<QString()> chooser)
{
    m_exportPath = std::move(chooser);
}

void GraphPane::onExportChart()
{
    const QString path = m_exportPath();
    if (path.isEmpty())
        return;
    if (!exportChart(path))
        QMessageBox::warning(this, loadString(StringId::ExportChartTitle),
                             formatString(loadString(StringId::MsgExportChartFailed), {QDir::toNativeSeparators(path)}));
}

QList<QAction *> GraphPane::contextActions() const
{
    return {m_copy, m_export};
}

void GraphPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_staleWhileHidden && !m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::contextMenuEvent(QContextMenuEvent *event)
{
    m_copy->setEnabled(m_view != View::Empty);
    m_export->setEnabled(m_view != View::Empty);
    QMenu menu(this);
    menu.addActions(contextActions());
    menu.exec(event->globalPos());
}
