/*
 * Writes each sample report as text and compares it with the tables that ReportTables builds from
 * the same report. A table is found by its title line; the header follows it, then one line for
 * each row. The positions of the names in the header give the column where each cell must start.
 */
#include "output/report/ReportTables.h"
#include "output/report/TextReport.h"
#include "tests/support/QtPrinters.h"
#include "tests/unit/report/SampleReports.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A terminal acts on ESC and the other C0 and C1 controls; a hostile name
// must not clear the screen or move the cursor.
bool holdsControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        // The line feed passes because it ends the rows. A tab or a carriage return counts as a
        // control; U+00A0, just past the C1 range, does not.
        return unit != u'\n' && (unit < 0x20 || (unit >= 0x7F && unit < 0xA0));
    });
}

TEST(TextReportTest, EveryRowIsOneLineWithItsColumnsAligned)
{
    for (const RunReport &report : {SampleReports::ping(), SampleReports::trace(), SampleReports::lookup()}) {
        const QString text = QString::fromUtf8(TextReport::write(report));
        EXPECT_FALSE(holdsControl(text));
        const QStringList lines = text.split(u'\n');
        for (const ReportTable &table : ReportTables::tables(report)) {
            const qsizetype title = lines.indexOf(table.title);
            ASSERT_GE(title, 0) << table.title.toStdString();
            const QString header = lines.value(title + 1);
            // Each column starts where its header does, in every row.
            QList<qsizetype> starts;
            // Searching from one past the previous start keeps two equal names from getting the
            // same position.
            for (const QString &name : table.header)
                starts.append(header.indexOf(name, starts.isEmpty() ? 0 : starts.last() + 1));
            for (qsizetype row = 0; row < table.rows.size(); ++row) {
                const QString line = lines.value(title + 2 + row);
                for (qsizetype column = 0; column < table.header.size(); ++column) {
                    // A line break inside a cell must come out as "; ", or the row would spill
                    // over and shift the lines after it.
                    const QString cell = QString(table.rows[row][column]).replace(u'\n', QStringLiteral("; "));
                    EXPECT_EQ(line.mid(starts[column], cell.size()), cell)
                        << table.title.toStdString() << " row " << row << " column " << column;
                }
            }
        }
    }
}

} // namespace
