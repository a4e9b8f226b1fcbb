/*
 * Assembles the page in one QString: the heading, then the tables in the order ReportTables gives
 * them, with the chart behind the first. The report's texts are escaped in cells, tableHtml and
 * write, so these take raw text; escaping earlier as well would show entities to the reader.
 */
#include "output/report/HtmlReport.h"

#include "output/report/ReportTables.h"

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

const QString Style = QStringLiteral(
    "body{font-family:sans-serif;margin:1.5em;color:#111}"
    "table{border-collapse:collapse;margin:0 0 1.5em 0}"
    "th,td{border:1px solid #999;padding:2px 6px;text-align:left;vertical-align:top}"
    "th{background:#e8e8e8}"
    "img{max-width:100%;margin:0 0 1.5em 0}");

QString cells(const QStringList &texts, const QString &tag)
{
    QString row = QStringLiteral("<tr>");
    for (const QString &text : texts)
        row += QStringLiteral("<%1>%2</%1>").arg(tag, HtmlReport::escaped(text));
    return row + QStringLiteral("</tr>\n");
}

QString tableHtml(const ReportTable &table)
{
    QString html = QStringLiteral("<h2>%1</h2>\n<table>\n").arg(HtmlReport::escaped(table.title));
    html += cells(table.header, QStringLiteral("th"));
    for (const QStringList &row : table.rows)
        html += cells(row, QStringLiteral("td"));
    return html + QStringLiteral("</table>\n");
}

QString chartHtml(const QByteArray &png)
{
    // An empty array fails this test too, so a missing chart and bytes of another format both add
    // nothing to the page.
    if (!png.startsWith(PngSignature))
        return {};
    return QStringLiteral("<img alt=\"Round-trip chart\" src=\"data:image/png;base64,%1\">\n")
        .arg(QString::fromLatin1(png.toBase64()));
}

} // namespace

QString HtmlReport::escaped(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    // A single pass over the input leaves the added entities alone: "<" becomes "&lt;", and the
    // "&" in that is not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': result += QStringLiteral("&amp;"); break;
        case u'<': result += QStringLiteral("&lt;"); break;
        case u'>': result += QStringLiteral("&gt;"); break;
        case u'"': result += QStringLiteral("&quot;"); break;
        case u'\'': result += QStringLiteral("&#39;"); break;
        case u'\n': result += QStringLiteral("<br>"); break;
        default: result += c;
        }
    }
    return result;
}

QByteArray HtmlReport::write(const RunReport &report, const QByteArray &chartPng)
{
    const QString title = escaped(ReportTables::title(report));
    // Both values go into one arg call, which fills the markers in a single pass: a title
    // containing "%2" stays as it is, where chained calls would put the style sheet into it.
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; img-src data:\">\n"
                       "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(title, Style);
    const QList<ReportTable> tables = ReportTables::tables(report);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        html += tableHtml(tables[i]);
        // The chart hangs on the first table, so an empty table list would leave it out as well.
        if (i == 0)
            html += chartHtml(chartPng);
    }
    return (html + QStringLiteral("</body>\n</html>\n")).toUtf8();
}
