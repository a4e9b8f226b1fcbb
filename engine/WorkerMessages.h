#pragma once

#include "output/TextStyle.h"

#include <QString>
#include <QtGlobal>

// Records that workers hand to the UI thread with their reports; posted
// reports carry them by value.

enum class EchoFailureRow : quint32 {
    Ping = 6,          // two-cell red ping row
    Trace = 7,         // trace row
    TraceWithDns = 8,  // trace row with a DNS column
};

struct EchoFailureMessage {
    quint32 status = 0;   // IP status from the reply record
    quint32 sequence = 0; // ping number (0 from the trace)
    quint32 hop = 0;      // hop number (0 from the ping workers)
    quint32 rowKind = quint32(EchoFailureRow::Ping);
    bool wideAddressColumn = false; // the run's table shows IPv6 addresses
};
