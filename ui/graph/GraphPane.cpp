#include "ui/graph/GraphPane.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/StatisticsText.h"
#include "ui/graph/ChartPicture.h"
#include "ui/graph/PingChart.h"
#include "ui/graph/TraceChart.h"
#include "ui/graph/TraceTimeline.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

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
// How the trace's page is shared between the per-hop chart and the timeline.
constexpr int PerHopShare = 3;
constexpr int TimelineShare = 2;
const QString StartFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
} // namespace

GraphPane::GraphPane(QWidget *parent)
    : QWidget(parent), m_targetLine(new QLabel), m_charts(new QStackedWidget), m_pingChart(new PingChart),
      m_tracePage(new QSplitter(Qt::Vertical)), m_traceChart(new TraceChart), m_timeline(new TraceTimeline),
      m_table(new QTableWidget), m_splitter(new QSplitter(Qt::Vertical))
{
    setObjectName(QStringLiteral("GraphView"));
    m_targetLine->setObjectName(QStringLiteral("GraphTarget"));
    m_targetLine->setAccessibleName(loadString(StringId::GraphTargetName));
    // The line quotes what the user typed: shown as typed, never as markup.
    m_targetLine->setTextFormat(Qt::PlainText);
    // A long host name wraps rather than widening the pane.
    m_targetLine->setWordWrap(true);
    m_targetLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_targetLine->setContentsMargins(4, 2, 4, 2);

    m_tracePage->addWidget(m_traceChart);
    m_tracePage->addWidget(m_timeline);
    m_tracePage->setStretchFactor(0, PerHopShare);
    m_tracePage->setStretchFactor(1, TimelineShare);
    m_tracePage->setChildrenCollapsible(false);
    m_timeline->hide();
    m_charts->addWidget(m_pingChart);
    m_charts->addWidget(m_tracePage);
    // The timeline goes where the page is too low for it beside the chart
    // (showTimeline); it never holds the page's height up.
    m_tracePage->installEventFilter(this);
    m_timeline->setMinimumHeight(1);

    // The charts draw what the table lists; the keyboard and a screen
    // reader reach the figures in the table.
    m_pingChart->setFocusPolicy(Qt::NoFocus);
    m_traceChart->setFocusPolicy(Qt::NoFocus);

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
    m_timeline->setContextMenuPolicy(Qt::NoContextMenu);

    m_splitter->addWidget(m_charts);
    m_splitter->addWidget(m_table);
    // The chart alone follows the pane's height, down to its minimum; the
    // table's room counts its header as a row and a horizontal scroll bar,
    // which a narrow pane shows.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_tableHeight = (HopsShown + 1) * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth()
        + m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    m_splitter->setSizes({m_charts->minimumSizeHint().height(), m_tableHeight});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_targetLine);
    layout->addWidget(m_splitter, 1);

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
    m_targetLine->setText(targetText());
}

void GraphPane::addSamples(const QList<ProbeSample> &samples)
{
    if (samples.isEmpty())
        return;
    for (const ProbeSample &sample : samples) {
        // A late sample of a run before the current one.
        if (sample.runId < m_target.runId)
            continue;
        if (sample.kind == ProbeSample::Kind::Target) {
            takeTarget(sample);
            continue;
        }
        if (sample.runId != m_target.runId)
            startUnnamedRun(sample);
        if (sample.kind == ProbeSample::Kind::Ping)
            m_ping.add(sample);
        else
            m_hops.add(sample);
        const View view = sample.kind == ProbeSample::Kind::Ping ? View::Ping : View::Trace;
        if (view != m_view)
            showView(view);
    }
    if (!m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::takeTarget(const ProbeSample &target)
{
    if (target.runId != m_target.runId) {
        clearRun();
        m_target = target;
    } else {
        // The same run: its look-up has ended; its clock stays the start's.
        m_target.address = target.address;
        m_target.outcome = target.outcome;
    }
    m_targetLine->setText(targetText());
}

void GraphPane::startUnnamedRun(const ProbeSample &first)
{
    clearRun();
    m_target = ProbeSample();
    m_target.runId = first.runId;
    m_target.kind = ProbeSample::Kind::Target;
    m_target.outcome = ProbeSample::Outcome::Answered;
    m_target.timeMs = first.timeMs;
    m_target.clockMs = QDateTime::currentMSecsSinceEpoch();
    m_targetLine->setText(targetText());
}

void GraphPane::markRouteChange(quint64 runId, quint32 hop, quint32 round)
{
    if (runId != m_target.runId)
        return;
    m_routeMarks.append({hop, round});
    m_timeline->setRouteMarks(m_routeMarks);
}

void GraphPane::clearRun()
{
    m_ping.clear();
    m_hops.clear();
    m_routeMarks.clear();
    showView(View::Empty);
}

QDateTime GraphPane::clockAt(qint64 steadyMs) const
{
    if (m_target.runId == 0)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(m_target.clockMs + (steadyMs - m_target.timeMs));
}

QString GraphPane::startText() const
{
    return clockAt(m_target.timeMs).toString(StartFormat);
}

QString GraphPane::targetText() const
{
    if (m_target.runId == 0)
        return loadString(StringId::GraphNoTarget);
    const QString &host = m_target.name;
    if (host.isEmpty())
        return formatString(loadString(StringId::GraphTargetUnnamed), {startText()});
    switch (m_target.outcome) {
    case ProbeSample::Outcome::Failed:
        return formatString(loadString(StringId::GraphTargetLookupFailed), {host, startText()});
    case ProbeSample::Outcome::Lost:
        return formatString(loadString(StringId::GraphTargetLookingUp), {host, startText()});
    case ProbeSample::Outcome::Answered: break;
    }
    if (m_target.address == host)
        return formatString(loadString(StringId::GraphTargetAddress), {host, startText()});
    return formatString(loadString(StringId::GraphTargetResolved), {host, m_target.address, startText()});
}

void GraphPane::setHistory(std::chrono::minutes history)
{
    if (history == m_ping.history())
        return;
    m_ping.setHistory(history);
    if (m_view != View::Empty && !m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::showView(View view)
{
    m_view = view;
    m_charts->setCurrentWidget(view == View::Trace ? static_cast<QWidget *>(m_tracePage) : m_pingChart);
}

// A trace's table keeps its room for the hops; a ping's table has one row,
// and the room of the hops it does not use goes to the chart. Done when the
// titles change (a new kind of run), once the header's height follows them.
// The chart keeps its least height: the splitter would collapse it.
void GraphPane::giveTableItsRoom()
{
    const QList<int> sizes = m_splitter->sizes();
    const int both = sizes.value(0) + sizes.value(1);
    if (both <= 0)
        return;
    const int table = std::min(m_view == View::Trace ? m_tableHeight : m_table->minimumHeight(),
                               both - m_charts->minimumSizeHint().height());
    m_splitter->setSizes({both - table, table});
}

void GraphPane::redraw()
{
    if (!isVisible()) {
        m_staleWhileHidden = true;
        return;
    }
    m_staleWhileHidden = false;
    ++m_redraws;
    switch (m_view) {
    case View::Empty: m_pingChart->showModel(PingChartModel(m_ping.history()), clockAt(m_target.timeMs)); break;
    case View::Ping: m_pingChart->showModel(m_ping, clockAt(m_ping.startMs())); break;
    case View::Trace:
        m_traceChart->showTable(m_hops);
        // One round is one column: the timeline tells something from the
        // second round on.
        if (m_hops.rounds() > 1) {
            m_timeline->showTable(m_hops, clockAt(m_hops.startMs()), m_ping.history());
            m_timeline->setRouteMarks(m_routeMarks);
            showTimeline(true);
        } else {
            showTimeline(false);
        }
        break;
    }
    fillTable(currentTitles(), currentRows());
}

void GraphPane::showTimeline(bool wanted)
{
    m_timelineWanted = wanted;
    // Only with room for both: the per-hop chart comes first.
    const int page = m_tracePage->height() - m_tracePage->handleWidth();
    const int needed = m_timeline->minimumSizeHint().height();
    const bool shown = wanted && page >= m_traceChart->minimumHeight() + needed;
    const bool wasShown = m_timeline->isVisibleTo(m_tracePage);
    if (shown != wasShown)
        m_timeline->setVisible(shown);
    // A splitter gives a child shown again no room of its own, and shares
    // a smaller page out by the stretch factors, whatever the timeline
    // needs.
    if (shown && (!wasShown || m_timeline->height() < needed)) {
        const int timeline = std::max(needed, page * TimelineShare / (PerHopShare + TimelineShare));
        m_tracePage->setSizes({page - timeline, timeline});
    }
}

QStringList GraphPane::currentTitles() const
{
    switch (m_view) {
    case View::Ping: return StatisticsText::pingColumnTitles();
    case View::Trace: return StatisticsText::judgedHopTableTitles(m_hops.hops());
    case View::Empty: break;
    }
    return {};
}

QList<QStringList> GraphPane::currentRows() const
{
    QList<QStringList> rows;
    if (m_view == View::Ping) {
        rows.append(StatisticsText::pingCells(m_ping.statistics()));
    } else if (m_view == View::Trace) {
        rows = StatisticsText::judgedHopRows(m_hops);
    }
    return rows;
}

void GraphPane::fillTable(const QStringList &titles, const QList<QStringList> &rows)
{
    if (titles != m_tableTitles) {
        m_tableTitles = titles;
        m_table->setRowCount(0);
        m_table->setColumnCount(int(titles.size()));
        m_table->setHorizontalHeaderLabels(titles);
        m_columnChars = QList<qsizetype>(titles.size(), 0);
        // In a low pane the chart keeps its least height and the table
        // gives way, down to its titles and one row above its scroll bar
        // (measured now: the header's height follows its titles).
        m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height()
                                  + m_table->verticalHeader()->defaultSectionSize()
                                  + m_table->horizontalScrollBar()->sizeHint().height() + 2 * m_table->frameWidth());
        giveTableItsRoom();
    }
    m_table->setRowCount(int(rows.size()));
    // A column is sized to its contents when a text longer than any it was
    // sized for comes (Avg from 9.99 to 10.0, a second address): measuring
    // every cell at every redraw would cost more than the chart.
    QList<bool> grown(m_columnChars.size(), false);
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size() && column < m_columnChars.size(); ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            const QString &text = rows[row][column];
            if (item->text() != text)
                item->setText(text);
            if (text.size() > m_columnChars[column]) {
                m_columnChars[column] = text.size();
                grown[column] = true;
            }
        }
    }
    for (int column = 0; column < grown.size(); ++column)
        if (grown[column])
            m_table->resizeColumnToContents(column);
}

QSize GraphPane::sizeHint() const
{
    // Never below the least height the charts keep their labels whole in.
    const int chart = std::max(ChartHeight, m_charts->minimumSizeHint().height());
    return {QWidget::sizeHint().width(),
            m_targetLine->sizeHint().height() + chart + m_splitter->handleWidth() + m_tableHeight};
}

QString GraphPane::statisticsText() const
{
    switch (m_view) {
    case View::Ping: return StatisticsText::pingStatisticsTsv(m_ping.statistics());
    case View::Trace: return StatisticsText::judgedHopTableTsv(m_hops);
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
    return chartImage().save(path, "PNG");
}

QByteArray GraphPane::chartPng()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    chartImage().save(&buffer, "PNG");
    return bytes;
}

QImage GraphPane::chartImage()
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
    ChartPicture picture;
    picture.heading = targetText();
    picture.host = m_target.name;
    picture.address = m_target.address;
    picture.date = clockAt(m_target.timeMs).toString(Qt::ISODate);
    picture.titles = currentTitles();
    picture.rows = currentRows();
    return paintChartPicture(picture, m_charts->currentWidget()->grab(), font());
}

void GraphPane::setExportPathChooser(std::function<QString()> chooser)
{
    m_exportPath = std::move(chooser);
}

void GraphPane::onExportChart()
{
    const QString path = m_exportPath();
    // An empty path means the dialog was cancelled, which calls for no message.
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

bool GraphPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tracePage && event->type() == QEvent::Resize)
        showTimeline(m_timelineWanted);
    return QWidget::eventFilter(watched, event);
}

void GraphPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The overdue redraw goes through the timer, so it comes one interval after showing; a timer
    // already running will do it anyway.
    if (m_staleWhileHidden && !m_refresh.isActive())
        m_refresh.start();
}

void GraphPane::contextMenuEvent(QContextMenuEvent *event)
{
    // Set at each opening, because the view can have changed since the last one.
    m_copy->setEnabled(m_view != View::Empty);
    m_export->setEnabled(m_view != View::Empty);
    // The menu lives on the stack and does not own the actions; they belong to the pane and
    // outlast it. exec() runs its own event loop, so samples and redraws carry on while the menu
    // is open.
    QMenu menu(this);
    menu.addActions(contextActions());
    menu.exec(event->globalPos());
}
