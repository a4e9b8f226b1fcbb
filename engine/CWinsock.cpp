/*
 * Starts and cleans up the socket layer and turns the start-up record into finished RTF text for
 * the output. Startup() fills the record and must come before anything that reads it. Both calls
 * set the state afresh, while the last error is written only on failure, so an earlier code
 * survives a later success.
 */
#include "engine/CWinsock.h"

#include "output/RtfEscape.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

// The record's 8-bit texts come from the system in its locale's encoding.
QString recordText(const QByteArray &text)
{
    // Escaping comes after decoding, so that braces and backslashes in the system's text are not
    // taken as RTF control characters.
    return escapeRtf(QString::fromLocal8Bit(text));
}

} // namespace

CWinsock::CWinsock(quint16 requestedVersion)
    : m_requestedVersion(requestedVersion)
{
}

int CWinsock::Startup()
{
    m_state = Good;
    m_startupResult = platform::startupSocketLayer(m_requestedVersion, m_record);
    if (m_startupResult != 0) {
        m_lastError = m_startupResult;
        m_state = Failed;
    }
    return m_state;
}

int CWinsock::Cleanup()
{
    m_state = Good;
    const int result = platform::cleanupSocketLayer();
    if (result != 0) {
        m_lastError = result;
        m_state = Failed;
    }
    return m_state;
}

QString CWinsock::startedLine(const platform::StartupRecord &record)
{
    return formatString(loadString(StringId::RtfWinsockStarted), {recordText(record.description)});
}

QList<CWinsock::ReportLine> CWinsock::informationLines(const platform::StartupRecord &record)
{
    // The low byte is the major number, so 0x0102 is shown as major 2, minor 1.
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
