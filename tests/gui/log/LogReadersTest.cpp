#include "LogChecks.h"

#include "tests/gui/frame/FrameRig.h"

#include "output/LogSink.h"
#include "output/ResultWriter.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "ui/CommandIds.h"
#include "ui/LogFileCommands.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands between the result writer and the frame's log: hands every
// fragment on, then copies the log file as that append left it. Puts itself
// in on construction and gives the writer its log back on destruction.
class SnapshotLog : public LogSink {
public:
    SnapshotLog(CMainFrame &frame, QString logPath, QString folder)
        : m_frame(frame), m_logPath(std::move(logPath)), m_folder(std::move(folder))
    {
        m_frame.resultWriter().setLogSink(this);
    }
    ~SnapshotLog() override { m_frame.resultWriter().setLogSink(&m_frame.logCommands()); }

    void AppendLogFragment(const QString &fragment) override
    {
        m_frame.logCommands().AppendLogFragment(fragment);
        fragments.append(fragment);
        take();
    }

    // The log as it is now, as snapshot_<n>.rtf.
    void take()
    {
        const QString copy = QDir(m_folder).filePath(u"snapshot_%1.rtf"_s.arg(snapshots.size() + 1));
        if (!QFile::copy(m_logPath, copy))
            failures.append(copy);
        snapshots.append(copy);
    }

    QStringList snapshots;
    QStringList fragments;
    QStringList failures;

private:
    CMainFrame &m_frame;
    QString m_logPath;
    QString m_folder;
};

// One entry of the log as a reader's text shows it, words separated by
// single blanks (see LogChecks::wordsOf).
struct Entry {
    QString name;
    QRegularExpression pattern;
};

// Every stamp the clock can have given between two moments.
QString stampPattern(const QDateTime &from, const QDateTime &to)
{
    QStringList stamps;
    QDateTime second(from.date(), QTime(from.time().hour(), from.time().minute(), from.time().second()));
    for (int i = 0; i < 120 && second <= to; ++i, second = second.addSecs(1))
        stamps.append(QRegularExpression::escape(ResultWriter::stampText(second).simplified()));
    return u"(?:"_s + stamps.join(u'|') + u')';
}

QRegularExpression literal(const QString &text)
{
    return QRegularExpression(QRegularExpression::escape(text));
}

// Why `text` does not hold exactly the first `held` entries in order, or
// nothing when it does: each one found after the one before, and the next
// entry not yet there.
QString orderFault(const QString &text, const QList<Entry> &entries, qsizetype held)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < held; ++i) {
        const QRegularExpressionMatch match = entries.at(i).pattern.match(text, from);
        if (!match.hasMatch())
            return u"no %1 after offset %2"_s.arg(entries.at(i).name).arg(from);
        from = match.capturedEnd();
    }
    if (held < entries.size() && entries.at(held).pattern.match(text, from).hasMatch())
        return u"the %1 is there already"_s.arg(entries.at(held).name);
    return QString();
}

// A real five-packet ping of 127.0.0.1 with logging started by its command,
// the log copied after every append; each test reads the copies with
// another reader. A copy must be a whole document holding exactly the
// entries written so far, whichever moment a reader opens the file at.
class LogReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ECHO();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"snapshots"_s));
        ASSERT_NO_FATAL_FAILURE(storeOptions());
        m_start = std::make_unique<AppStart>();
        ASSERT_TRUE(m_start->started);
        ASSERT_NO_FATAL_FAILURE(recordPing());
    }

    CMainFrame &frame() { return m_start->frame(); }
    QString logPath() const { return m_dir.filePath(u"ping.rtf"_s); }

    // Logging off but its path given, and a run whose every line is known:
    // header and reply rows, no returned data, statistics.
    void storeOptions()
    {
        clearSettingsStore();
        SettingsStore store;
        const QString &options = SettingsSection::Options;
        store.writeString(options, SettingsValue::LogString, logPath());
        store.writeInt(options, SettingsValue::LogCheck, 0);
        store.writeInt(options, SettingsValue::Packets, 5);
        store.writeInt(options, SettingsValue::Timeout, 1);
        store.writeInt(options, SettingsValue::Verbose, 1);
        store.writeInt(options, SettingsValue::Statistics, 1);
        store.writeInt(options, SettingsValue::RetData, 0);
        store.writeInt(options, SettingsValue::ContPing, 0);
        store.writeInt(options, SettingsValue::Beep, 0);
        store.sync();
        ASSERT_EQ(store.status(), QSettings::NoError);
    }

    void recordPing()
    {
        SnapshotLog log(frame(), logPath(), m_dir.filePath(u"snapshots"_s));

        const QDateTime beforeStart = QDateTime::currentDateTime();
        frame().commands().issue(CommandId::StartLogging);
        const QDateTime afterStart = QDateTime::currentDateTime();
        ASSERT_TRUE(frame().controller().settings().m_bLogging) << boxesText().toStdString();
        // The start line goes straight into the file, not through the writer.
        log.take();

        frame().FindHostCombo()->setEditText(u"127.0.0.1"_s);
        const QDateTime beforePing = QDateTime::currentDateTime();
        frame().commands().issue(CommandId::Ping);
        const QDateTime afterPing = QDateTime::currentDateTime();
        ASSERT_TRUE(runUntil([this] { return !frame().controller().state().m_bPinging
                                             && !frame().controller().workerAlive(); },
                             30'000));
        EXPECT_TRUE(m_start->boxes->isEmpty()) << boxesText().toStdString();

        m_entries = {
            {u"log start stamp"_s, QRegularExpression(stampPattern(beforeStart, afterStart))},
            {u"ping start line"_s,
             QRegularExpression(QRegularExpression::escape(u"Starting ping to 127.0.0.1 - "_s)
                                + stampPattern(beforePing, afterPing))},
            {u"header row"_s, literal(u"Ping # IP Address RTT(ms) TTL Bytes Received"_s)},
        };
        for (int row = 1; row <= 5; ++row)
            m_entries.append({u"reply row %1"_s.arg(row),
                              QRegularExpression(u"(?:^| )%1 127\\.0\\.0\\.1 \\d+ \\d+ \\d+(?= |$)"_s.arg(row))});
        m_entries.append({u"success line"_s, literal(u"Ping Successful"_s)});
        m_entries.append({u"loss line"_s, literal(u"5 of 5 packets returned successfully : 0.0% PACKET LOSS"_s)});
        m_entries.append(
            {u"round trip line"_s,
             QRegularExpression(QRegularExpression::escape(u"Round Trip Time (in milliseconds) Maximum/ Minimum/Average: "_s)
                                + u"\\d+/\\d+/\\d+"_s)});

        ASSERT_TRUE(log.failures.isEmpty()) << "not copied: " << log.failures.join(u", "_s).toStdString();
        // One copy after the start line and one per entry the writer sent.
        ASSERT_EQ(log.snapshots.size(), m_entries.size())
            << "fragments sent to the log:\n" << log.fragments.join(u"\n"_s).toStdString();
        m_snapshots = log.snapshots;
    }

    QString boxesText() const
    {
        QStringList texts;
        for (const RecordingPresenter::Box &box : *m_start->boxes)
            texts.append(box.caption + u": "_s + box.text);
        return texts.join(u"\n"_s);
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppStart> m_start;
    QStringList m_snapshots;
    QList<Entry> m_entries;
};

TEST_F(LogReadersTest, EveryStateIsOneWholeDocumentClosedByItsLastByte)
{
    for (const QString &snapshot : m_snapshots) {
        const QByteArray rtf = bytesOf(snapshot);
        EXPECT_EQ(LogChecks::braceFault(rtf), QString())
            << QFileInfo(snapshot).fileName().toStdString() << ":\n" << rtf.toStdString();
    }
}

TEST_F(LogReadersTest, UnrtfReadsEveryStateWithTheEntriesSoFarInOrder)
{
    for (qsizetype i = 0; i < m_snapshots.size(); ++i) {
        const QString name = QFileInfo(m_snapshots.at(i)).fileName();
        const LogChecks::ToolRun run = LogChecks::unrtfText(m_snapshots.at(i));
        ASSERT_EQ(run.error, QString());
        EXPECT_EQ(run.exitCode, 0) << name.toStdString() << ": " << run.output.toStdString();
        const QString text = LogChecks::wordsOf(run.output);
        EXPECT_EQ(orderFault(text, m_entries, i + 1), QString()) << name.toStdString() << ": " << text.toStdString();
    }
}

TEST_F(LogReadersTest, LibreOfficeConvertsEveryStateWithTheEntriesSoFarInOrder)
{
    const QString textDir = m_dir.filePath(u"text"_s);
    // A profile of this run: nothing of a user's LibreOffice is read or left behind.
    const QString profile = QUrl::fromLocalFile(m_dir.filePath(u"lo"_s)).toString();
    QStringList arguments = {u"--headless"_s,  u"--norestore"_s, u"-env:UserInstallation="_s + profile,
                             u"--convert-to"_s, u"txt:Text"_s,    u"--outdir"_s,
                             textDir};
    arguments += m_snapshots;
    const LogChecks::ToolRun run = LogChecks::runTool(u"soffice"_s, arguments, 180'000);
    ASSERT_EQ(run.error, QString()) << "scripts/deps.sh installs libreoffice-writer-nogui";
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // Copy i holds entries 0..i; the last copy, the finished log, every one.
    for (qsizetype i = 0; i < m_snapshots.size(); ++i) {
        const QString name = QFileInfo(m_snapshots.at(i)).completeBaseName() + u".txt"_s;
        const QByteArray converted = bytesOf(QDir(textDir).filePath(name));
        ASSERT_FALSE(converted.isEmpty()) << name.toStdString() << " missing; soffice said:\n"
                                          << run.output.toStdString();
        const QString text = LogChecks::wordsOf(QString::fromUtf8(converted));
        EXPECT_EQ(orderFault(text, m_entries, i + 1), QString()) << name.toStdString() << ": " << text.toStdString();
    }
}

} // namespace
