#include "stats/StatisticsText.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SignificantDigits = 3;
// A tenth of a microsecond: the echoes measure whole microseconds, so
// further digits would say nothing.
constexpr int MostDecimals = 4;

QString percent(double value)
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

QString addressCell(const HopTable::Hop &hop)
{
    if (hop.addresses.isEmpty())
        return loadString(StringId::StatsNoAnswer);
    // Several addresses (varying flows over load-balanced paths, a route
    // change between rounds): each with its share of the hop's answers.
    QString cell = hop.byAddress.size() > 1 ? StatisticsText::addressShares(hop)
                                            : hop.addresses.join(QStringLiteral(", "));
    if (!hop.names.isEmpty())
        cell += QStringLiteral(" (") + hop.names.join(QStringLiteral(", ")) + QLatin1Char(')');
    return cell;
}

} // namespace

namespace StatisticsText {

QString milliseconds(double ms)
{
    if (ms <= 0)
        return QStringLiteral("0");
    // The magnitude after rounding: 9.996 is 10.0, not 10.00.
    const double rounded = QString::number(ms, 'g', SignificantDigits).toDouble();
    const int decimals =
        std::clamp(SignificantDigits - 1 - int(std::floor(std::log10(rounded))), 0, MostDecimals);
    return QString::number(ms, 'f', decimals);
}

QStringList hopColumnTitles()
{
    using namespace StringId;
    return titles({StatsColumnHop, StatsColumnAddress, StatsColumnLoss, StatsColumnSent, StatsColumnLast,
                   StatsColumnAvg, StatsColumnBest, StatsColumnWorst, StatsColumnStDev});
}

QStringList hopCells(const HopTable::Hop &hop)
{
    const RttStatistics &s = hop.statistics;
    QStringList cells{QString::number(hop.number), addressCell(hop), percent(s.lossPercent()),
                      QString::number(s.sent())};
    if (hop.silent()) {
        const QString none = loadString(StringId::StatsNoValue);
        cells << none << none << none << none << none;
    } else {
        cells << milliseconds(s.lastMs()) << milliseconds(s.averageMs()) << milliseconds(s.bestMs())
              << milliseconds(s.worstMs()) << milliseconds(s.standardDeviationMs());
    }
    return cells;
}

QString addressShares(const HopTable::Hop &hop)
{
    if (hop.byAddress.isEmpty())
        return loadString(StringId::StatsNoAnswer);
    const QString format = loadString(StringId::StatsAddressShare);
    QStringList shares;
    for (const HopTable::AddressStatistics &address : hop.byAddress)
        shares.append(formatString(format, {address.address, QString::number(hop.answerPercent(address), 'f', 0)}));
    return shares.join(QStringLiteral(", "));
}

QStringList pingColumnTitles()
{
    using namespace StringId;
    return titles({StatsColumnSent, StatsColumnReceived, StatsColumnLoss, StatsColumnMin, StatsColumnAvg,
                   StatsColumnMax, StatsColumnStDev, StatsColumnJitter});
}

QStringList pingCells(const RttStatistics &s)
{
    QStringList cells{QString::number(s.sent()), QString::number(s.received()), percent(s.lossPercent())};
    if (s.received() == 0) {
        const QString none = loadString(StringId::StatsNoValue);
        cells << none << none << none << none << none;
    } else {
        cells << milliseconds(s.bestMs()) << milliseconds(s.averageMs()) << milliseconds(s.worstMs())
              << milliseconds(s.standardDeviationMs()) << milliseconds(s.jitterMs());
    }
    return cells;
}

QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows)
{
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
    return tabSeparated(hopColumnTitles(), rows);
}

QString pingStatisticsTsv(const RttStatistics &statistics)
{
    return tabSeparated(pingColumnTitles(), {pingCells(statistics)});
}

} // namespace StatisticsText
