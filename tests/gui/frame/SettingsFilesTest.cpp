#include "FrameRig.h"

#include "settings/SettingsStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Why the store's file may not be written when the window closes.
enum class Fault {
    None,
    Garbled,            // writable, but garbled on disk while the program ran
    ReadOnlyFolder,     // the folder of ReRuza.conf takes no new file
    LinkToUnwritable,   // ReRuza.conf is a link to a file the user may not write
};

// The real window closes on a store it cannot write: one box names the
// file and the system's reason, where before the close said nothing and
// the session's settings were silently lost.
TEST(SettingsFilesTest, TheCloseSaysOnceWhyTheSettingsCouldNotBeSaved)
{
    const struct {
        const char *name;
        Fault fault;
    } cases[] = {
        {"a writable store", Fault::None},
        {"a writable store garbled on disk meanwhile", Fault::Garbled},
        {"a read-only settings folder", Fault::ReadOnlyFolder},
        {"the settings file a link to a file the user cannot write", Fault::LinkToUnwritable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettingsStore();
        const QString storeFile = SettingsStore::open()->fileName();
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        AppStart start;
        ASSERT_TRUE(start.started);

        std::optional<Unwritable> unwritable;
        if (c.fault == Fault::Garbled) {
            ASSERT_TRUE(writeFile(storeFile, "[Options\nPackets=77\n\xff\xfe garbage"));
        } else if (c.fault == Fault::ReadOnlyFolder) {
            unwritable.emplace(QFileInfo(storeFile).absolutePath());
        } else if (c.fault == Fault::LinkToUnwritable) {
            const QString target = elsewhere.filePath(u"ReRuza.conf"_s);
            ASSERT_TRUE(QFile::rename(storeFile, target));
            ASSERT_TRUE(QFile::link(target, storeFile));
            unwritable.emplace(target);
        }
        if (unwritable && !unwritable->isValid())
            GTEST_SKIP() << "this file system keeps no immutable flag";

        start.frame().close();
        unwritable.reset();
        if (c.fault == Fault::LinkToUnwritable)
            QFile::remove(storeFile);

        if (c.fault == Fault::None || c.fault == Fault::Garbled) {
            EXPECT_TRUE(start.boxes->isEmpty());
            continue;
        }
        EXPECT_EQ(start.boxes->size(), 1);
        if (start.boxes->isEmpty())
            continue;
        EXPECT_EQ(start.boxes->constFirst().caption, "Settings Not Saved");
        EXPECT_EQ(start.boxes->constFirst().text,
                  u"ReRuza could not save its settings to \"%1\": %2.\n"
                  "The options, the host list and the window layout of this session are lost. Make the file and its "
                  "folder writable to keep them next time."_s.arg(storeFile,
                                                                  QString::fromLocal8Bit(
                                                                      std::strerror(Unwritable::refusal()))));
    }
}

// A kill during a save of the store (where the file system makes named
// temporary files) or during an export leaves "ReRuza.conf.XXXXXX" beside
// the store and ".ReRuzaExport.ztp.XXXXXX" in the program folder: the next
// start removes those, and nothing else in either folder.
TEST(SettingsFilesTest, AStartRemovesWhatACutShortSaveOrExportLeftAndNothingElse)
{
    clearSettingsStore();
    const QFileInfo store(SettingsStore::open()->fileName());
    QTemporaryDir programFolder;
    ASSERT_TRUE(programFolder.isValid());
    ASSERT_TRUE(QDir().mkpath(store.absolutePath()));
    const QDir settingsDir(store.absolutePath());
    const QDir exportDir(programFolder.path());
    const QStringList leftovers = {settingsDir.filePath(u"ReRuza.conf.k3Xq9Z"_s),
                                   exportDir.filePath(u".ReRuzaExport.ztp.Ab12Cd"_s)};
    const QStringList kept = {settingsDir.filePath(u"ReRuza.conf.bak"_s),
                              settingsDir.filePath(u"Other.conf.k3Xq9Z"_s),
                              exportDir.filePath(u"ReRuzaExport.ztp"_s),
                              exportDir.filePath(u".ReRuzaExport.ztp.Ab12C"_s)};
    for (const QString &path : leftovers + kept)
        ASSERT_TRUE(writeFile(path, "cut short"));

    AppStart start(CReRuzaApp::productVersion(),
                   [&](CMainFrame &frame) { frame.setProgramFolder(programFolder.path() + u"/"_s); });
    ASSERT_TRUE(start.started);
    for (const QString &path : leftovers)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : kept) {
        EXPECT_EQ(fileBytes(path), "cut short") << path.toStdString();
        QFile::remove(path);
    }
}

} // namespace
