/*
 * Checks the HTML report in two ways: as raw text, for markup or references that must not be
 * there, and as a document loaded into QTextDocument, for what a reader would see. The loaded
 * tables are compared cell by cell with ReportTables, which supplies the expected header and rows.
 * Chart tests make a PNG in memory, pass it to HtmlReport::write and decode it again from the
 * page.
 */
#include "output/report/HtmlReport.h"
#include "output/report/ReportTables.h"
#include "tests/support/QtPrinters.h"
#include "tests/unit/report/SampleReports.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tables of a loaded document, in order, each as rows of cell texts.
QList<QList<QStringList>> tablesOf(const QTextDocument &document)
{
    QList<QList<QStringList>> tables;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        // Frames that are not tables give null here and are skipped.
        const auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QList<QStringList> rows;
        for (int row = 0; row < table->rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // Qt turns a line break within a cell into U+2028; the expected rows use a plain
                // newline.
                cells.append(cursor.selectedText().replace(QChar::LineSeparator, u'\n'));
            }
            rows.append(cells);
        }
        tables.append(rows);
    }
    return tables;
}

TEST(HtmlReportTest, AHostileNameIsShownAsTextAndNoMarkupGetsThrough)
{
    for (const RunReport &report : {SampleReports::trace(), SampleReports::lookup()}) {
        const QByteArray html = HtmlReport::write(report);
        // What a browser would act on: an element or attribute the report did not write.
        for (const char *forbidden : {"<script", "onerror", "onload", "javascript:", "href=", "http:", "https:", "<iframe"})
            EXPECT_FALSE(html.contains(forbidden)) << forbidden;

        QTextDocument document;
        document.setHtml(QString::fromUtf8(html));
        const QList<ReportTable> expected = ReportTables::tables(report);
        const QList<QList<QStringList>> shown = tablesOf(document);
        ASSERT_EQ(shown.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The first row shown is the header, so the data rows are compared from index 1 on.
            EXPECT_EQ(shown[i][0], expected[i].header);
            EXPECT_EQ(shown[i].mid(1), expected[i].rows) << expected[i].title.toStdString();
        }
        // The name itself contains the five characters &amp; and must show them as such. Had the
        // ampersand not been escaped again, the document would show a lone & here.
        EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("<script>alert(\"x\")</script>&amp;'a,b'|c")));
    }
}

TEST(HtmlReportTest, TheFileRefersToNothingOutsideItself)
{
    const QString html = QString::fromUtf8(HtmlReport::write(SampleReports::ping(), pngOf(QImage(4, 3, QImage::Format_RGB32))));
    // The possessive ?+ keeps the optional quote once it is matched. With a plain ? the engine
    // could give the quote back, see a quote instead of data: at the lookahead, and report the
    // embedded chart as an outside reference.
    static const QRegularExpression reference(QStringLiteral(R"((src|href|url)\s*[=(]\s*["']?+(?!data:image/png;base64,))"));
    EXPECT_FALSE(reference.match(html).hasMatch()) << reference.match(html).captured(0).toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Content-Security-Policy")));
    EXPECT_TRUE(html.contains(QStringLiteral("default-src 'none'")));
}

TEST(HtmlReportTest, TheChartIsEmbeddedAfterTheSummaryAndOnlyWhenItIsAPng)
{
    const QImage chart(40, 30, QImage::Format_RGB32);
    const QByteArray png = pngOf(chart);
    const QString html = QString::fromUtf8(HtmlReport::write(SampleReports::ping(), png));
    static const QRegularExpression image(QStringLiteral(R"re(<img alt="[^"]*" src="data:image/png;base64,([A-Za-z0-9+/=]+)">)re"));
    const QRegularExpressionMatch match = image.match(html);
    ASSERT_TRUE(match.hasMatch());
    // Compares the decoded bytes with the input, so the picture must arrive unaltered, not merely
    // be present.
    EXPECT_EQ(QByteArray::fromBase64(match.captured(1).toLatin1()), png);
    // The first closing table tag ends the summary, so the chart has to lie between it and the
    // statistics heading.
    EXPECT_GT(match.capturedStart(), html.indexOf(QStringLiteral("</table>")));
    EXPECT_LT(match.capturedStart(), html.indexOf(QStringLiteral("<h2>Ping statistics")));

    // Bytes that are not a PNG give a report without a picture, the same as passing no chart.
    EXPECT_FALSE(HtmlReport::write(SampleReports::ping(), "<svg onload=alert(1)>").contains("<img"));
    EXPECT_FALSE(HtmlReport::write(SampleReports::ping()).contains("<img"));
}

} // namespace
