/*
 * Adds one reply to a ping run's totals; `received` goes up first, so 1 marks the first reply,
 * whose time replaces the initial 0 of minRtt.
 */
#include "stats/PingCounts.h"

#include <algorithm>

void PingCounts::countReply(quint32 roundTripTime)
{
    ++received;
    totalRtt += roundTripTime;
    maxRtt = std::max(maxRtt, roundTripTime);
    if (received == 1 || roundTripTime < minRtt)
        minRtt = roundTripTime;
}
