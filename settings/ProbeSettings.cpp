#include "settings/ProbeSettings.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

QString ProbeSettings::defaultPingData()
{
    // 64 characters: a request of 66 bytes with the two zero bytes.
    return loadString(StringId::DefaultPingData);
}

QString ProbeSettings::defaultLogPath()
{
    return loadString(StringId::DefaultLogFileName);
}
