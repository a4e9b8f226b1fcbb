#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>

// A report as plain text for a terminal or a mail, UTF-8: a title line,
// then ReportTables' tables with their columns aligned by padding. A line
// break inside a cell becomes "; ", so every row stays one line.
namespace TextReport {

QByteArray write(const RunReport &report);

} // namespace TextReport
