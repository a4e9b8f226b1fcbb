#pragma once

#include <QtGlobal>

// The counts of a ping run, single or continuous, 64-bit so that a long
// continuous run never wraps its totals. Round trips in whole milliseconds,
// as the rows show them.
struct PingCounts {
    quint64 sent = 0;
    quint64 received = 0;
    quint64 totalRtt = 0; // milliseconds
    quint32 maxRtt = 0;
    quint32 minRtt = 0;

    void countReply(quint32 roundTripTime);
};
