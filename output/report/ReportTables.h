#pragma once

#include "output/report/RunReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// A report as the tables people read, summary first, which the Markdown,
// HTML and text writers lay out each in its own way: Summary, Ping
// statistics or Hop statistics, Lookup answers, then every probe. Cells
// are texts for people (milliseconds with three decimals, times with
// microseconds and their offset). A cell keeps a line break ('\n') for the
// writer to show, and every other control character of the report's texts
// (a name from a hostile resolver answer may hold any) becomes U+FFFD, so no
// terminal escape or stray CR reaches a reader.
struct ReportTable {
    QString title;
    QStringList header;
    QList<QStringList> rows; // each as long as the header
};

namespace ReportTables {

// "ReRuza ping report: HOST", one line.
QString title(const RunReport &report);
QList<ReportTable> tables(const RunReport &report);
// The text with its control characters but '\n' replaced (see above).
QString printable(const QString &text);

} // namespace ReportTables
