/*
 * Writes logs into a temporary folder and compares the bytes in the files. One rule runs through
 * the cases: a log ends in a closing brace, a new entry is written over that brace and brings its
 * own, and an empty file gets the header first. On top of this come refusal of foreign or busy
 * files, a new start when the file vanishes, and rollback when a write fails part way. The
 * LogFileRules tests at the end need no file and fix reserved extensions, the purge limit and the
 * size display.
 */
#include "output/LogFileRules.h"
#include "output/RtfLogFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr RtfLogFile::OpenResult Opened = RtfLogFile::OpenResult::Opened;

const QDateTime StampTime(QDate(2026, 12, 14), QTime(10, 46, 54));
// The start line for StampTime.
const QByteArray StartLine = " \\par {Dec 14, 2026  10:46:54} \\par }";
const QByteArray Header = "{\\rtf1 \\par }";
// An entry as the result writer hands it over: its own closing brace last.
const QString Entry = u"{\\cf1 Ping Successful} \\par }"_s;

class RtfLogFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.filePath(u"log.rtf"_s); }

    // Replaces the whole file. The QFile closes on return, so the bytes are in the file before a
    // log opens it.
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Opens the path afresh, so it sees what has reached the file and not what the log might still
    // buffer. The marker tells a missing file from an empty one.
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the log is destroyed before the folder is removed.
    RtfLogFile m_log;
};

TEST_F(RtfLogFileTest, AnEmptyFileGetsTheHeaderBeforeItsFirstEntry)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(Entry));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {\\cf1 Ping Successful} \\par }");
}

TEST_F(RtfLogFileTest, ANewLogHoldsHeaderStartLineAndEntryInThatOrder)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.writeStartLine(StampTime));
    ASSERT_TRUE(m_log.appendEntry(Entry));
    // The two blanks after the first \par are the header's last one and the start line's first
    // one.
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par  \\par {Dec 14, 2026  10:46:54} \\par {\\cf1 Ping Successful} \\par }");
}

TEST_F(RtfLogFileTest, ANonEmptyFileThatIsNoRtfDocumentIsRefusedAndLeftAlone)
{
    writeFile("not an RTF file.");
    EXPECT_EQ(m_log.open(path()), RtfLogFile::OpenResult::NotALog);
    EXPECT_FALSE(m_log.isOpen());
    EXPECT_EQ(fileBytes(), "not an RTF file.");
}

TEST_F(RtfLogFileTest, BlanksAfterTheClosingBraceAreWrittenOver)
{
    // 24 bytes of document and 5 of line breaks, blank and NUL. The length is given because the
    // literal would otherwise end at the NUL.
    writeFile(QByteArray("{\\rtf1 \\par {old} \\par }\r\n \0\n", 29));
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(u"{x}"_s));
    // The entry starts at offset 23, over the brace, and the file now has 26 bytes instead of 29,
    // so the rest of the old tail must be cut off.
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {old} \\par {x}");
}

TEST_F(RtfLogFileTest, ASecondWriterOfTheSameLogIsRefused)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    // A second object in the same process, so the lock has to hold between two handles of one
    // process too.
    RtfLogFile other;
    EXPECT_EQ(other.open(path()), RtfLogFile::OpenResult::InUse);
    m_log.close();
    EXPECT_EQ(other.open(path()), Opened);
}

TEST_F(RtfLogFileTest, ALogDeletedOrRenamedWhileOpenIsStartedAgainAtItsPath)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(u"{one}"_s));
    // The open handle still refers to the deleted file, so the next append has to notice that the
    // path no longer leads there.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(m_log.appendEntry(u"{two}"_s));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {two}");

    const QString moved = m_dir.filePath(u"moved.rtf"_s);
    // After a rename the old handle would write into moved.rtf; {three} must go to a new file at
    // the old path instead.
    ASSERT_TRUE(QFile::rename(path(), moved));
    ASSERT_TRUE(m_log.appendEntry(u"{three}"_s));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {three}");
    QFile old(moved);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "{\\rtf1 \\par {two}");
}

TEST_F(RtfLogFileTest, AFileRewrittenAsNoDocumentWhileOpenGetsNoMoreEntries)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(u"{one}"_s));
    // Cuts the file in place to "{\rtf", so it is still the same file at the same path but no
    // longer ends in a brace.
    ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), 5), 0);
    EXPECT_FALSE(m_log.appendEntry(u"{two}"_s));
    EXPECT_EQ(m_log.reopenResult(), RtfLogFile::OpenResult::NotALog);
    EXPECT_EQ(fileBytes(), "{\\rtf");
}

TEST_F(RtfLogFileTest, OpeningKeepsTheContentAndAStartLineIsAllThatIsAdded)
{
    writeFile("{\\rtf1 \\par {old} \\par }");
    ASSERT_EQ(m_log.open(path()), Opened);
    EXPECT_EQ(m_log.length(), 24u);
    ASSERT_TRUE(m_log.writeStartLine(StampTime));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {old} \\par " + StartLine);
}

TEST_F(RtfLogFileTest, TheLaunchBreakIsTheHeaderOnAnEmptyFileElseAnEmptyParagraph)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.writeLaunchBreak());
    EXPECT_EQ(fileBytes(), Header);
    ASSERT_TRUE(m_log.writeLaunchBreak());
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par  \\par }");
}

TEST_F(RtfLogFileTest, AfterClearingTheNextEntryStartsAFreshDocument)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.writeStartLine(StampTime));
    ASSERT_TRUE(m_log.appendEntry(Entry));
    // 0 means success. Clearing leaves an open log of 0 bytes; the header comes back with the next
    // entry.
    EXPECT_EQ(m_log.clear(), 0);
    EXPECT_EQ(m_log.length(), 0u);
    ASSERT_TRUE(m_log.appendEntry(u"{next}"_s));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {next}");
}

TEST_F(RtfLogFileTest, LineFeedsBecomeCrLfAndCharactersAboveAsciiBecomeEscapes)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(u"{a\nb \u00e9\u4e2d}"_s));
    EXPECT_EQ(fileBytes(), "{\\rtf1 \\par {a\r\nb \\u233?\\u20013?}");
}

TEST_F(RtfLogFileTest, OtherProgramsReadTheDocumentWhileItIsOpen)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    ASSERT_TRUE(m_log.appendEntry(Entry));
    // Every append is in the file at once, for any reader.
    EXPECT_TRUE(fileBytes().endsWith("Ping Successful} \\par }"));
    ASSERT_TRUE(m_log.appendEntry(Entry));
    EXPECT_EQ(fileBytes().count("Ping Successful"), 2);
}

TEST_F(RtfLogFileTest, AnEntryCutShortByAFullDiskLeavesTheDocumentAsItWas)
{
    const QByteArray before = "{\\rtf1 \\par {old} \\par }";
    writeFile(before);
    ASSERT_EQ(m_log.open(path()), Opened);
    {
        // Room for 34 bytes: the entry begins over the brace at offset 23, so 11 bytes of it could
        // be written before the limit stops it.
        FileSizeLimit limit(before.size() + 10);
        EXPECT_FALSE(m_log.appendEntry(u"{an entry far longer than the ten bytes left} \\par }"_s));
    }
    // The overwritten brace has to be restored as well as the surplus cut off.
    EXPECT_EQ(fileBytes(), before);
}

// A burst of rows is written at once: the file must end up byte for byte
// as if each entry had been appended on its own.
TEST_F(RtfLogFileTest, EntriesWrittenTogetherLeaveTheFileAsOneByOneWould)
{
    // No expected bytes are listed: they come from single appends in the loop, so odd entries,
    // such as one without a brace, are judged by that alone.
    const struct {
        const char *name;
        QByteArray before; // empty: a new file
        QStringList entries;
    } cases[] = {
        {"rows into a new file", {}, {Entry, u"{row 2} \\par }"_s, u"{row 3}"_s}},
        {"onto a document with blanks after its brace", "{\\rtf1 {old}}\r\n\n", {Entry, Entry}},
        {"blanks after an entry's brace", "{\\rtf1 }", {u"{a} \\par }\r\n "_s, u"{b}"_s}},
        {"line feeds and characters above ASCII", "{\\rtf1 }", {u"{a\nb \u00e9}"_s, u"{\u4e2d\n}"_s}},
        {"an entry without a closing brace", "{\\rtf1 }", {u"{a}"_s, u"no brace"_s, u"{c}"_s}},
        {"an empty entry", "{\\rtf1 }", {u"{a}"_s, QString(), u"{c}"_s}},
        {"one entry", "{\\rtf1 }", {Entry}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        writeFile(c.before);
        RtfLogFile oneByOne;
        ASSERT_EQ(oneByOne.open(path()), Opened);
        QList<bool> results;
        for (const QString &entry : c.entries)
            results.append(oneByOne.appendEntry(entry));
        oneByOne.close();
        const QByteArray expected = fileBytes();
        // appendEntries gives one answer for the whole list, so it must be true just when each
        // single append was.
        const bool expectedResult = !results.contains(false);

        QFile::remove(path());
        writeFile(c.before);
        RtfLogFile together;
        ASSERT_EQ(together.open(path()), Opened);
        EXPECT_EQ(together.appendEntries(c.entries), expectedResult);
        EXPECT_EQ(fileBytes(), expected);
    }
}

TEST_F(RtfLogFileTest, AHeaderCutShortLeavesAnEmptyFile)
{
    ASSERT_EQ(m_log.open(path()), Opened);
    {
        // The header has 13 bytes and 5 fit. A leftover "{\rtf" would count as no log, as in the
        // truncation case above.
        FileSizeLimit limit(5);
        EXPECT_FALSE(m_log.appendEntry(Entry));
    }
    EXPECT_EQ(fileBytes(), QByteArray());
}

TEST_F(RtfLogFileTest, WhatCannotBeOpenedIsRefused)
{
    EXPECT_NE(m_log.open(QString()), Opened);
    EXPECT_NE(m_log.open(m_dir.path()), Opened);                          // a folder
    EXPECT_NE(m_log.open(m_dir.filePath(u"missing/log.rtf"_s)), Opened); // no such folder
    EXPECT_FALSE(m_log.isOpen());
    // No value at all, unlike the 0 of an open empty log.
    EXPECT_FALSE(m_log.length().has_value());
    EXPECT_FALSE(m_log.appendEntry(Entry));
    EXPECT_NE(m_log.clear(), 0);
}

TEST(LogFileRules, ReservedExtensionsAreTheLastFourCharactersComparedExactly)
{
    struct Row {
        const char *path;
        const char *reserved;
    };
    // "LOG.INI" fails on case, "a.ini " on the blank inside its last four characters, and
    // "log.ini.rtf" because .rtf comes last.
    const Row rows[] = {
        {"log.ini", ".ini"},       {"LOG.INI", ""},           {".ini", ".ini"},     {"ini", ""},
        {"/tmp/a.sys", ".sys"},    {"a.dll", ".dll"},         {"a.bat", ".bat"},    {"a.reg", ".reg"},
        {"a.com", ".com"},         {"a.exe", ".exe"},         {"a.inf", ".inf"},    {"a.cat", ".cat"},
        {"a.bin", ".bin"},         {"a.Sys", ""},             {"log.rtf", ""},      {"a.ini ", ""},
        {"log.ini.rtf", ""},       {"", ""},                  {"xini", ""},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(LogFileRules::reservedExtension(QString::fromUtf8(row.path)), QString::fromUtf8(row.reserved))
            << row.path;
    }
}

TEST(LogFileRules, ALogIsPurgedOnlyAboveItsLimit)
{
    // The limit counts megabytes of 1,000,000 bytes, and a log of exactly that size stays.
    EXPECT_FALSE(LogFileRules::overPurgeLimit(4000000, 4));
    EXPECT_TRUE(LogFileRules::overPurgeLimit(4000001, 4));
    EXPECT_FALSE(LogFileRules::overPurgeLimit(1000000, 1));
    EXPECT_TRUE(LogFileRules::overPurgeLimit(1000001, 1));
    EXPECT_FALSE(LogFileRules::overPurgeLimit(99000000, 99));
    EXPECT_FALSE(LogFileRules::overPurgeLimit(0, 1));
}

TEST(LogFileRules, TheSizePaneShowsBytesThenMegabytesInThreeColours)
{
    struct Row {
        quint64 bytes;
        const char *text;
        QColor background;
        bool toolTip;
    };
    const QColor green(0, 255, 0), yellow(255, 255, 0), tomato(255, 99, 71);
    // Values sit on both sides of each threshold. The colour follows the bytes, not the rounded
    // text: 1999999 and 2000000 both show 2.00 Mb, but the first is green and the second yellow.
    const Row rows[] = {
        {0, "Log Size: 0 Bytes", green, false},
        {13, "Log Size: 13 Bytes", green, true},
        {99999, "Log Size: 99999 Bytes", green, true},
        {100000, "Log Size: 0.10 Mb", green, true},
        {1999999, "Log Size: 2.00 Mb", green, true},
        {2000000, "Log Size: 2.00 Mb", yellow, true},
        {3999999, "Log Size: 4.00 Mb", yellow, true},
        {4000000, "Log Size: 4.00 Mb", tomato, true},
        {99000000, "Log Size: 99.00 Mb", tomato, true},
    };
    for (const Row &row : rows) {
        const LogFileRules::SizeDisplay display = LogFileRules::sizeDisplay(row.bytes);
        EXPECT_EQ(display.text, QString::fromUtf8(row.text)) << row.bytes;
        EXPECT_EQ(display.background, row.background) << row.bytes;
        EXPECT_EQ(display.toolTip,
                  row.toolTip ? u"Double-click here to clear the text in the Log."_s : QString())
            << row.bytes;
    }
}

} // namespace
