#include "output/LogFileRules.h"
#include "output/RtfLogFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Result = RtfLogFile::OpenResult;

// The rule alone, on the owners and modes a stat gives: user 1000 logs, 2000
// is another user, 0 owns the folder unless the row says otherwise.
TEST(LogFileRules, ALinkInAStickyWorldWritableFolderIsFollowedOnlyWhenTheUserOrTheFolderOwnerMadeIt)
{
    constexpr uid_t User = 1000, Other = 2000, Root = 0;
    const struct {
        const char *name;
        uid_t linkOwner;
        uid_t folderOwner;
        mode_t folderMode;
        bool followed;
    } rows[] = {
        {"the user's link in /tmp", User, Root, S_IFDIR | 01777, true},
        {"the folder owner's link in /tmp", Root, Root, S_IFDIR | 01777, true},
        {"the folder owner's link in a shared folder of another user", Other, Other, S_IFDIR | 01777, true},
        {"another user's link in /tmp", Other, Root, S_IFDIR | 01777, false},
        {"another user's link in the user's own shared folder", Other, User, S_IFDIR | 01777, false},
        {"another user's link in a world-writable folder without the sticky bit", Other, Root, S_IFDIR | 0777, true},
        {"another user's link in a sticky folder others may not write", Other, Root, S_IFDIR | 01775, true},
        {"another user's link in a sticky folder writable by others only", Other, Root, S_IFDIR | 01003, false},
        {"another user's link in a private folder", Other, Root, S_IFDIR | 0700, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(LogFileRules::mayFollowLink(row.linkOwner, row.folderOwner, row.folderMode, User), row.followed)
            << row.name;
    }
}

// The user's own document, which a link may point the log at.
const QByteArray Notes = "{\\rtf1 \\par {notes of the user} \\par }";
const QString Entry = u"{an entry} \\par }"_s;

bool writeNotes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(Notes) == Notes.size();
}

// What stands at the log path in a folder of the row's mode and owner.
enum class Kind {
    LinkToNotes,        // a link to the user's notes
    LinkToNothing,      // a link to a name that does not exist
    LinkToLinkToNotes,  // a link of the user's to the row's link to the notes
    LinkThroughFolder,  // the log path goes through the row's link to the notes' folder
    File,               // the user's own log
    Fifo,
};

enum class Owner { User, Other };

struct Row {
    const char *name;
    mode_t folderMode;
    Owner folderOwner;
    Kind kind;
    Owner linkOwner;
    Result expected;
};

uid_t uidOf(Owner owner)
{
    return owner == Owner::User ? ::geteuid() : OtherUser::uid();
}

// Every way a log path may lead through a link, as the log meets it when a
// user logs into a folder others share: what is opened is written, what is
// refused is left exactly as it was (no entry, no clear, no file made).
TEST(LogFileLinks, ALinkIsFollowedOnlyWhereTheKernelsProtectedSymlinksRuleAllowsIt)
{
    SKIP_WITHOUT_OTHER_USER();
    const Row rows[] = {
        {"the user's link in a shared folder", 01777, Owner::Other, Kind::LinkToNotes, Owner::User, Result::Opened},
        {"the folder owner's link in a shared folder", 01777, Owner::Other, Kind::LinkToNotes, Owner::Other,
         Result::Opened},
        {"another user's link in a shared folder", 01777, Owner::User, Kind::LinkToNotes, Owner::Other,
         Result::LinkRefused},
        {"another user's link in a world-writable folder without the sticky bit", 0777, Owner::User,
         Kind::LinkToNotes, Owner::Other, Result::Opened},
        {"another user's link in a sticky folder only its owner writes", 01755, Owner::User, Kind::LinkToNotes,
         Owner::Other, Result::Opened},
        {"not a link: the user's own log in a shared folder", 01777, Owner::User, Kind::File, Owner::User,
         Result::Opened},
        {"the user's link to nothing", 01777, Owner::User, Kind::LinkToNothing, Owner::User, Result::NotAFile},
        {"another user's link to nothing in a shared folder", 01777, Owner::User, Kind::LinkToNothing, Owner::Other,
         Result::LinkRefused},
        {"the user's link to another user's link in a shared folder", 01777, Owner::User, Kind::LinkToLinkToNotes,
         Owner::Other, Result::LinkRefused},
        // The rule is about the last part, as the kernel's: whoever owns a
        // folder on the way owns every link in it as well.
        {"another user's link as a folder on the way", 01777, Owner::User, Kind::LinkThroughFolder, Owner::Other,
         Result::Opened},
        {"a FIFO in a shared folder", 01777, Owner::User, Kind::Fifo, Owner::User, Result::NotAFile},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString notes = dir.filePath(u"home/notes.rtf"_s);
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"home"_s));
        ASSERT_TRUE(writeNotes(notes));
        const QString shared = dir.filePath(u"shared"_s);
        ASSERT_TRUE(OtherUser::makeFolder(shared, row.folderMode, uidOf(row.folderOwner)));
        QString logPath = shared + u"/ZtPlog.rtf"_s;
        QString written = notes; // where the entry goes when the log is opened
        const uid_t linkOwner = uidOf(row.linkOwner);
        switch (row.kind) {
        case Kind::LinkToNotes: ASSERT_TRUE(OtherUser::plantLink(logPath, "../home/notes.rtf", linkOwner)); break;
        case Kind::LinkToNothing: ASSERT_TRUE(OtherUser::plantLink(logPath, "../home/missing.rtf", linkOwner)); break;
        case Kind::LinkToLinkToNotes:
            ASSERT_TRUE(OtherUser::plantLink(shared + u"/planted.rtf"_s, "../home/notes.rtf", linkOwner));
            ASSERT_TRUE(OtherUser::plantLink(logPath, "planted.rtf", ::geteuid()));
            break;
        case Kind::LinkThroughFolder:
            ASSERT_TRUE(OtherUser::plantLink(shared + u"/home"_s, "../home", linkOwner));
            logPath = shared + u"/home/notes.rtf"_s;
            break;
        case Kind::File:
            written = logPath;
            break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(logPath).constData(), 0600), 0); break;
        }

        RtfLogFile log;
        EXPECT_EQ(log.open(logPath), row.expected);
        if (row.expected == Result::Opened) {
            ASSERT_TRUE(log.appendEntry(Entry));
            EXPECT_TRUE(fileBytes(written).endsWith(Entry.toLatin1())) << fileBytes(written).toStdString();
            EXPECT_EQ(log.clear(), 0);
            EXPECT_EQ(fileBytes(written), QByteArray());
            continue;
        }
        EXPECT_FALSE(log.isOpen());
        EXPECT_FALSE(log.appendEntry(Entry));
        EXPECT_NE(log.clear(), 0);
        EXPECT_EQ(fileBytes(notes), Notes);
        EXPECT_FALSE(QFile::exists(dir.filePath(u"home/missing.rtf"_s)));
        if (row.kind == Kind::Fifo) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(logPath).constData(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        }
    }
}

// The same check when the log path changed while the log was open: the
// user's log in a shared folder is deleted, another user plants a link in
// its place, and the next entry opens the path again.
TEST(LogFileLinks, ALinkPlantedWhereTheOpenLogWasIsRefusedByTheNextEntry)
{
    SKIP_WITHOUT_OTHER_USER();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(u"notes.rtf"_s);
    ASSERT_TRUE(writeNotes(notes));
    const QString shared = dir.filePath(u"shared"_s);
    ASSERT_TRUE(OtherUser::makeFolder(shared, 01777, ::geteuid()));
    const QString logPath = shared + u"/ZtPlog.rtf"_s;

    RtfLogFile log;
    ASSERT_EQ(log.open(logPath), Result::Opened);
    ASSERT_TRUE(log.appendEntry(Entry));
    ASSERT_TRUE(QFile::remove(logPath));
    ASSERT_TRUE(OtherUser::plantLink(logPath, QFile::encodeName(notes), OtherUser::uid()));

    EXPECT_FALSE(log.appendEntry(Entry));
    EXPECT_EQ(log.reopenResult(), Result::LinkRefused);
    EXPECT_FALSE(log.isOpen());
    EXPECT_NE(log.clear(), 0);
    EXPECT_EQ(fileBytes(notes), Notes);
}

// /proc/self/fd/N, and /dev/fd/N that leads there, name a file the process
// holds open, not a path: the log is opened there as the kernel opens it.
TEST(LogFileLinks, AFileTheProcessHoldsOpenIsReachedThroughProcAndDevFd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(u"notes.rtf"_s);
    ASSERT_TRUE(writeNotes(notes));
    QFile held(notes);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    for (const QString &folder : {u"/proc/self/fd/"_s, u"/dev/fd/"_s}) {
        SCOPED_TRACE(folder.toStdString());
        RtfLogFile log;
        ASSERT_EQ(log.open(folder + QString::number(held.handle())), Result::Opened);
        ASSERT_TRUE(log.appendEntry(Entry));
        EXPECT_TRUE(fileBytes(notes).endsWith(Entry.toLatin1())) << fileBytes(notes).toStdString();
    }
}

} // namespace
