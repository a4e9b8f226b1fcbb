/*
 * Starts and stops the platform socket layer, turning each call's result code into Good or Failed.
 */
#include "engine/CWinsock.h"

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
    // As in Startup(), success clears an earlier Failed state while m_lastError keeps the old
    // code.
    m_state = Good;
    const int result = platform::cleanupSocketLayer();
    if (result != 0) {
        m_lastError = result;
        m_state = Failed;
    }
    return m_state;
}
