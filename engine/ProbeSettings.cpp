#include "engine/ProbeSettings.h"

QString ProbeSettings::defaultPingData()
{
    // Exactly 64 characters: a request of 66 bytes with the two zero bytes.
    return QStringLiteral("ReRuza 3.0 Network Diagnostics - Ping, Trace and Lookup - Ondrel");
}
