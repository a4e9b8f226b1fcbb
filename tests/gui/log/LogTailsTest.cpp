/*
 * Runs a table of prepared paths through the main window's logging command and compares each
 * path's state before and after. Each row makes its object at a fresh path, stateOf records it,
 * then logging is started, two results are appended and logging is stopped. A refused row ends
 * with the comparison of states. Accepted paths are collected and converted to text by a single
 * soffice run after the loop, and the order of the entries is checked there.
 */
#include "output/ResultWriter.h"
#include "LogChecks.h"

#include "tests/gui/frame/FrameRig.h"
#include "tests/support/Noise.h"

#include "ui/CommandIds.h"
#include "ui/LogFileCommands.h"
#include "ui/options/CZtLogOptionsPaneDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The last byte must stay the document's closing brace: the test cuts it off with chopped(1) to
// get the part that a continued log must still begin with.
const QByteArray OldLog = "{\\rtf1 \\par {\\b old entry} \\par }";

// What stands at the log path before logging starts.
struct Kind {
    const char *name;
    // Makes the file (or folder, pipe, link) at `path`.
    std::function<bool(const QString &path)> make;
    // True where logging must start and continue the file, false where it must be refused with one
    // box.
    bool accepted;
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure. The QFile closes on return, so the bytes are on disk before
    // the path is examined.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::function<bool(const QString &)> bytes(const QByteArray &content)
{
    // Captured by value because the callers pass temporaries, while the static table runs this
    // much later.
    return [content](const QString &path) { return writeBytes(path, content); };
}

QByteArray randomBytes()
{
    QByteArray out = noise(4096, 13);
    out[0] = '\x7f'; // never "{\rtf" by chance
    return out;
}

// The start of a .docx (a zip archive): local file header, then its name.
const QByteArray ZipStart = QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00", 10) + "[Content_Types].xml";

const QList<Kind> &kinds()
{
    static const QList<Kind> list = {
        {"empty file", bytes(QByteArray()), true},
        {"valid log", bytes(OldLog), true},
        {"log ending in LF", bytes(OldLog + "\n"), true},
        {"log ending in CR LF", bytes(OldLog + "\r\n"), true},
        {"log ending in blank and NUL", bytes(OldLog + QByteArray(" \0", 2)), true},
        {"text notes", bytes("line1\nline2\n"), false},
        {"random bytes", bytes(randomBytes()), false},
        {"zip header", bytes(ZipStart + QByteArray(2000, 'z')), false},
        {"RTF not closed by a brace", bytes("{\\rtf1 \\par text\n"), false},
        {"FIFO", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         false},
        {"dangling link",
         [](const QString &path) {
             // The target is never created here, so it can exist later only if something wrote
             // through the link. stateOf looks for the same ".target" name; for row 10 that is
             // log_10.rtf.target.
             return ::symlink(QFile::encodeName(path + u".target"_s).constData(), QFile::encodeName(path).constData())
                 == 0;
         },
         false},
        {"folder", [](const QString &path) { return QDir().mkdir(path); }, false},
    };
    return list;
}

// What a path holds, to tell that a refused one was not touched.
QByteArray stateOf(const QString &path)
{
    struct stat info {};
    // lstat describes a link itself; stat would follow the dangling one and report it as missing.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    // Pipes must be sorted out before the open below, since opening a FIFO for reading blocks
    // until a writer appears.
    if (S_ISFIFO(info.st_mode))
        return "fifo";
    if (S_ISLNK(info.st_mode))
        return "link to " + QFile::encodeName(QFile::symLinkTarget(path))
            + (QFile::exists(path + u".target"_s) ? " (target exists)" : " (no target)");
    if (S_ISDIR(info.st_mode))
        return "folder of " + QByteArray::number(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable";
}

// Every kind of file a log path may name, met by the real window's Start
// Logging: a log (new, or an RTF document whatever blanks follow its closing
// brace) takes a start line and two entries and stays one document that
// LibreOffice reads; anything else is refused with a "Log Error" box and
// left exactly as it was.
TEST(LogTailsTest, LogsAreContinuedAndEverythingElseIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    clearSettingsStore();
    AppStart start;
    ASSERT_TRUE(start.started);
    CMainFrame &frame = start.frame();
    QLineEdit *pathEdit = frame.findChild<CZtLogOptionsPaneDialog *>()->logPathEdit();

    QStringList accepted;
    QStringList continuedOldLog;
    for (qsizetype i = 0; i < kinds().size(); ++i) {
        const Kind &kind = kinds().at(i);
        SCOPED_TRACE(kind.name);
        const QString path = dir.filePath(u"log_%1.rtf"_s.arg(i));
        ASSERT_TRUE(kind.make(path));
        const QByteArray before = stateOf(path);
        // Boxes of earlier rows are dropped so that the count below belongs to this row alone.
        start.boxes->clear();

        pathEdit->setText(path);
        frame.commands().issue(CommandId::StartLogging);
        // The text closes one brace more than it opens, and that last one ends the whole document.
        // Each append therefore has to replace the closing brace already in the file, or the
        // braces no longer balance.
        frame.resultWriter().AppendResult(u"{first appended entry} \\par }"_s, QString(), TextStyle::Plain);
        frame.resultWriter().AppendResult(u"{second appended entry} \\par }"_s, QString(), TextStyle::Plain);
        const bool logging = frame.controller().settings().m_bLogging;
        // The same command also stops logging. Issued after a refusal it would be a second attempt
        // to start, and could add a second box.
        if (logging)
            frame.commands().issue(CommandId::StartLogging);

        if (!kind.accepted) {
            EXPECT_FALSE(logging);
            ASSERT_EQ(start.boxes->size(), 1);
            EXPECT_EQ(start.boxes->constFirst().caption, "Log Error");
            EXPECT_EQ(stateOf(path), before);
            continue;
        }
        EXPECT_TRUE(logging) << (start.boxes->isEmpty() ? "" : start.boxes->constFirst().text.toStdString());
        EXPECT_TRUE(start.boxes->isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        EXPECT_EQ(LogChecks::braceFault(rtf), QString()) << rtf.toStdString();
        EXPECT_TRUE(rtf.endsWith("{second appended entry} \\par }")) << rtf.toStdString();
        // Picks the rows that began with the old entry. The empty file's state is just "file ", so
        // it is not expected to show that entry later.
        if (before.startsWith("file " + OldLog.chopped(1))) {
            EXPECT_TRUE(rtf.startsWith(OldLog.chopped(1))) << rtf.toStdString();
            continuedOldLog.append(path);
        }
        accepted.append(path);
    }

    // LibreOffice reads every continued log with both entries, after the
    // old one where there was one.
    const QString textDir = dir.filePath(u"text"_s);
    // A profile of its own inside the temporary folder keeps the conversion apart from the user's
    // LibreOffice settings and from an instance already running.
    const QString profile = QUrl::fromLocalFile(dir.filePath(u"lo"_s)).toString();
    QStringList arguments = {u"--headless"_s, u"--norestore"_s, u"-env:UserInstallation="_s + profile,
                             u"--convert-to"_s, u"txt:Text"_s, u"--outdir"_s, textDir};
    const LogChecks::ToolRun run = LogChecks::runTool(u"soffice"_s, arguments + accepted, 180'000);
    ASSERT_EQ(run.error, QString()) << "scripts/deps.sh installs libreoffice-writer-nogui";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString &path : std::as_const(accepted)) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        QFile converted(QDir(textDir).filePath(QFileInfo(path).completeBaseName() + u".txt"_s));
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly)) << run.output.toStdString();
        const QString text = LogChecks::wordsOf(QString::fromUtf8(converted.readAll()));
        const qsizetype old = text.indexOf(u"old entry"_s);
        EXPECT_EQ(old >= 0, continuedOldLog.contains(path)) << text.toStdString();
        const qsizetype first = text.indexOf(u"first appended entry"_s);
        // indexOf gives -1 for a missing text, so without an old entry this asks only that the
        // first entry be present, and with one that it come later.
        EXPECT_GT(first, old) << text.toStdString();
        EXPECT_GT(text.indexOf(u"second appended entry"_s), first) << text.toStdString();
    }
}

} // namespace
