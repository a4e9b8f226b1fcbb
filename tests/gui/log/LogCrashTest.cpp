#include "LogChecks.h"

#include "tests/gui/frame/FrameRig.h"

#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Rows the log must hold before the kill: well into the run.
constexpr qsizetype RowsBeforeKill = 200;
constexpr int Packets = 5000;

// The program logging a long ping in a process of its own (log_crash_child),
// killed with SIGKILL while rows are still coming. Whatever moment the kill
// hits, the log must be a whole document of whole rows: every entry is one
// write over the closing brace, and nothing waits in a buffer of the process.
class LogCrashTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString logPath() const { return m_dir.filePath(u"crash.rtf"_s); }
    QString configHome() const { return m_dir.filePath(u"config"_s); }

    // The child's settings store where its QSettings (native format, user
    // scope) looks on Linux: an INI file $XDG_CONFIG_HOME/<organisation>/
    // <application>.conf, written here through the INI format directly.
    void writeChildSettings()
    {
        const QString file = configHome() + u'/' + loadString(StringId::CompanyName) + u'/'
            + loadString(StringId::AppTitle) + u".conf"_s;
        QSettings store(file, QSettings::IniFormat);
        store.beginGroup(SettingsSection::Options);
        store.setValue(SettingsValue::LogCheck, 1);
        store.setValue(SettingsValue::LogString, logPath());
        store.setValue(SettingsValue::Packets, Packets);
        store.setValue(SettingsValue::Timeout, 1);
        store.setValue(SettingsValue::Verbose, 1);
        store.setValue(SettingsValue::Statistics, 1);
        store.setValue(SettingsValue::RetData, 0);
        store.setValue(SettingsValue::ContPing, 0);
        store.endGroup();
        store.sync();
        ASSERT_EQ(store.status(), QSettings::NoError) << file.toStdString();
    }

    QByteArray logBytes() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(LogCrashTest, KillDuringALongPingLeavesAWholeDocumentOfWholeRows)
{
    SKIP_WITHOUT_ECHO();
    ASSERT_NO_FATAL_FAILURE(writeChildSettings());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, configHome());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Destroying a running QProcess kills it: a failed assertion leaves no child behind.
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(m_dir.path());
    child.start(QStringLiteral(LOG_CRASH_CHILD), {});
    ASSERT_TRUE(child.waitForStarted(10'000)) << child.errorString().toStdString();

    // K: the rows a reader saw while the child was still writing.
    qsizetype seenRows = 0;
    QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired() && child.state() == QProcess::Running) {
        seenRows = LogChecks::replyRows(logBytes()).numbers.size();
        if (seenRows >= RowsBeforeKill)
            break;
        child.waitForFinished(50);
    }
    ASSERT_EQ(child.state(), QProcess::Running)
        << "the child ended (exit code " << child.exitCode() << "):\n"
        << child.readAllStandardError().toStdString();
    ASSERT_GE(seenRows, RowsBeforeKill) << "too few rows within the time limit:\n"
                                        << child.readAllStandardError().toStdString();

    child.kill();
    ASSERT_TRUE(child.waitForFinished(10'000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QByteArray rtf = logBytes();
    EXPECT_EQ(LogChecks::braceFault(rtf), QString()) << "last bytes: " << rtf.right(600).toStdString();
    const LogChecks::ToolRun unrtf = LogChecks::unrtfText(logPath());
    ASSERT_EQ(unrtf.error, QString());
    EXPECT_EQ(unrtf.exitCode, 0) << unrtf.output.toStdString();

    const LogChecks::ReplyRows rows = LogChecks::replyRows(rtf);
    const qsizetype written = rows.numbers.size();
    EXPECT_GE(written, seenRows);
    // The kill came while the run went on, not after its end.
    EXPECT_LT(written, Packets);
    for (qsizetype i = 0; i < written; ++i) {
        ASSERT_EQ(rows.numbers.at(i), quint32(i + 1)) << "row " << i + 1 << " of " << written;
        ASSERT_EQ(rows.addresses.at(i), u"127.0.0.1"_s) << "row " << i + 1;
    }
    // No row cut short: every table row of the file is the one header or a
    // whole reply row.
    static const QRegularExpression header = LogChecks::templatePattern(StringId::PingHeaderRow);
    const QString text = QString::fromLatin1(rtf);
    EXPECT_EQ(text.count(header), 1);
    EXPECT_EQ(rtf.count("\\trowd"), written + 1) << "last bytes: " << rtf.right(600).toStdString();
}

} // namespace
