/*
 * Makes one entry at a time in a temporary folder, runs the leftover cleanup on that folder and
 * compares what is left with what was there. A table of rows drives this: the row's function
 * creates the entry and may hand back an open descriptor, which has to stay open until the cleanup
 * has returned. For entries that must stay, the listing taken before the call is the reference for
 * the one taken after it.
 */
#include "settings/LeftoverFiles.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray Prefix = "ReRuza.conf.";
const QByteArray Content = "half a settings file";

bool writeFile(const QString &path)
{
    QFile file(path);
    // write() gives the number of bytes taken or -1, so a short write fails the row as well. The
    // file is closed when `file` goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(Content) == Content.size();
}

struct Row {
    const char *name;
    const char *entry; // the name in the folder
    // Makes it at `path`; `held` may keep a descriptor open for the row.
    std::function<bool(const QString &path, int &held)> make;
    bool removed;
    bool needsOtherUser = false;
};

bool plainFile(const QString &path, int &)
{
    return writeFile(path);
}

// What a start takes for a leftover of a cut-short write, and what it never
// touches; everything of a kept row is exactly as it was.
TEST(LeftoverFiles, OnlyTheUsersOwnRegularFilesOfThePatternAreRemoved)
{
    const Row rows[] = {
        {"the prefix and six letters", "ReRuza.conf.qibVWB", plainFile, true},
        {"the prefix and six letters and digits", "ReRuza.conf.k3X9q0", plainFile, true},
        {"five characters after the prefix", "ReRuza.conf.qibVW", plainFile, false},
        {"seven characters after the prefix", "ReRuza.conf.qibVWBx", plainFile, false},
        {"a dash among the six", "ReRuza.conf.qi-VWB", plainFile, false},
        {"another file's temporary file", "Other.conf.qibVWB", plainFile, false},
        {"the file itself", "ReRuza.conf", plainFile, false},
        {"its lock", "ReRuza.conf.lock", plainFile, false},
        {"a folder of the pattern",
         "ReRuza.conf.Folder",
         [](const QString &path, int &) { return QDir().mkdir(path) && writeFile(path + u"/inside"_s); },
         false},
        {"a FIFO of the pattern",
         "ReRuza.conf.FifoXX",
         [](const QString &path, int &) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         false},
        {"a link of the pattern to a file",
         "ReRuza.conf.LinkXX",
         [](const QString &path, int &) {
             // The target's name runs on past six characters after the prefix, so it does not fit
             // the pattern either and must still be listed beside the link.
             return writeFile(path + u".target"_s) && QFile::link(path + u".target"_s, path);
         },
         false},
        {"a file of another user",
         "ReRuza.conf.OtherX",
         [](const QString &path, int &) {
             return writeFile(path) && ::chown(QFile::encodeName(path).constData(), OtherUser::uid(), gid_t(-1)) == 0;
         },
         false, true},
        {"a file a running write holds",
         "ReRuza.conf.HeldXX",
         [](const QString &path, int &held) {
             // A flock lock belongs to the open file description, so it also conflicts with a lock
             // tried through a second open in this same process.
             held = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             return held >= 0 && ::flock(held, LOCK_EX) == 0
                 && ::write(held, Content.constData(), size_t(Content.size())) == Content.size();
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsOtherUser && !OtherUser::available())
            continue;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QString::fromLatin1(row.entry));
        int held = -1;
        ASSERT_TRUE(row.make(path, held));
        // Without System the listing would leave out the FIFO, and its row would compare two empty
        // lists. Entries come sorted by name, so the two lists can be compared directly.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot);

        // The folder holds at most one entry that may go, so the count is 1 or 0.
        EXPECT_EQ(removeLeftoverFiles(dir.path(), Prefix), row.removed ? 1 : 0);
        if (held >= 0)
            ::close(held);

        struct stat info {};
        // lstat does not follow links: the link row is checked for the link itself, and S_ISREG
        // below is false for it.
        const bool exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
        EXPECT_EQ(exists, !row.removed);
        const QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
        if (!row.removed) {
            EXPECT_EQ(after, before);
            if (S_ISREG(info.st_mode)) {
                EXPECT_EQ(fileBytes(path), Content);
            }
        }
    }
}

TEST(LeftoverFiles, AFolderThatCannotBeReadRemovesNothing)
{
    EXPECT_EQ(removeLeftoverFiles(u"/nonexistent/folder"_s, Prefix), 0);
}

} // namespace
