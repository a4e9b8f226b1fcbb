/*
 * Lays a RunReport out as titled tables in which every cell is already text.
 * ReportTables::tables() always gives the summary and adds the ping, hop, look-up and probe tables
 * only when the report holds their data. A value that was not measured becomes an empty cell.
 * Control characters are replaced in one last pass over all rows, so the functions that build the
 * tables put names and addresses in as they are.
 */
#include "output/report/ReportTables.h"

#include <algorithm>

namespace {

QString milliseconds(double microseconds)
{
    // Three decimals keep every whole microsecond: 1234 gives "1.234". QString::number writes a
    // decimal point in any locale.
    return QString::number(microseconds / 1000.0, 'f', 3);
}

template<typename T>
QString millisecondsOrEmpty(const std::optional<T> &microseconds)
{
    // An unset time gives an empty cell, which keeps it apart from a measured "0.000".
    return microseconds ? milliseconds(double(*microseconds)) : QString();
}

template<typename T>
QString numberOrEmpty(const std::optional<T> &value)
{
    return value ? QString::number(*value) : QString();
}

QString percent(double value)
{
    // One decimal: one loss in three gives "33.3". The sign is in the column's header.
    return QString::number(value, 'f', 1);
}

// The figures' cells: Sent, Received, Loss %, Best, Avg, Worst, Last.
QStringList figureCells(const RunReport::Figures &figures)
{
    // Seven cells in the order of FigureHeader; a change to one needs the same change in the
    // other, or values land under the wrong heading.
    return {QString::number(figures.sent),          QString::number(figures.received),
            percent(figures.lossPercent),           millisecondsOrEmpty(figures.bestUs),
            millisecondsOrEmpty(figures.averageUs), millisecondsOrEmpty(figures.worstUs),
            millisecondsOrEmpty(figures.lastUs)};
}

const QStringList FigureHeader{QStringLiteral("Sent"),    QStringLiteral("Received"),
                               QStringLiteral("Loss %"),  QStringLiteral("Best ms"),
                               QStringLiteral("Avg ms"),  QStringLiteral("Worst ms"),
                               QStringLiteral("Last ms")};

ReportTable summaryTable(const RunReport &report)
{
    ReportTable table{QStringLiteral("Summary"), {QStringLiteral("Field"), QStringLiteral("Value")}, {}};
    table.rows = {
        {QStringLiteral("Host"), report.host},
        {QStringLiteral("Address"), report.address},
        {QStringLiteral("Kind"), reportName(report.kind)},
        {QStringLiteral("Outcome"), reportName(report.outcome)},
        {QStringLiteral("Start"), report.start.toDisplayString()},
        {QStringLiteral("End"), report.end.toDisplayString()},
        {QStringLiteral("Program version"), report.programVersion},
    };
    // Options follow the seven fixed rows, one row each: key "count" with the value 5 gives
    // "Option count" and "5".
    for (const RunReport::Option &option : report.options)
        table.rows.append({QStringLiteral("Option ") + option.key, option.value.toString()});
    return table;
}

ReportTable pingTable(const RunReport::PingStatistics &ping)
{
    // One row of nine cells, the seven figures and two more. Deviation is empty without a reply,
    // and jitter with fewer than two.
    return {QStringLiteral("Ping statistics"),
            FigureHeader + QStringList{QStringLiteral("StDev ms"), QStringLiteral("Jitter ms")},
            {figureCells(ping.figures)
             + QStringList{millisecondsOrEmpty(ping.standardDeviationUs), millisecondsOrEmpty(ping.jitterUs)}}};
}

ReportTable hopTable(const QList<RunReport::HopStatistics> &hops)
{
    // The columns of what only some traces find are there when a hop has it.
    const bool verdicts = std::any_of(hops.cbegin(), hops.cend(), [](const auto &hop) { return !hop.verdict.isEmpty(); });
    // The three flags are settled once for the whole table and steer both the header and each row,
    // so all rows have the header's length. If a single hop has an MTU, every row gets an eleventh
    // cell, empty for the other hops.
    const bool mtus = std::any_of(hops.cbegin(), hops.cend(), [](const auto &hop) { return hop.mtu.has_value(); });
    const bool extensions = std::any_of(hops.cbegin(), hops.cend(), [](const auto &hop) { return !hop.extensions.isEmpty(); });
    ReportTable table{QStringLiteral("Hop statistics"),
                      QStringList{QStringLiteral("Hop"), QStringLiteral("Address"), QStringLiteral("Name")} + FigureHeader,
                      {}};
    if (verdicts)
        table.header.append(QStringLiteral("Verdict"));
    if (mtus)
        table.header.append(QStringLiteral("MTU"));
    if (extensions)
        table.header.append(QStringLiteral("Extensions"));
    for (const RunReport::HopStatistics &hop : hops) {
        QStringList row = QStringList{QString::number(hop.hop), hop.addresses.join(QStringLiteral(", ")),
                                      hop.names.join(QStringLiteral(", "))}
            + figureCells(hop.figures);
        // These cells must be added in the same order as their headers above: verdict, MTU,
        // extensions.
        if (verdicts)
            row.append(hop.verdict);
        if (mtus)
            row.append(numberOrEmpty(hop.mtu));
        // One extension to a line, as their texts contain commas; printable() leaves these line
        // breaks in.
        if (extensions)
            row.append(hop.extensions.join(u'\n'));
        table.rows.append(row);
    }
    return table;
}

ReportTable lookupTable(const RunReport::LookupAnswer &lookup)
{
    // The three rows are there even when the answer has no alias or address; the value is then
    // empty.
    return {QStringLiteral("Lookup answers"),
            {QStringLiteral("Field"), QStringLiteral("Value")},
            {{QStringLiteral("Official name"), lookup.officialName},
             {QStringLiteral("Addresses"), lookup.addresses.join(u'\n')},
             {QStringLiteral("Aliases"), lookup.aliases.join(u'\n')}}};
}

QString statusCell(const RunReport::Probe &probe)
{
    // The number is always shown, alone when there is no text: "text (0)" or just "0".
    return probe.statusText.isEmpty() ? QString::number(probe.status)
                                      : QStringLiteral("%1 (%2)").arg(probe.statusText, QString::number(probe.status));
}

ReportTable probeTable(const QList<RunReport::Probe> &probes)
{
    ReportTable table{QStringLiteral("Probes"),
                      {QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("Number"),
                       QStringLiteral("Round"), QStringLiteral("Address"), QStringLiteral("Name"),
                       QStringLiteral("RTT ms"), QStringLiteral("TTL"), QStringLiteral("Status"),
                       QStringLiteral("Protocol"), QStringLiteral("Port")},
                      {}};
    // Eleven cells in the order of the header above. Round trip, TTL and port are empty when the
    // probe has none.
    for (const RunReport::Probe &probe : probes)
        table.rows.append({probe.time.toDisplayString(), reportName(probe.kind), QString::number(probe.number),
                           QString::number(probe.round), probe.address, probe.name,
                           millisecondsOrEmpty(probe.roundTripUs), numberOrEmpty(probe.ttl), statusCell(probe),
                           reportName(probe.protocol), numberOrEmpty(probe.port)});
    return table;
}

void makePrintable(ReportTable &table)
{
    // Changes the cells in place. Headers and titles are left out because they are fixed texts of
    // this code.
    for (QStringList &row : table.rows)
        for (QString &cell : row)
            cell = ReportTables::printable(cell);
}

} // namespace

QString ReportTables::title(const RunReport &report)
{
    // printable() keeps line breaks, so they are turned into spaces here to hold the title on one
    // line. Both values go into a single arg() call, so a "%1" inside the host is not filled in.
    return QStringLiteral("ReRuza %1 report: %2")
        .arg(reportName(report.kind), printable(report.host).replace(u'\n', u' '));
}

QList<ReportTable> ReportTables::tables(const RunReport &report)
{
    // The order of the calls below is the order of the tables in the result.
    QList<ReportTable> tables{summaryTable(report)};
    if (report.ping)
        tables.append(pingTable(*report.ping));
    if (!report.hops.isEmpty())
        tables.append(hopTable(report.hops));
    if (report.lookup)
        tables.append(lookupTable(*report.lookup));
    if (!report.probes.isEmpty())
        tables.append(probeTable(report.probes));
    // Must come after the last table is added, or that table's cells would keep their control
    // characters.
    for (ReportTable &table : tables)
        makePrintable(table);
    return tables;
}

QString ReportTables::printable(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t unit = c.unicode();
        // Covers 0x00 to 0x1F and 0x7F to 0x9F; the no-break space at 0xA0 is not among them.
        const bool control = unit < 0x20 || (unit >= 0x7F && unit < 0xA0);
        // A line break is kept because cells use it between entries. Any other control character,
        // a tab or escape included, becomes U+FFFD one for one, so the text keeps its length.
        if (control && unit != u'\n')
            c = QChar::ReplacementCharacter;
    }
    return result;
}
