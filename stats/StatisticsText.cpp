/*
 * Builds the texts of the hop and ping statistics tables, as lists of cells and as tab-separated
 * text. Titles and cells come from separate functions, so a column added to one needs its match at
 * the same place in the other. A hop row is put together from hopCells(), then pathCells() when
 * showsPathColumns() finds something to show, then the verdict in the judged tables. That choice
 * is made for the whole list of hops, which keeps titles and rows equally wide.
 */
#include "stats/StatisticsText.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/VerdictText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int SignificantDigits = 3;
// A tenth of a microsecond: the echoes measure whole microseconds, so
// further digits would say nothing.
constexpr int MostDecimals = 4;

// One decimal: one probe lost of three reads 33.3.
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
    // The names follow all the addresses as one group in brackets; they are not paired with single
    // addresses.
    if (!hop.names.isEmpty())
        cell += QStringLiteral(" (") + hop.names.join(QStringLiteral(", ")) + QLatin1Char(')');
    return cell;
}

QString roleText(platform::icmp::InterfaceRole role)
{
    using platform::icmp::InterfaceRole;
    switch (role) {
    case InterfaceRole::Incoming: return loadString(StringId::ExtensionRoleIncoming);
    case InterfaceRole::SubIp: return loadString(StringId::ExtensionRoleSubIp);
    case InterfaceRole::Outgoing: return loadString(StringId::ExtensionRoleOutgoing);
    case InterfaceRole::NextHop: return loadString(StringId::ExtensionRoleNextHop);
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return QString();
}

QString indexText(std::uint32_t index)
{
    return formatString(loadString(StringId::ExtensionInterfaceIndex), {quint32(index)});
}

// The shortest that tells the interface: its name, else its index, else
// its address.
QString interfaceCell(const platform::icmp::InterfaceInfo &info)
{
    if (!info.name.empty())
        return QString::fromUtf8(info.name.data(), qsizetype(info.name.size()));
    if (info.ifIndex)
        return indexText(*info.ifIndex);
    return info.address ? info.address->toString() : QString();
}

// Joins the label values alone, in the order given: 100 and 200 become 100/200 inside the cell's
// format. extensionLines() gives the labels' other fields.
QString labelsCell(const std::vector<platform::icmp::MplsLabel> &labels)
{
    QStringList numbers;
    for (const platform::icmp::MplsLabel &label : labels)
        numbers.append(QString::number(label.label));
    return formatString(loadString(StringId::ExtensionMplsCell), {numbers.join(QLatin1Char('/'))});
}

} // namespace

namespace StatisticsText {

// Writes a time with three significant digits but without an exponent, by working out how many
// decimals the magnitude leaves room for.
QString milliseconds(double ms)
{
    // Also keeps zero away from the logarithm below, which has no finite value for it.
    if (ms <= 0)
        return QStringLiteral("0");
    // The magnitude after rounding: 9.996 is 10.0, not 10.00.
    const double rounded = QString::number(ms, 'g', SignificantDigits).toDouble();
    // 12.34 has exponent 1, so 2 - 1 = 1 decimal: 12.3. 0.0567 has exponent -2, so 4 decimals:
    // 0.0567. 0.005 would want 5 and is held to 4: 0.0050. 1234 would want -1 and gets 0, so whole
    // digits are not rounded away: 1234.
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
    // A silent hop has no times to show, but the five placeholders keep its row at the nine
    // columns of hopColumnTitles().
    if (hop.silent()) {
        const QString none = loadString(StringId::StatsNoValue);
        cells << none << none << none << none << none;
    } else {
        cells << milliseconds(s.lastMs()) << milliseconds(s.averageMs()) << milliseconds(s.bestMs())
              << milliseconds(s.worstMs()) << milliseconds(s.standardDeviationMs());
    }
    return cells;
}

// Lists each address with its share of the hop's answers. Shares are rounded one by one to whole
// percents, so they need not add up to 100: three equal ones read 33 each.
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

QStringList pathColumnTitles()
{
    return titles({StringId::StatsColumnMtu, StringId::StatsColumnInterface});
}

// The two cells under pathColumnTitles(): the MTU, and the interfaces followed by one entry for
// all the MPLS labels. What is not known stays an empty cell, without the placeholder that
// hopCells() uses.
QStringList pathCells(const HopTable::Hop &hop)
{
    QStringList interfaces;
    for (const platform::icmp::InterfaceInfo &info : hop.extensions.interfaces)
        interfaces.append(interfaceCell(info));
    if (!hop.extensions.mplsLabels.empty())
        interfaces.append(labelsCell(hop.extensions.mplsLabels));
    return {hop.mtu > 0 ? QString::number(hop.mtu) : QString(), interfaces.join(QStringLiteral(", "))};
}

// A single hop with an MTU or extensions is enough to give the whole table the extra columns.
bool showsPathColumns(const QList<HopTable::Hop> &hops)
{
    return std::any_of(hops.begin(), hops.end(),
                       [](const HopTable::Hop &hop) { return hop.mtu > 0 || !hop.extensions.empty(); });
}

QStringList hopTableTitles(const QList<HopTable::Hop> &hops)
{
    QStringList columns = hopColumnTitles();
    if (showsPathColumns(hops))
        columns += pathColumnTitles();
    return columns;
}

QList<QStringList> hopTableRows(const QList<HopTable::Hop> &hops)
{
    // Decided once for all rows, so a hop without path details still gets its empty cells and the
    // columns stay aligned.
    const bool path = showsPathColumns(hops);
    QList<QStringList> rows;
    for (const HopTable::Hop &hop : hops)
        rows.append(path ? hopCells(hop) + pathCells(hop) : hopCells(hop));
    return rows;
}

// The long form of the extensions: one line for each interface, then one for each label. Where
// interfaceCell() picks the first detail present, this lists them all.
QStringList extensionLines(const platform::icmp::Extensions &extensions)
{
    QStringList lines;
    for (const platform::icmp::InterfaceInfo &info : extensions.interfaces) {
        // Only the details that are present go in, so the joined text has no empty places between
        // commas.
        QStringList parts;
        if (!info.name.empty())
            parts.append(QString::fromUtf8(info.name.data(), qsizetype(info.name.size())));
        if (info.ifIndex)
            parts.append(indexText(*info.ifIndex));
        if (info.address)
            parts.append(info.address->toString());
        if (info.mtu)
            parts.append(formatString(loadString(StringId::ExtensionInterfaceMtu), {quint32(*info.mtu)}));
        lines.append(formatString(loadString(StringId::ExtensionInterface),
                                  {roleText(info.role), parts.join(QStringLiteral(", "))}));
    }
    for (const platform::icmp::MplsLabel &label : extensions.mplsLabels)
        lines.append(formatString(loadString(StringId::ExtensionMplsLabel),
                                  {quint32(label.label), quint32(label.trafficClass), quint32(label.bottomOfStack),
                                   quint32(label.ttl)}));
    return lines;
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
    // Without a reply the five time columns get placeholders, which keeps the row at the eight
    // columns of pingColumnTitles().
    if (s.received() == 0) {
        const QString none = loadString(StringId::StatsNoValue);
        cells << none << none << none << none << none;
    } else {
        cells << milliseconds(s.bestMs()) << milliseconds(s.averageMs()) << milliseconds(s.worstMs())
              << milliseconds(s.standardDeviationMs()) << milliseconds(s.jitterMs());
    }
    return cells;
}

// Writes the titles and then the rows, each line ended by a newline, the last one too.
QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows)
{
    QString text = titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : rows)
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

QString hopTableTsv(const HopTable &table)
{
    // Taken once, so that titles and rows are made from the same list and agree on the path
    // columns.
    const QList<HopTable::Hop> hops = table.hops();
    return tabSeparated(hopTableTitles(hops), hopTableRows(hops));
}

QStringList judgedHopTableTitles(const QList<HopTable::Hop> &hops)
{
    // The verdict goes last, after any path columns, where judgedHopRows() appends its cell.
    return hopTableTitles(hops) << loadString(StringId::StatsColumnVerdict);
}

QList<QStringList> judgedHopRows(const QList<HopTable::Hop> &hops, const QList<HopVerdict> &verdicts)
{
    QList<QStringList> rows = hopTableRows(hops);
    // Rows and verdicts are paired by index, so the rows are cut to the shorter list and
    // verdicts[i] stays in range: five hops with three verdicts give three rows.
    rows.resize(std::min(rows.size(), verdicts.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] << VerdictText::hopLabel(verdicts[i]);
    return rows;
}

QList<QStringList> judgedHopRows(const HopTable &table)
{
    // Both lists come from the same table, so each verdict meets the hop it was made for.
    return judgedHopRows(table.hops(), HopVerdict::judge(table));
}

QString judgedHopTableTsv(const HopTable &table)
{
    return tabSeparated(judgedHopTableTitles(table.hops()), judgedHopRows(table));
}

QString pingStatisticsTsv(const RttStatistics &statistics)
{
    // The inner braces make a list of one row, as a ping has a single line of totals.
    return tabSeparated(pingColumnTitles(), {pingCells(statistics)});
}

} // namespace StatisticsText
