/*
 * Lays the report's tables out as aligned plain text. Each table is first flattened to one-line
 * cells, then measured, then padded, because a column's width is known only after its last row.
 * Widths count UTF-16 units, not screen columns.
 */
#include "output/report/TextReport.h"

#include "output/report/ReportTables.h"

namespace {

QString oneLine(const QString &cell)
{
    QString text = cell;
    return text.replace(u'\n', QStringLiteral("; "));
}

QString tableText(const ReportTable &table)
{
    // The header goes in as the first line, so it is measured and padded like the rows.
    QList<QStringList> lines{table.header};
    for (const QStringList &row : table.rows) {
        QStringList line;
        for (const QString &cell : row)
            line.append(oneLine(cell));
        lines.append(line);
    }
    // Sized by the header: a row with more cells than that would index past the end.
    QList<qsizetype> widths(table.header.size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths[column], line[column].size());
    QString text = table.title + u'\n';
    for (const QStringList &line : lines) {
        QString padded;
        // A widest cell of 4 characters pads its column to 6; the last column gets no padding.
        for (qsizetype column = 0; column < line.size(); ++column)
            padded += column + 1 < line.size() ? line[column].leftJustified(widths[column] + 2) : line[column];
        // Empty last cells leave no trailing blanks.
        while (padded.endsWith(u' '))
            padded.chop(1);
        text += padded + u'\n';
    }
    return text;
}

} // namespace

QByteArray TextReport::write(const RunReport &report)
{
    QString text = ReportTables::title(report) + QStringLiteral("\n");
    for (const ReportTable &table : ReportTables::tables(report))
        text += u'\n' + tableText(table);
    return text.toUtf8();
}
