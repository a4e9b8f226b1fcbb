/*
 * Writes sample reports as Markdown and reads the text back with a small table reader of its own,
 * so that the escaping is judged from the reader's side. A report's text goes through tablesOf, a
 * line of a table through cellsOf, and a single cell through unescaped. cellsOf keeps the
 * backslashes, because unescaped still needs them to tell an escaped character from a plain one.
 */
#include "output/report/MarkdownReport.h"
#include "output/report/ReportTables.h"
#include "tests/support/QtPrinters.h"
#include "tests/unit/report/SampleReports.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The cells of a table line as a GitHub Markdown reader splits them: at
// every pipe without a backslash before it, the outer pipes closing the row.
QStringList cellsOf(const QString &line)
{
    QStringList cells;
    QString cell;
    // Starting at 1 skips the opening pipe. A cell is stored when the pipe that closes it comes,
    // so "| a | b |" gives two cells, and an unclosed rest would not count.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == u'\\' && i + 1 < line.size()) {
            cell += line[i];
            cell += line[++i];
        } else if (line[i] == u'|') {
            cells.append(cell.trimmed());
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// A cell's text as a reader shows it (what MarkdownReport::escaped undoes).
QString unescaped(QString cell)
{
    // Breaks are undone before the entities, so that a name holding a literal "<br>", written as
    // "&lt;br&gt;", comes back as those characters and not as a new line.
    cell.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    QString text;
    for (qsizetype i = 0; i < cell.size(); ++i)
        text += cell[i] == u'\\' && i + 1 < cell.size() ? cell[++i] : cell[i];
    // The ampersand comes last: "&amp;lt;" must end as "&lt;", not as "<".
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Every table of the text: the lines of one block of '|' lines each.
QList<QStringList> tablesOf(const QString &text)
{
    QList<QStringList> tables;
    bool inTable = false;
    for (const QString &line : text.split(u'\n')) {
        const bool tableLine = line.startsWith(u'|');
        if (tableLine && !inTable)
            tables.append(QStringList());
        if (tableLine)
            tables.last().append(line);
        inTable = tableLine;
    }
    return tables;
}

TEST(MarkdownReportTest, EveryRowOfEveryTableHasItsHeadersColumnsWhateverTheCellsHold)
{
    for (const RunReport &report : {SampleReports::ping(), SampleReports::trace(), SampleReports::lookup()}) {
        const QString text = QString::fromUtf8(MarkdownReport::write(report));
        const QList<QStringList> tables = tablesOf(text);
        // A raw line break inside a cell could split its table in two, which this count would
        // show.
        ASSERT_EQ(tables.size(), ReportTables::tables(report).size()) << text.toStdString();
        for (const QStringList &table : tables) {
            ASSERT_GE(table.size(), 2);
            EXPECT_TRUE(table[1].startsWith(QStringLiteral("|---|")));
            for (const QString &line : table)
                EXPECT_EQ(cellsOf(line).size(), cellsOf(table[0]).size()) << line.toStdString();
        }
    }
}

TEST(MarkdownReportTest, TheSummaryComesFirstUnderTheTitle)
{
    const QString text = QString::fromUtf8(MarkdownReport::write(SampleReports::ping()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("# ReRuza ping report: host.example\n\n## Summary\n")))
        << text.toStdString();
}

TEST(MarkdownReportTest, AHostileNameStaysTextInItsCell)
{
    const QString text = QString::fromUtf8(MarkdownReport::write(SampleReports::lookup()));
    // The break tag is the one piece of markup a cell may hold, so it is taken out before looking
    // for '<'.
    QString withoutBreaks = text;
    withoutBreaks.remove(QStringLiteral("<br>"));
    EXPECT_FALSE(withoutBreaks.contains(u'<')) << "raw markup";
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_FALSE(text.contains(QChar(0x1b))) << "a terminal escape";

    const QStringList answers = tablesOf(text).at(1);
    const QStringList officialName = cellsOf(answers.at(2));
    ASSERT_EQ(officialName.size(), 2);
    EXPECT_EQ(unescaped(officialName[1]), ReportTables::printable(SampleReports::HostileName));
}

} // namespace
