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

// What the path says about the hop, as the per-hop table's last columns:
// MTU (what the path MTU search settled) and Interface (the interfaces its
// router named, RFC 5837, by name, else index, else address; and the MPLS
// labels the probe travelled under, RFC 4950). Empty cells where nothing
// came.
QStringList pathColumnTitles();
QStringList pathCells(const HopTable::Hop &hop);
// Whether any hop has something for those columns: only then does a
// per-hop table show them, so a table without has its columns as before.
bool showsPathColumns(const QList<HopTable::Hop> &hops);
// The per-hop table of these hops: hopColumnTitles() and hopCells(), with
// the path columns after them where showsPathColumns().
QStringList hopTableTitles(const QList<HopTable::Hop> &hops);
QList<QStringList> hopTableRows(const QList<HopTable::Hop> &hops);
// The extensions in full, one line per interface and per label (the tool
// tip's): "Interface (in): to-r1, #3, 198.18.140.2, MTU 1500",
// "MPLS label 16001, TC 0, S 1, TTL 1".
QStringList extensionLines(const platform::icmp::Extensions &extensions);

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
// The Graph pane's table and the repeated trace's summary: the per-hop
// table (hopTableTitles, hopTableRows: the path columns where shown) with
// each hop's verdict after it, in hop order.
QStringList judgedHopTableTitles(const QList<HopTable::Hop> &hops);
QList<QStringList> judgedHopRows(const QList<HopTable::Hop> &hops, const QList<HopVerdict> &verdicts);
QList<QStringList> judgedHopRows(const HopTable &table);
QString pingStatisticsTsv(const RttStatistics &statistics);

} // namespace StatisticsText
