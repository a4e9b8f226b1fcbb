#pragma once

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A settings store of its own for one test: QSettings' user-scope native
// files go into a fresh temporary folder, and the standard paths are in
// test mode, so the user's own store is never read or written. Create it
// before the first SettingsStore of the test and keep it for the test's
// length. Each instance has a new folder, so no store sees another test's
// values.
class TemporaryStore {
public:
    TemporaryStore()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    // Where the program's store lives for this test.
    QString filePath() const { return m_dir.filePath(QStringLiteral("Ondrel Software/ReRuza.conf")); }
    // Creates the store's folder, for tests that write the file themselves.
    void makeFolder() const { QDir(m_dir.path()).mkpath(QStringLiteral("Ondrel Software")); }

private:
    QTemporaryDir m_dir;
};
