#pragma once

#include "stats/HopTable.h"
#include "stats/RttStatistics.h"

#include <QString>
#include <QStringList>

// The statistics as text, the same wherever they show: the Graph pane's
// table, its tab-separated copy and the repeated trace's RTF summary.
// Times in whole milliseconds where the probes measured them so (last,
// best, worst), with one decimal where they are derived (loss, average,
// deviation, jitter).
namespace StatisticsText {

// Hop, Address, Loss %, Sent, Last, Avg, Best, Worst, StDev.
QStringList hopColumnTitles();
// One hop's cells, in the order of the titles. The address cell lists
// every address the hop has had (a route change) with its names; a silent
// hop says so and has no times.
QStringList hopCells(const HopTable::Hop &hop);

// Sent, Received, Loss %, Min, Avg, Max, StDev, Jitter.
QStringList pingColumnTitles();
QStringList pingCells(const RttStatistics &statistics);

// Titles, then one line per row, cells separated by tabs; each line ends
// with a line feed. What a spreadsheet pastes as a table.
QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows);
QString hopTableTsv(const HopTable &table);
QString pingStatisticsTsv(const RttStatistics &statistics);

} // namespace StatisticsText
