#include "output/ResultsRow.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// The shapes of the rows made lately, most recent first. A row whose shape
// equals one of them takes that one, so a table of rows that differ only in
// their text holds its cells once. One set per thread: workers make their
// rows ready on their own threads.
class RecentShapes {
public:
    std::shared_ptr<const ResultsRow::Shape> share(ResultsRow::Shape &&shape)
    {
        for (size_t i = 0; i < m_shapes.size() && m_shapes[i]; ++i) {
            if (*m_shapes[i] == shape) {
                std::rotate(m_shapes.begin(), m_shapes.begin() + i, m_shapes.begin() + i + 1);
                return m_shapes.front();
            }
        }
        std::move_backward(m_shapes.begin(), m_shapes.end() - 1, m_shapes.end());
        m_shapes.front() = std::make_shared<const ResultsRow::Shape>(std::move(shape));
        return m_shapes.front();
    }

private:
    std::array<std::shared_ptr<const ResultsRow::Shape>, 16> m_shapes;
};

} // namespace

ResultsRow::ResultsRow(const QList<RtfCell> &cells, const std::optional<TextStyleFormat> &style)
{
    Shape shape;
    shape.style = style;
    m_text.reserve(textLength(cells));
    shape.cells.reserve(cells.size());
    shape.runs.reserve(std::accumulate(cells.cbegin(), cells.cend(), qsizetype(0),
                                       [](qsizetype runs, const RtfCell &cell) { return runs + cell.runs.size(); }));
    for (const RtfCell &source : cells) {
        if (!shape.cells.isEmpty())
            m_text += u'\t';
        Cell cell;
        cell.rightEdgeTwips = source.rightEdgeTwips;
        cell.shaded = source.shading.has_value();
        cell.shading = source.shading ? source.shading->rgb() : 0;
        cell.borders = source.borders;
        cell.textStart = static_cast<int>(m_text.size());
        cell.firstRun = static_cast<int>(shape.runs.size());
        for (const RtfRun &sourceRun : source.runs) {
            Run run;
            run.start = static_cast<int>(m_text.size());
            run.length = static_cast<int>(sourceRun.text.size());
            run.bold = sourceRun.bold;
            run.underline = sourceRun.underline;
            run.hasColor = sourceRun.color.has_value();
            run.color = sourceRun.color ? sourceRun.color->rgb() : 0;
            run.hasBackground = sourceRun.background.has_value();
            run.background = sourceRun.background ? sourceRun.background->rgb() : 0;
            if (!sourceRun.link.isEmpty()) {
                run.link = static_cast<int>(shape.links.size());
                shape.links.append(sourceRun.link);
            }
            shape.runs.append(run);
            m_text += sourceRun.text;
        }
        cell.textLength = static_cast<int>(m_text.size()) - cell.textStart;
        cell.runCount = static_cast<int>(shape.runs.size()) - cell.firstRun;
        shape.cells.append(cell);
    }
    m_text.squeeze();
    shape.cells.squeeze();
    shape.runs.squeeze();
    static thread_local RecentShapes recentShapes;
    m_shape = recentShapes.share(std::move(shape));
}

QString ResultsRow::text() const
{
    // A line break inside a cell would split the row's line in the copied
    // text; it reads as a blank there.
    if (!m_text.contains(QChar::LineSeparator))
        return m_text;
    QString text = m_text;
    text.replace(QChar::LineSeparator, u' ');
    return text;
}

qsizetype ResultsRow::textLength(const QList<RtfCell> &cells)
{
    qsizetype length = cells.isEmpty() ? 0 : cells.size() - 1;
    for (const RtfCell &cell : cells)
        for (const RtfRun &run : cell.runs)
            length += run.text.size();
    return length;
}
