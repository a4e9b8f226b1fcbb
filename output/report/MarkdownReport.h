#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QString>

// A report as Markdown (CommonMark with GitHub's tables), UTF-8: a heading,
// then ReportTables' tables, summary first, each under a heading of its own.
namespace MarkdownReport {

QByteArray write(const RunReport &report);

// A text made safe for a table cell or a heading: a pipe or backslash and
// the characters that start emphasis, code, links or headings get a
// backslash; "&", "<" and ">" become entities, so that no name becomes HTML
// in a renderer that passes HTML through; a line break becomes "<br>" (the
// one piece of HTML written, as a table row must stay on one line).
QString escaped(const QString &text);

} // namespace MarkdownReport
