#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QString>

// A report as one self-contained HTML5 file, UTF-8: ReportTables' tables
// under a heading, styled inline, with an optional chart after the summary.
// It holds no script and refers to nothing outside itself (no link, no
// font, no remote image): the chart is a data: URL, and a Content Security
// Policy forbids everything else, so a browser opens it safely even if a
// text got past the escaping. Every text of the report is escaped.
namespace HtmlReport {

// `chartPng`: a PNG picture to show, none when empty; bytes that are no
// PNG (without its signature) are left out rather than labelled as one.
QByteArray write(const RunReport &report, const QByteArray &chartPng = {});

// Text for an element's content or a quoted attribute: "&", "<", ">", '"'
// and "'" become entities; a line break becomes "<br>".
QString escaped(const QString &text);

} // namespace HtmlReport
