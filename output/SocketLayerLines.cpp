#include "output/SocketLayerLines.h"

#include "output/RtfEscape.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

// The record's 8-bit texts come from the system in its locale's encoding.
QString recordText(const QByteArray &text)
{
    return escapeRtf(QString::fromLocal8Bit(text));
}

} // namespace

namespace SocketLayerLines {

QString startedLine(const platform::StartupRecord &record)
{
    return formatString(loadString(StringId::RtfWinsockStarted), {recordText(record.description)});
}

QList<Line> informationLines(const platform::StartupRecord &record)
{
    const qint32 major = record.version & 0xFF;
    const qint32 minor = record.version >> 8;
    return {
        {loadString(StringId::RtfWinsockInfoTitle), TextStyle::Heading},
        {formatString(loadString(StringId::RtfWinsockVersion), {major, minor}), TextStyle::Plain},
        {formatString(loadString(StringId::RtfWinsockDescription), {recordText(record.description)}), TextStyle::Plain},
        {formatString(loadString(StringId::RtfWinsockSystemStatus), {recordText(record.systemStatus)}), TextStyle::Plain},
        {formatString(loadString(StringId::RtfWinsockMaxSockets), {quint32(record.maxSockets)}), TextStyle::Plain},
        {formatString(loadString(StringId::RtfWinsockMaxDatagram), {quint32(record.maxDatagram)}), TextStyle::Plain},
    };
}

} // namespace SocketLayerLines
