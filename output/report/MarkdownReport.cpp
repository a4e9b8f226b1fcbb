/*
 * Writes the title as a first-level heading, then each table as a second-level heading with a pipe
 * table below it. Report texts are escaped once, in tableRow, tableText or write, so callers of
 * the helpers pass them raw.
 */
#include "output/report/MarkdownReport.h"

#include "output/report/ReportTables.h"

namespace {

QString tableRow(const QStringList &cells)
{
    QString line = QStringLiteral("|");
    for (const QString &cell : cells)
        line += u' ' + MarkdownReport::escaped(cell) + QStringLiteral(" |");
    return line + u'\n';
}

QString tableText(const ReportTable &table)
{
    QString text = QStringLiteral("## ") + MarkdownReport::escaped(table.title) + QStringLiteral("\n\n");
    text += tableRow(table.header);
    // The delimiter row needs as many cells as the header, or the lines are not read as a table:
    // three columns give |---|---|---|.
    text += QStringLiteral("|") + QStringLiteral("---|").repeated(table.header.size()) + u'\n';
    for (const QStringList &row : table.rows)
        text += tableRow(row);
    return text;
}

} // namespace

QString MarkdownReport::escaped(const QString &text)
{
    static const QString backslashed = QStringLiteral("\\|`*_[]#~!");
    QString result;
    result.reserve(text.size() + 8);
    // Each input character is looked at once, so an added backslash is not escaped in turn: a|b
    // becomes a\|b. CR is dropped, which makes CRLF a single <br>.
    for (const QChar c : text) {
        if (backslashed.contains(c))
            result += u'\\' + QString(c);
        else if (c == u'&')
            result += QStringLiteral("&amp;");
        else if (c == u'<')
            result += QStringLiteral("&lt;");
        else if (c == u'>')
            result += QStringLiteral("&gt;");
        else if (c == u'\n')
            result += QStringLiteral("<br>");
        else if (c != u'\r')
            result += c;
    }
    return result;
}

QByteArray MarkdownReport::write(const RunReport &report)
{
    QString text = QStringLiteral("# ") + escaped(ReportTables::title(report)) + QStringLiteral("\n\n");
    const QList<ReportTable> tables = ReportTables::tables(report);
    for (qsizetype i = 0; i < tables.size(); ++i)
        text += (i > 0 ? QStringLiteral("\n") : QString()) + tableText(tables[i]);
    return text.toUtf8();
}
