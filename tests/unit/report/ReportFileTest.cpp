/*
 * Writes one sample report to paths in a temporary folder and checks both what the outcome says
 * and what is left on disk. The expected bytes come from reportBytes with the same report, so the
 * tests cover the choice of format and the handling of the path, not the formats themselves. The
 * rule behind the failing cases is that a refused or broken write leaves everything as it was: the
 * old file, a link and its target, a pipe or a folder, with no temporary file beside them.
 */
#include "output/report/ReportFile.h"
#include "output/report/ReportFormat.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Unwritable.h"
#include "tests/unit/report/SampleReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fixture of its own and so an empty folder of its own, which lets the tests
// compare the complete list of names in it. The folder goes away with the fixture.
class ReportFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The file is closed when the helper returns, so its bytes are in place before the test goes
    // on.
    void writeFile(const QString &filePath, const QByteArray &bytes) const
    {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The names in the folder, to see that no temporary file stayed behind.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    QTemporaryDir m_dir;
    const RunReport m_report = SampleReports::ping();
};

TEST_F(ReportFileTest, TheFormatFollowsTheSuffix)
{
    // The last suffix decides, in any letter case: "a.b.Md" is Markdown. "htm" and "html" mean the
    // same format.
    const struct {
        const char *name;
        ReportFormat format;
    } cases[] = {
        {"run.json", ReportFormat::Json},   {"run.csv", ReportFormat::Csv},  {"run.md", ReportFormat::Markdown},
        {"run.html", ReportFormat::Html},   {"run.htm", ReportFormat::Html}, {"RUN.JSON", ReportFormat::Json},
        {"a.b.Md", ReportFormat::Markdown}, {"run.txt", ReportFormat::Text},
    };
    for (const auto &row : cases) {
        const QString filePath = path(row.name);
        ASSERT_TRUE(ReportFile::write(filePath, m_report).written()) << row.name;
        EXPECT_EQ(fileBytes(filePath), reportBytes(m_report, row.format)) << row.name;
        // Each row starts without a file, even where "run.json" and "RUN.JSON" would be the same
        // name.
        QFile::remove(filePath);
    }
}

TEST_F(ReportFileTest, ANameWithoutAKnownSuffixIsRefusedAndNothingIsWritten)
{
    // No suffix, an unknown one, a known one that is not the last, and an empty one after a final
    // dot.
    for (const char *name : {"run", "run.rtf", "run.json.bak", "run.json."}) {
        const ReportFile::Outcome outcome = ReportFile::write(path(name), m_report);
        EXPECT_FALSE(outcome.written()) << name;
        EXPECT_TRUE(outcome.error.contains(QStringLiteral(".json"))) << outcome.error.toStdString();
    }
    EXPECT_TRUE(entries().isEmpty()) << entries().join(u' ').toStdString();
}

TEST_F(ReportFileTest, AnExistingFileIsReplacedWhole)
{
    const QString filePath = path("run.csv");
    // The old content is long, so that bytes left over from it would show up behind the new
    // report.
    writeFile(filePath, QByteArray(100000, 'x'));
    ASSERT_TRUE(ReportFile::write(filePath, m_report).written());
    EXPECT_EQ(fileBytes(filePath), reportBytes(m_report, ReportFormat::Csv));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("run.csv")});
}

TEST_F(ReportFileTest, AFullDiskLeavesTheOldFileAsItWasAndSaysSo)
{
    const QString filePath = path("run.json");
    writeFile(filePath, "old report");
    ReportFile::Outcome outcome;
    {
        // The limit stands in for a full disk. Its scope ends right after the write, so the checks
        // below run without it.
        const FileSizeLimit limit(64);
        outcome = ReportFile::write(filePath, m_report);
    }
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.error.contains(filePath)) << outcome.error.toStdString();
    // This holds if the old file is not touched until the new report is complete: writing in place
    // would already have destroyed it when the failure came.
    EXPECT_EQ(fileBytes(filePath), "old report");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("run.json")});
}

TEST_F(ReportFileTest, AnUnwritableFolderGivesAClearErrorNamingThePath)
{
    const QString folder = path("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The object must live until the end of the test, since the folder is to stay locked during
    // the write. Where locking does not work, the write could succeed, so the test is skipped
    // instead of failing.
    const Unwritable locked(folder);
    if (!locked.isValid())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const QString filePath = folder + QStringLiteral("/run.md");
    const ReportFile::Outcome outcome = ReportFile::write(filePath, m_report);
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.error.contains(filePath)) << outcome.error.toStdString();
    // The message must carry the system's own reason, not just the path. Letter case is ignored,
    // so the reason may stand inside a sentence.
    EXPECT_TRUE(outcome.error.contains(QString::fromLocal8Bit(::strerror(Unwritable::refusal())), Qt::CaseInsensitive))
        << outcome.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(filePath));
}

TEST_F(ReportFileTest, ASymbolicLinkIsRefusedAndWhatItPointsAtIsLeftAlone)
{
    const QString target = path("target.json");
    writeFile(target, "someone's file");
    // The second link leads nowhere. Following it would create the file it names, which is why
    // that target must still be absent afterwards.
    const struct {
        const char *name;
        QString pointsAt;
        bool targetExists;
    } cases[] = {
        {"to-a-file.json", target, true},
        {"to-nothing.json", path("created-by-the-link.json"), false},
    };
    for (const auto &row : cases) {
        const QString link = path(row.name);
        ASSERT_TRUE(QFile::link(row.pointsAt, link));
        const ReportFile::Outcome outcome = ReportFile::write(link, m_report);
        EXPECT_FALSE(outcome.written()) << row.name;
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("symbolic link"))) << outcome.error.toStdString();
        // Still being a link shows that the report was not moved into its place either.
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << row.name;
        EXPECT_EQ(QFileInfo::exists(row.pointsAt), row.targetExists) << row.name;
    }
    EXPECT_EQ(fileBytes(target), "someone's file");
}

TEST_F(ReportFileTest, APipeAtThePathIsRefusedNeitherWrittenNorReplaced)
{
    const QString fifo = path("run.html");
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // A reader at the pipe, so that a write into it would not block the test.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const ReportFile::Outcome outcome = ReportFile::write(fifo, m_report);
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("not a regular file"))) << outcome.error.toStdString();
    char byte = 0;
    // The read does not block: it gives 0 when no writer has the pipe open and -1 when one has but
    // sent nothing. A result of 1 would mean that report bytes arrived.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the report went into the pipe";
    ::close(reader);
    // lstat looks at the name itself. Moving a finished temporary file over the path would leave a
    // regular file here without a byte having gone through the pipe.
    struct stat info {};
    ASSERT_EQ(::lstat(name.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("run.html")});
}

TEST_F(ReportFileTest, AFolderAtThePathIsRefused)
{
    // The name has a known suffix, so the refusal must come from what stands at the path.
    const QString folder = path("run.json");
    ASSERT_TRUE(QDir().mkdir(folder));
    const ReportFile::Outcome outcome = ReportFile::write(folder, m_report);
    EXPECT_FALSE(outcome.written());
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("not a regular file"))) << outcome.error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
