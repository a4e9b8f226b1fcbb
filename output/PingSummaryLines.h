#pragma once

#include "output/TextStyle.h"
#include "stats/PingCounts.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A line of the run's end with its text style.
struct PingSummaryLine {
    QString text;
    TextStyle style = TextStyle::Plain;
};

// "Ping Successful" when anything was received, else "Ping Unsuccessful".
PingSummaryLine pingOutcomeLine(const PingCounts &counts);

// The loss line (when anything was sent) and the round-trip line (when
// anything was received).
QList<PingSummaryLine> pingStatisticsLines(const PingCounts &counts);
