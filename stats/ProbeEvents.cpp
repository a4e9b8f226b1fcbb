/*
 * Reads the steady clock, so that changes of the system time do not shift the events' times.
 */
#include "stats/ProbeEvents.h"

#include <chrono>

qint64 probeClockNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
