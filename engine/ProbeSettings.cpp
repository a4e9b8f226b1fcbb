/*
 * Loads the default strings from the string table and keeps both changeable strings behind one
 * mutex, so threads can read and replace them during a run.
 */
#include "engine/ProbeSettings.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QMutexLocker>

QString ProbeSettings::defaultPingData()
{
    // 64 characters: a request of 66 bytes with the two zero bytes.
    return loadString(StringId::DefaultPingData);
}

QString ProbeSettings::defaultLogPath()
{
    return loadString(StringId::DefaultLogFileName);
}

QString ProbeSettings::pingData() const
{
    QMutexLocker lock(&m_stringLock);
    // The copy is made before the lock is released, so a later setter cannot disturb it.
    return m_strPingData;
}

void ProbeSettings::setPingData(const QString &data)
{
    QMutexLocker lock(&m_stringLock);
    m_strPingData = data;
}

QString ProbeSettings::logPath() const
{
    QMutexLocker lock(&m_stringLock);
    return m_strLogPath;
}

void ProbeSettings::setLogPath(const QString &path)
{
    QMutexLocker lock(&m_stringLock);
    m_strLogPath = path;
}
