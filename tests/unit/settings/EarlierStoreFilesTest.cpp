#include "settings/HostHistoryStore.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QVariantMap>

#include <gtest/gtest.h>

// The store file and the export file as ReRuza 3.0 wrote them before its
// options were declared in one table (stores/README.md): the files of the
// users of that version must load as they did, and a save or an export of
// the same settings must write every value of those files as they hold it,
// to the byte (a later option only adds its own).

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(RERUZA_STORE_FIXTURES "/") + QString::fromLatin1(name);
}

// Every option changed from its default, with the characters the store
// file escapes in both texts.
void changeEveryOption(ProbeSettings &s)
{
    s.setPingData(QStringLiteral("custom data; 100% \"quoted\" \\ [x] = J\u00fcrgen \u65e5\u672c"));
    s.m_nPackets = 4321;
    s.m_nTimeout = 42;
    s.m_nHops = 200;
    s.m_bVerbose = false;
    s.m_bStatistics = false;
    s.m_bBeep = 1;
    s.m_bDontFragment = true;
    s.m_bShowReturnedData = true;
    s.m_bTraceDNS = true;
    s.m_fastTrace = false;
    s.m_nIpVersion = int(IpVersion::V6Only);
    s.m_bAutoSort = false;
    s.m_bContinuous = true;
    s.m_nContInterval = 17;
    s.m_bTraceContinuous = true;
    s.m_nGraphMinutes = 42;
    s.m_bLogging = true;
    s.setLogPath(QStringLiteral("/tmp/some log, #1.rtf"));
    s.m_bWarnDelete = false;
    s.m_nPurgeResultsMB = 3;
    s.m_nPurgeLogMB = 55;
    // Saved as 0 all the same.
    s.m_bStartTask = true;
}

// The record's values by member, to compare two records.
QVariantMap valuesOf(const ProbeSettings &s)
{
    return {
        {"pingData", s.pingData()},
        {"m_nPackets", s.m_nPackets.load()},
        {"m_nTimeout", s.m_nTimeout.load()},
        {"m_nHops", s.m_nHops.load()},
        {"m_bVerbose", s.m_bVerbose.load()},
        {"m_bStatistics", s.m_bStatistics.load()},
        {"m_bBeep", int(s.m_bBeep)},
        {"m_bDontFragment", s.m_bDontFragment.load()},
        {"m_bShowReturnedData", s.m_bShowReturnedData.load()},
        {"m_bTraceDNS", s.m_bTraceDNS.load()},
        {"m_fastTrace", s.m_fastTrace.load()},
        {"m_nIpVersion", s.m_nIpVersion.load()},
        {"m_bAutoSort", s.m_bAutoSort.load()},
        {"m_bContinuous", s.m_bContinuous.load()},
        {"m_nContInterval", s.m_nContInterval.load()},
        {"m_bTraceContinuous", s.m_bTraceContinuous.load()},
        {"m_nGraphMinutes", s.m_nGraphMinutes.load()},
        {"m_bLogging", s.m_bLogging.load()},
        {"logPath", s.logPath()},
        {"m_bWarnDelete", s.m_bWarnDelete.load()},
        {"m_nPurgeResultsMB", s.m_nPurgeResultsMB.load()},
        {"m_nPurgeLogMB", s.m_nPurgeLogMB.load()},
        {"m_bStartTask", s.m_bStartTask.load()},
    };
}

void expectSameValues(const QVariantMap &actual, const QVariantMap &expected)
{
    ASSERT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
}

// The record the changed store file must give: StartTask comes back off.
QVariantMap changedValuesAsLoaded()
{
    ProbeSettings changed;
    changeEveryOption(changed);
    changed.m_bStartTask = false;
    return valuesOf(changed);
}

// The values besides the options that the close and the host box write.
void writeHostValues(SettingsStore &store)
{
    saveLastHost(store, QStringLiteral("198.18.0.1"));
    HostHistoryStore::rememberHost(store, QStringLiteral("alpha.example"));
    HostHistoryStore::rememberHost(store, QStringLiteral("a/b\\c%"));
}

// The "name=value" lines of a store file, by section, as written.
QMap<QString, QStringList> linesBySection(const QByteArray &file)
{
    QMap<QString, QStringList> sections;
    QString section;
    for (const QByteArray &line : file.split('\n')) {
        if (line.startsWith('['))
            section = QString::fromUtf8(line);
        else if (!line.isEmpty())
            sections[section].append(QString::fromUtf8(line));
    }
    return sections;
}

// Every line of the earlier file stands in the same section of the new one.
void expectEveryLineOf(const QString &earlierFile, const QString &newFile)
{
    const QMap<QString, QStringList> earlier = linesBySection(fileBytes(earlierFile));
    const QMap<QString, QStringList> written = linesBySection(fileBytes(newFile));
    ASSERT_FALSE(earlier.isEmpty());
    for (auto section = earlier.cbegin(); section != earlier.cend(); ++section) {
        for (const QString &line : section.value())
            EXPECT_TRUE(written.value(section.key()).contains(line)) << section.key().toStdString() << " "
                                                                     << line.toStdString();
    }
}

// The values of an export file, with their types.
QVariantMap exportedValues(const QString &path)
{
    QVariantMap values;
    EXPECT_TRUE(decodeSettingsFile(fileBytes(path), SettingsSchema::storedSettings(), values).ok()) << path.toStdString();
    return values;
}

class EarlierStoreFilesTest : public ::testing::Test {
protected:
    void useStoreFile(const char *name)
    {
        temporary.makeFolder();
        ASSERT_TRUE(QFile::copy(fixture(name), temporary.filePath()));
        QFile::setPermissions(temporary.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    QString exportPath() const { return QDir(temporary.folder()).filePath(QStringLiteral("ReRuzaExport.ztp")); }

    TemporaryStore temporary;
};

} // namespace

TEST_F(EarlierStoreFilesTest, TheFirstCloseWritesTheValuesOfTheEarlierStoreFile)
{
    {
        SettingsStore store;
        ProbeSettings settings;
        LoadSettings(settings, store);
        SaveSettings(settings, store);
    }
    expectEveryLineOf(fixture("defaults.conf"), temporary.filePath());
}

TEST_F(EarlierStoreFilesTest, ACloseWithEveryOptionChangedWritesTheValuesOfTheEarlierStoreFile)
{
    {
        SettingsStore store;
        ProbeSettings settings;
        changeEveryOption(settings);
        SaveSettings(settings, store);
        writeHostValues(store);
    }
    expectEveryLineOf(fixture("changed.conf"), temporary.filePath());
}

TEST_F(EarlierStoreFilesTest, TheFirstClosesStoreFileLoadsTheDefaults)
{
    useStoreFile("defaults.conf");
    const SettingsStore store;
    ProbeSettings loaded;
    changeEveryOption(loaded);
    LoadSettings(loaded, store);
    expectSameValues(valuesOf(loaded), valuesOf(ProbeSettings()));
}

TEST_F(EarlierStoreFilesTest, TheChangedStoreFileLoadsAsItWasSaved)
{
    useStoreFile("changed.conf");
    const SettingsStore store;
    ProbeSettings loaded;
    LoadSettings(loaded, store);
    expectSameValues(valuesOf(loaded), changedValuesAsLoaded());
    EXPECT_EQ(loadLastHost(store), QStringLiteral("198.18.0.1"));
    EXPECT_EQ(HostHistoryStore::loadHosts(store),
              (QStringList{QStringLiteral("a/b\\c%"), QStringLiteral("alpha.example")}));
}

TEST_F(EarlierStoreFilesTest, AnExportOfTheChangedStoreHoldsTheValuesOfTheEarlierExport)
{
    useStoreFile("changed.conf");
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    ASSERT_TRUE(exportSettingsStore(*store, exportPath(), SettingsSchema::storedSettings()).ok());
    const QVariantMap earlier = exportedValues(fixture("changed.ztp"));
    const QVariantMap exported = exportedValues(exportPath());
    ASSERT_FALSE(earlier.isEmpty());
    for (auto value = earlier.cbegin(); value != earlier.cend(); ++value) {
        EXPECT_EQ(exported.value(value.key()).typeId(), value.value().typeId()) << value.key().toStdString();
        EXPECT_EQ(exported.value(value.key()), value.value()) << value.key().toStdString();
    }
}

TEST_F(EarlierStoreFilesTest, TheExportFileImportsTheChangedSettings)
{
    {
        SettingsStore store;
        ProbeSettings settings;
        SaveSettings(settings, store);
    }
    {
        const std::unique_ptr<QSettings> store = SettingsStore::open();
        ASSERT_TRUE(importSettingsStore(*store, fixture("changed.ztp"), SettingsSchema::storedSettings()).ok());
    }
    const SettingsStore store;
    ProbeSettings loaded;
    LoadSettings(loaded, store);
    expectSameValues(valuesOf(loaded), changedValuesAsLoaded());
    EXPECT_EQ(loadLastHost(store), QStringLiteral("198.18.0.1"));
}
