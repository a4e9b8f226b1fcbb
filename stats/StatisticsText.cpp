/*
 * Formats statistics as rows of text cells under titles from the string table. The title and cell
 * functions come in pairs whose order must match, since nothing but the position ties a cell to
 * its column. The TSV functions build on these pairs, so a copied table has the same cells as any
 * other use of them.
 */
#include "stats/StatisticsText.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

// QString::number ignores the locale, so the decimal separator is a point everywhere: 12.34 gives
// "12.3".
QString decimal(double value)
{
    return QString::number(value, 'f', 1);
}

QStringList titles(std::initializer_list<int> ids)
{
    QStringList texts;
    for (int id : ids)
        texts.append(loadString(id));
    return texts;
}

// All addresses come first, then all names in one pair of brackets, as in "a, b (x, y)"; a name is
// not matched to its address, as not every address need have one.
QString addressCell(const HopTable::Hop &hop)
{
    if (hop.addresses.isEmpty())
        return loadString(StringId::StatsNoAnswer);
    QString cell = hop.addresses.join(QStringLiteral(", "));
    if (!hop.names.isEmpty())
        cell += QStringLiteral(" (") + hop.names.join(QStringLiteral(", ")) + QLatin1Char(')');
    return cell;
}

} // namespace

namespace StatisticsText {

QStringList hopColumnTitles()
{
    using namespace StringId;
    return titles({StatsColumnHop, StatsColumnAddress, StatsColumnLoss, StatsColumnSent, StatsColumnLast,
                   StatsColumnAvg, StatsColumnBest, StatsColumnWorst, StatsColumnStDev});
}

QStringList hopCells(const HopTable::Hop &hop)
{
    const RttStatistics &s = hop.statistics;
    QStringList cells{QString::number(hop.number), addressCell(hop), decimal(s.lossPercent()),
                      QString::number(s.sent())};
    if (hop.silent()) {
        const QString none = loadString(StringId::StatsNoValue);
        // One placeholder for each of the five time columns, so that a silent hop's row is as long
        // as the others.
        cells << none << none << none << none << none;
    } else {
        cells << QString::number(s.last()) << decimal(s.average()) << QString::number(s.best())
              << QString::number(s.worst()) << decimal(s.standardDeviation());
    }
    return cells;
}

QStringList pingColumnTitles()
{
    using namespace StringId;
    return titles({StatsColumnSent, StatsColumnReceived, StatsColumnLoss, StatsColumnMin, StatsColumnAvg,
                   StatsColumnMax, StatsColumnStDev, StatsColumnJitter});
}

QStringList pingCells(const RttStatistics &s)
{
    QStringList cells{QString::number(s.sent()), QString::number(s.received()), decimal(s.lossPercent())};
    // Without answers the stored times are still their initial zeros, which would read as measured
    // values.
    if (s.received() == 0) {
        const QString none = loadString(StringId::StatsNoValue);
        cells << none << none << none << none << none;
    } else {
        cells << QString::number(s.best()) << decimal(s.average()) << QString::number(s.worst())
              << decimal(s.standardDeviation()) << decimal(s.jitter());
    }
    return cells;
}

QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows)
{
    // Cells are joined as they are, without quoting, so a tab or line feed inside one would split
    // it.
    QString text = titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

QString hopTableTsv(const HopTable &table)
{
    QList<QStringList> rows;
    for (const HopTable::Hop &hop : table.hops())
        rows.append(hopCells(hop));
    // An empty table gives the title line alone.
    return tabSeparated(hopColumnTitles(), rows);
}

QString pingStatisticsTsv(const RttStatistics &statistics)
{
    // There is one data row even before the first probe: zero counts, a loss of 0.0 and five
    // placeholders.
    return tabSeparated(pingColumnTitles(), {pingCells(statistics)});
}

} // namespace StatisticsText
