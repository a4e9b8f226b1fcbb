#pragma once

#include "output/TextStyle.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The counts of a ping run, single or continuous, 64-bit so that a long
// continuous run never wraps its totals.
struct PingCounts {
    quint64 sent = 0;
    quint64 received = 0;
    quint64 totalRtt = 0; // milliseconds
    quint32 maxRtt = 0;
    quint32 minRtt = 0;

    void countReply(quint32 roundTripTime);
};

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
