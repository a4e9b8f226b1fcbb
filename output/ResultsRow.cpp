#include "output/ResultsRow.h"

#include <algorithm>
#include <array>

namespace {

// The cell and run lists of the rows made lately, most recent first. A row
// whose lists equal one of them takes that one (implicitly shared), so a
// table of rows that differ only in their text holds its cells once. One
// set per thread: workers make their rows ready on their own threads.
template <typename T>
class RecentLists {
public:
    void share(QList<T> &list)
    {
        for (size_t i = 0; i < m_lists.size(); ++i) {
            if (m_lists[i] == list && !m_lists[i].isEmpty()) {
                list = m_lists[i];
                std::rotate(m_lists.begin(), m_lists.begin() + i, m_lists.begin() + i + 1);
                return;
            }
        }
        std::move_backward(m_lists.begin(), m_lists.end() - 1, m_lists.end());
        m_lists.front() = list;
    }

private:
    std::array<QList<T>, 16> m_lists;
};

} // namespace

ResultsRow::ResultsRow(const QList<RtfCell> &cells, const std::optional<TextStyleFormat> &style)
    : m_style(style)
{
    m_text.reserve(textLength(cells));
    m_cells.reserve(cells.size());
    for (const RtfCell &source : cells) {
        if (!m_cells.isEmpty())
            m_text += u'\t';
        Cell cell;
        cell.rightEdgeTwips = source.rightEdgeTwips;
        cell.shaded = source.shading.has_value();
        cell.shading = source.shading ? source.shading->rgb() : 0;
        cell.borders = source.borders;
        cell.textStart = static_cast<int>(m_text.size());
        cell.firstRun = static_cast<int>(m_runs.size());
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
                run.link = static_cast<int>(m_links.size());
                m_links.append(sourceRun.link);
            }
            m_runs.append(run);
            m_text += sourceRun.text;
        }
        cell.textLength = static_cast<int>(m_text.size()) - cell.textStart;
        cell.runCount = static_cast<int>(m_runs.size()) - cell.firstRun;
        m_cells.append(cell);
    }
    m_text.squeeze();
    m_cells.squeeze();
    m_runs.squeeze();
    static thread_local RecentLists<Cell> recentCells;
    static thread_local RecentLists<Run> recentRuns;
    recentCells.share(m_cells);
    recentRuns.share(m_runs);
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
