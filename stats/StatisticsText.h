#pragma once

#include "stats/HopTable.h"
#include "stats/HopVerdict.h"
#include "stats/RttStatistics.h"

#include <QString>
#include <QStringList>

// The statistics as text, the same wherever they show: the Graph pane's
// table, its tab-separated copy and the repeated trace's RTF summary.
// Times in milliseconds to three significant digits (0.0523, 1.27, 12.3,
// 123; never fewer than the whole milliseconds), loss with one decimal.
namespace StatisticsText {

// A time in milliseconds: three significant digits (0.0523, 1.27, 12.3),
// but never fewer than the whole milliseconds (123, 15015); "0" for none.
QString milliseconds(double ms);

// Hop, Address, Loss %, Sent, Last, Avg, Best, Worst, StDev.
QStringList hopColumnTitles();
// One hop's cells, in the order of the titles. The address cell lists
// every address the hop has had (a route change) with its names; a silent
// hop says so and has no times.
QStringList hopCells(const HopTable::Hop &hop);
// The same with the hop's verdict after them (VerdictText::hopLabel): the
// Graph pane's table and the repeated trace's summary.
QStringList judgedHopColumnTitles();
QStringList judgedHopCells(const HopTable::Hop &hop, const HopVerdict &verdict);

// Every address the hop answered from with its share of the hop's
// answers in whole percent, in the order they first answered:
// "198.18.2.2 52 %, 198.18.3.2 48 %". Each share is rounded on its own, so
// three equal shares read 33 % each. A silent hop says so.
QString addressShares(const HopTable::Hop &hop);

// Sent, Received, Loss %, Min, Avg, Max, StDev, Jitter.
QStringList pingColumnTitles();
QStringList pingCells(const RttStatistics &statistics);

// Titles, then one line per row, cells separated by tabs; each line ends
// with a line feed. What a spreadsheet pastes as a table.
QString tabSeparated(const QStringList &titles, const QList<QStringList> &rows);
QString hopTableTsv(const HopTable &table);
// With each hop's verdict (HopVerdict::judge of the table).
QString judgedHopTableTsv(const HopTable &table);
// Every hop's cells with its verdict, in hop order.
QList<QStringList> judgedHopRows(const HopTable &table);
QString pingStatisticsTsv(const RttStatistics &statistics);

} // namespace StatisticsText
