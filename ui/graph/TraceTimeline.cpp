/*
 * Paints a grid with a row for each hop and a cell for each probe, coloured by round trip and
 * placed by time, plus labels, a colour scale and route marks. showTable() reduces the table to
 * rows, a time range, a cell length and the slowest answer. Positions are worked out afresh from
 * these, the font and the widget's size: margins() gives plotRect(), which feeds xAt() and
 * cellRect(). Painting, marks and hover tips share that chain and so agree after a resize. Route
 * marks are kept apart from the rows and matched when drawn, so they may be set before or after
 * the table.
 */
#include "ui/graph/TraceTimeline.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/HopTable.h"
#include "stats/StatisticsText.h"
#include "ui/graph/AxisTicks.h"
#include "ui/graph/HoverTip.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal Padding = 4;
// Room between two tick labels, so that they read as two.
constexpr qreal LabelGap = 8;
constexpr qreal ScaleWidth = 120;
constexpr qreal TickLength = 3;
// Up to this many rows the rows are a pixel apart.
constexpr qreal RowGapFrom = 5;
// A row at least this tall; a pane lower than that for all hops is truly
// too small.
constexpr int LeastRowHeight = 2;
constexpr int LeastPlotWidth = 120;
// Pale enough for the fastest answers to read as fast, yet apart from the
// white of a round without a probe.
const QColor Fastest(200, 222, 246);
const QColor Slowest(16, 36, 120);
const QColor LostColor(220, 40, 40);
// Near black: a change stands out from the blue scale and the red losses.
const QColor RouteMarkColor(20, 20, 20);
constexpr qreal RouteMarkWidth = 3;
const QColor Grid(200, 200, 200);

// Moves each channel in a straight line: a share of 0.5 between Fastest and Slowest gives (108,
// 129, 183). The clamp keeps the channels within the two end colours.
QColor blend(const QColor &from, const QColor &to, double share)
{
    share = std::clamp(share, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}
} // namespace

TraceTimeline::TraceTimeline(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TraceTimeline"));
    setAccessibleName(loadString(StringId::GraphTimelineName));
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent() has to fill the
    // whole widget itself, which it does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Works in two passes, since the time range has to be known before old cells can be dropped, and
// the slowest answer must come from the cells that remain.
void TraceTimeline::showTable(const HopTable &table, const QDateTime &start, std::chrono::minutes history)
{
    m_start = start;
    m_rows.clear();
    double latest = 0;
    double slowest = 0;
    std::size_t longest = 0;
    const std::deque<HopTable::Probe> *paced = nullptr; // the row with the most probes
    for (const HopTable::Hop &hop : table.hops()) {
        const std::deque<HopTable::Probe> &probes = table.probes(hop.number);
        Row row;
        row.hop = hop.number;
        row.cells.reserve(probes.size());
        for (const HopTable::Probe &probe : probes) {
            Cell cell;
            cell.seconds = double(probe.timeMs - table.startMs()) / 1000.0;
            cell.round = probe.round;
            // Without a round trip rttMs keeps its initial value; colourOf() and toolTipAt() take
            // a value below 0 as lost. A count of 12500 becomes 12.5 ms.
            if (probe.roundTrip)
                cell.rttMs = double(probe.roundTrip->count()) / 1000.0;
            latest = std::max(latest, cell.seconds);
            row.cells.push_back(cell);
        }
        if (probes.size() > longest) {
            longest = probes.size();
            paced = &probes;
        }
        m_rows.push_back(std::move(row));
    }
    // A round's cell spans the time between two rounds.
    m_cellSeconds = 1;
    // The mean distance between probes of the longest row: 11 probes over 20 s make 10 gaps of 2
    // s. A single probe keeps the 1 s above, and the lower bound keeps cells from having no length
    // when the times are equal.
    if (paced && paced->size() > 1)
        m_cellSeconds = std::max(0.001, double(paced->back().timeMs - paced->front().timeMs) / 1000.0
                                            / double(paced->size() - 1));
    const double window = double(std::chrono::seconds(history).count());
    // With the latest probe at 900 s and a history of 10 minutes the range starts at 300 s; a run
    // shorter than the history starts at 0.
    m_from = std::max(0.0, latest - window);
    for (Row &row : m_rows) {
        // Rows stay even when their last cell goes, so a hop keeps its place in the grid. Dropping
        // cells before the search for the slowest stops an answer no longer shown from setting the
        // colour scale.
        std::erase_if(row.cells, [this](const Cell &cell) { return cell.seconds < m_from; });
        for (const Cell &cell : row.cells)
            slowest = std::max(slowest, cell.rttMs);
    }
    m_to = latest;
    // colourOf() divides by this, so it must not be 0 when no cell has an answer.
    m_slowestMs = slowest > 0 ? slowest : 1;
    // The minimum size depends on the number of rows and on label widths, both of which may just
    // have changed.
    updateGeometry();
    update();
}

QColor TraceTimeline::colourOf(const Cell &cell) const
{
    if (cell.rttMs < 0)
        return LostColor;
    return blend(Fastest, Slowest, cell.rttMs / m_slowestMs);
}

// Rows 4 high under text 14 high refuse a step of 2 (8) and accept one of 5 (20).
int TraceTimeline::hopLabelStep() const
{
    const qreal rowHeight = plotRect().height() / qreal(std::max<std::size_t>(m_rows.size(), 1));
    const qreal label = fontMetrics().height();
    return AxisTicks::hopStep([&](int step) { return rowHeight * step >= label; });
}

// Must not call plotRect(), xAt() or anything built on them, as those start from these margins.
QMarginsF TraceTimeline::margins() const
{
    const QFontMetricsF metrics(font());
    qreal widestHop = metrics.horizontalAdvance(QStringLiteral("0"));
    for (const Row &row : m_rows)
        widestHop = std::max(widestHop, metrics.horizontalAdvance(QString::number(row.hop)));
    // Left: the hops. Right: half a time label past the plot's end, where
    // its last tick may be. Top: the colour scale. Bottom: the tick labels.
    return QMarginsF(Padding + widestHop + Padding, Padding + metrics.height() + Padding,
                     Padding + metrics.horizontalAdvance(AxisTicks::widestTimeLabel(m_from, m_to)) / 2,
                     TickLength + metrics.height() + 2 * Padding);
}

QRectF TraceTimeline::plotRect() const
{
    const QRectF plot = QRectF(rect()).marginsRemoved(margins());
    // A widget smaller than its margins would give a negative size; at least 1 by 1 keeps the row
    // height above 0 for the divisions by it.
    return QRectF(plot.topLeft(), QSizeF(std::max<qreal>(1, plot.width()), std::max<qreal>(1, plot.height())));
}

double TraceTimeline::xAt(double seconds) const
{
    const QRectF plot = plotRect();
    // Half a cell before the first round and after the last.
    const double from = m_from - m_cellSeconds / 2;
    // One cell longer than the time range, half for each end. From 0 to 10 s with cells of 2 s the
    // plot covers -1 to 11 s, so 0 s lies 50 from the left of a plot 600 wide.
    const double span = std::max(m_to - m_from + m_cellSeconds, 1e-6);
    return plot.left() + (seconds - from) / span * plot.width();
}

QRectF TraceTimeline::cellRect(std::size_t row, const Cell &cell) const
{
    const QRectF plot = plotRect();
    const qreal rowHeight = plot.height() / qreal(std::max<std::size_t>(m_rows.size(), 1));
    // Rows at least 5 high give up 1 at the bottom as a gap; lower rows touch, since a gap would
    // take too much of their colour.
    const qreal gap = rowHeight >= RowGapFrom ? 1 : 0;
    const qreal left = xAt(cell.seconds - m_cellSeconds / 2);
    const qreal right = xAt(cell.seconds + m_cellSeconds / 2);
    return QRectF(left, plot.top() + qreal(row) * rowHeight, std::max<qreal>(1, right - left), rowHeight - gap);
}

QList<AxisTicks::Tick> TraceTimeline::timeTicks() const
{
    // As many as fit side by side.
    const qreal widest = QFontMetricsF(font()).horizontalAdvance(AxisTicks::widestTimeLabel(m_from, m_to));
    const int most = std::max(1, int(plotRect().width() / (widest + LabelGap)));
    return AxisTicks::timeTicks(m_from, m_to, m_start, most);
}

// The lost colour's label must stay the last one: paintEvent() takes the back of this list to
// place the red swatch. The list is never empty, because the scale's three labels are added even
// without rows.
QList<TraceTimeline::Label> TraceTimeline::labels() const
{
    const QFontMetricsF metrics(font());
    const QRectF plot = plotRect();
    QList<Label> labels;

    // The hops, level with their rows, right-aligned against the cells.
    const qreal rowHeight = plot.height() / qreal(std::max<std::size_t>(m_rows.size(), 1));
    const int step = hopLabelStep();
    const qreal lineHeight = metrics.height();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!AxisTicks::labelsHop(m_rows[i].hop, step))
            continue;
        const qreal middle = plot.top() + (qreal(i) + 0.5) * rowHeight;
        labels.append({QRectF(Padding, middle - lineHeight / 2, plot.left() - 2 * Padding, lineHeight),
                       QString::number(m_rows[i].hop), Qt::AlignRight | Qt::AlignVCenter});
    }

    // The time ticks under the cells; their labels say the unit, so the
    // axis needs no title.
    const qreal tickTop = plot.bottom() + TickLength;
    for (const AxisTicks::Tick &tick : timeTicks()) {
        const qreal x = xAt(tick.value);
        const qreal textWidth = metrics.horizontalAdvance(tick.label) + 2;
        // Centred on the tick, a label may reach past the plot's right end by half its width, the
        // room margins() keeps there.
        labels.append({QRectF(x - textWidth / 2, tickTop, textWidth, lineHeight), tick.label, Qt::AlignCenter});
    }

    // The colour scale above: 0, the ramp, its slowest time; then the lost
    // colour with its name.
    const qreal scaleTop = Padding;
    const QString zero = QStringLiteral("0");
    const QString slowest =
        formatString(loadString(StringId::GraphTimelineScale), {StatisticsText::milliseconds(m_slowestMs)});
    qreal x = plot.left();
    labels.append({QRectF(x, scaleTop, metrics.horizontalAdvance(zero) + 2, lineHeight), zero,
                   Qt::AlignLeft | Qt::AlignVCenter});
    // Leaves the ramp's room between the two labels. paintEvent() works out the ramp's left edge
    // with the same sum, so a change here has to be made there too.
    x += metrics.horizontalAdvance(zero) + 2 + Padding + ScaleWidth + Padding;
    labels.append({QRectF(x, scaleTop, metrics.horizontalAdvance(slowest) + 2, lineHeight), slowest,
                   Qt::AlignLeft | Qt::AlignVCenter});
    // With a line height of 14 this leaves 30 between the labels: 12 of space, a swatch 14 wide
    // and 4 of padding.
    x += metrics.horizontalAdvance(slowest) + 2 + 3 * Padding + lineHeight + Padding;
    const QString lost = loadString(StringId::GraphSeriesLost);
    labels.append({QRectF(x, scaleTop, metrics.horizontalAdvance(lost) + 2, lineHeight), lost,
                   Qt::AlignLeft | Qt::AlignVCenter});
    return labels;
}

QStringList TraceTimeline::labelTexts() const
{
    QStringList texts;
    for (const Label &label : labels())
        texts.append(label.text);
    return texts;
}

// For 30 hops the cells ask for a height of 60 besides the margins; an empty timeline counts as
// one row.
QSize TraceTimeline::minimumSizeHint() const
{
    const QMarginsF around = margins();
    return QSize(int(std::ceil(around.left() + around.right())) + LeastPlotWidth,
                 int(std::ceil(around.top() + around.bottom()))
                     + LeastRowHeight * int(std::max<std::size_t>(m_rows.size(), 1)));
}

void TraceTimeline::setRouteMarks(const QList<RouteMark> &marks)
{
    if (marks == m_routeMarks)
        return;
    m_routeMarks = marks;
    update();
}

// Centres each mark on the left edge of its cell, where the round begins: an edge at 100 is
// covered from 98.5 to 101.5. A mark whose hop or round has no cell, such as one older than the
// history, yields nothing.
QList<QRectF> TraceTimeline::routeMarkRects() const
{
    QList<QRectF> rects;
    for (const RouteMark &mark : m_routeMarks) {
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row].hop != mark.hop)
                continue;
            for (const Cell &cell : m_rows[row].cells) {
                if (cell.round == mark.round) {
                    const QRectF at = cellRect(row, cell);
                    rects.append(QRectF(at.left() - RouteMarkWidth / 2, at.top(), RouteMarkWidth, at.height()));
                }
            }
        }
    }
    return rects;
}

void TraceTimeline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRectF plot = plotRect();
    painter.setPen(QPen(Grid, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel outside the plot, so that the frame runs round the cells rather than under
    // them.
    painter.drawRect(plot.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(Qt::NoPen);
    // Cuts off what sticks out of the plot, such as half of a mark at its left edge. It has to be
    // lifted again before the labels, which lie outside.
    painter.setClipRect(plot);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        for (const Cell &cell : m_rows[row].cells)
            painter.fillRect(cellRect(row, cell), colourOf(cell));
    for (const QRectF &mark : routeMarkRects())
        painter.fillRect(mark, RouteMarkColor);
    painter.setClipping(false);

    const QList<Label> texts = labels();
    const QFontMetricsF metrics(font());
    // The scale's ramp and the lost colour between their labels.
    const qreal scaleTop = Padding;
    const qreal rampLeft = plot.left() + metrics.horizontalAdvance(QStringLiteral("0")) + 2 + Padding;
    const QRectF ramp(rampLeft, scaleTop + 2, ScaleWidth, metrics.height() - 4);
    // Runs between the same two colours as blend(), so a point along the ramp matches a cell with
    // that share of the slowest time.
    QLinearGradient gradient(ramp.topLeft(), ramp.topRight());
    gradient.setColorAt(0, Fastest);
    gradient.setColorAt(1, Slowest);
    painter.fillRect(ramp, gradient);
    const Label &lost = texts.back();
    painter.fillRect(QRectF(lost.rect.left() - Padding - metrics.height(), ramp.top(), metrics.height(), ramp.height()),
                     LostColor);

    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    for (const AxisTicks::Tick &tick : timeTicks()) {
        const qreal x = xAt(tick.value);
        if (x >= plot.left() && x <= plot.right())
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
    }
    painter.setPen(palette().color(QPalette::Text));
    for (const Label &label : texts)
        painter.drawText(label.rect, int(label.alignment), label.text);
}

QString TraceTimeline::toolTipAt(const QPoint &position) const
{
    const QRectF plot = plotRect();
    if (m_rows.empty() || !plot.contains(position))
        return QString();
    const qreal rowHeight = plot.height() / qreal(m_rows.size());
    // contains() accepts the bottom edge as well, where ten rows would give index 10; the minimum
    // brings it back to 9. The check for empty rows above keeps size() - 1 from wrapping round.
    const std::size_t row = std::min(m_rows.size() - 1, std::size_t((position.y() - plot.top()) / rowHeight));
    for (const Cell &cell : m_rows[row].cells) {
        // One pixel more on each side covers the gap between rows and makes narrow cells easier to
        // hit. Where the enlarged cells overlap, the first in the row wins.
        if (cellRect(row, cell).adjusted(-1, -1, 1, 1).contains(position)) {
            const QString when = hoverTimeText(m_start, cell.seconds);
            if (cell.rttMs < 0)
                return formatString(loadString(StringId::GraphTipProbeLost), {m_rows[row].hop, cell.round, when});
            return formatString(loadString(StringId::GraphTipProbe),
                                {m_rows[row].hop, cell.round, when, StatisticsText::milliseconds(cell.rttMs)});
        }
    }
    return QString();
}

bool TraceTimeline::event(QEvent *event)
{
    return showHoverTip(event, this, [this](const QPoint &at) { return toolTipAt(at); }) || QWidget::event(event);
}
