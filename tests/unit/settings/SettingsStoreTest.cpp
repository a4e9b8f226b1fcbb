/*
 * Exercises SettingsStore against a real file, from both directions: some tests put raw INI bytes
 * on disk and read them through the store, others write through the store and then look at the
 * file, a second store or the same one. The fixture owns the temporary location, and each store is
 * constructed without arguments inside a test, after any prepared file is in place. Before a test
 * looks at the file itself, the writing store is either destroyed by an inner scope or synced.
 */
#include "settings/SettingsStore.h"

#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The ASSERT macros return from this function only, so after a failure the calling test is marked
// failed but still runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives 0 when stat fails, so a caller comparing two results must first rule out 0.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // The store as a file written by someone else.
    void storeFile(const QByteArray &bytes)
    {
        // Opening a QFile for writing creates the file but not its folder, so the folder has to
        // come first.
        temporary.makeFolder();
        writeFile(temporary.filePath(), bytes);
    }

    TemporaryStore temporary;
};

} // namespace

TEST_F(SettingsStoreTest, LivesInTheTestsOwnFolder)
{
    ASSERT_TRUE(temporary.isValid());
    SettingsStore store;
    EXPECT_EQ(QFileInfo(store.fileName()).absoluteFilePath(), QFileInfo(temporary.filePath()).absoluteFilePath());
}

namespace {

struct IntCase {
    const char *name;
    QByteArray line; // the "Options" line as stored, empty for none
    int expected;    // with a fallback of 77
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const IntCase &c, std::ostream *out)
{
    *out << c.name;
}

// The fallback of 77 equals none of the stored numbers, so it can't be mistaken for a value that
// was read. 4294967295 is 2^32 - 1, all 32 bits set, which is -1 as a signed number. 4294967296
// needs a 33rd bit and must give 77, not the 0 that cutting it to 32 bits would leave.
const IntCase IntCases[] = {
    {"Missing", "", 77},
    {"Number", "Packets=5", 5},
    {"Zero", "Packets=0", 0},
    {"Negative", "Packets=-7", -7},
    {"AllOnesAsADwordReads", "Packets=4294967295", -1},
    {"BeyondThirtyTwoBits", "Packets=4294967296", 77},
    {"Text", "Packets=many", 77},
    {"Empty", "Packets=", 77},
    {"GarbledVariant", "Packets=\"@Variant(\\0\\0\\0\\x7f\\0\\xff)\"", 77},
};

class ReadIntTest : public SettingsStoreTest, public ::testing::WithParamInterface<IntCase> {};

} // namespace

TEST_P(ReadIntTest, ReadsA32BitNumberOrTheFallback)
{
    storeFile("[Options]\n" + GetParam().line + "\n");
    const SettingsStore store;
    EXPECT_EQ(store.readInt(SettingsSection::Options, QStringLiteral("Packets"), 77), GetParam().expected);
}

// GoogleTest builds test names from these, so the names in the table must be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(StoredValues, ReadIntTest, ::testing::ValuesIn(IntCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsStoreTest, ReadsAHandWrittenTextWithCommasWhole)
{
    // In Qt's INI format %20 in a key is a blank, and unquoted commas separate list items. The
    // text expected below is those items joined with a comma and a blank, so "b,c" comes back as
    // "b, c".
    storeFile("[Options]\nLog%20String=a, b,c\n");
    const SettingsStore store;
    EXPECT_EQ(store.readString(SettingsSection::Options, QStringLiteral("Log String"), QStringLiteral("x")),
              QStringLiteral("a, b, c"));
}

namespace {

struct TextCase {
    const char *name;
    QString text;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

// The texts hold what the INI format treats specially: outer blanks, a leading @, line breaks,
// section and comment signs, quotes, escapes and commas. The empty text must come back empty
// rather than as the fallback, which tells a stored empty value from a missing one.
const TextCase TextCases[] = {
    {"Empty", QString()},
    {"Blanks", QStringLiteral("  two blanks each side  ")},
    {"LeadingAtSign", QStringLiteral("@Variant(not one)")},
    {"LineBreaks", QStringLiteral("one\ntwo\r\nthree")},
    {"IniSyntax", QStringLiteral("[Options]\nPackets=9000 ; # \"quoted\"")},
    {"Separators", QStringLiteral("a/b\\c%20d")},
    {"Commas", QStringLiteral("a, b")},
    {"NonAscii", QStringLiteral(u"grüße 日本 \u00a0nbsp")},
};

class TextRoundTripTest : public SettingsStoreTest, public ::testing::WithParamInterface<TextCase> {};

} // namespace

TEST_P(TextRoundTripTest, ATextComesBackExactlyAfterARestart)
{
    {
        // The inner scope destroys the writing store before the next one is built, which plays the
        // part of the restart.
        SettingsStore store;
        store.writeString(SettingsSection::Options, QStringLiteral("Ping String"), GetParam().text);
    }
    const SettingsStore reopened;
    EXPECT_EQ(reopened.readString(SettingsSection::Options, QStringLiteral("Ping String"), QStringLiteral("fallback")),
              GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextRoundTripTest, ::testing::ValuesIn(TextCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsStoreTest, NumbersAreStoredAsNumbers)
{
    {
        SettingsStore store;
        store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 5000);
        store.writeString(SettingsSection::Options, QStringLiteral("Log String"), QStringLiteral("5000"));
    }
    const QByteArray file = fileBytes(temporary.filePath());
    // The line breaks on both sides pin the whole line: a quoted 5000 or a longer number such as
    // 50001 would not match.
    EXPECT_TRUE(file.contains("\nPackets=5000\n")) << file.toStdString();
}

TEST_F(SettingsStoreTest, AWriteReplacesTheFileInsteadOfRewritingIt)
{
    SettingsStore store;
    store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 1);
    store.sync();
    // With a rename, the old and the new file exist side by side for a moment, so the new one
    // can't have the old one's inode number.
    const ino_t before = inodeOf(temporary.filePath());
    // Without this check a missing file would give 0 here, and the comparison below would pass for
    // the wrong reason.
    ASSERT_NE(before, ino_t(0));

    store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 2);
    store.sync();

    // A new file renamed over the old one: a crash or a full disk during the
    // write leaves the old file whole.
    EXPECT_NE(inodeOf(temporary.filePath()), before);
    EXPECT_EQ(store.status(), QSettings::NoError);
    // A temporary file left beside the store after the rename would show up in this list.
    const QStringList left = QDir(QFileInfo(temporary.filePath()).path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("ReRuza.conf")});
}

TEST_F(SettingsStoreTest, RemovingASectionRemovesItsValuesOnly)
{
    SettingsStore store;
    // The same text also goes into another section, so the checks below show that removal goes by
    // section and not by value.
    store.writeString(SettingsSection::HostNames, QStringLiteral("alpha"), QStringLiteral("alpha"));
    store.writeString(SettingsSection::MRU, QStringLiteral("Address"), QStringLiteral("alpha"));
    store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 5);

    store.removeSection(SettingsSection::HostNames);

    EXPECT_TRUE(store.valueNames(SettingsSection::HostNames).isEmpty());
    EXPECT_TRUE(store.contains(SettingsSection::MRU, QStringLiteral("Address")));
    EXPECT_TRUE(store.contains(SettingsSection::Options, QStringLiteral("Packets")));
}
