#include "FrameRig.h"

#include "ui/CommandIds.h"
#include "ui/ReportCommands.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

class SaveReportTest : public StartedFrameTest {
protected:
    void pingLoopback(int packets)
    {
        frame().controller().settings().m_nPackets = packets;
        frame().FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));
        frame().OnPing();
        // A timeout fails the test but returns only from this helper; the caller carries on.
        ASSERT_TRUE(runUntil([&] { return !frame().controller().state().anyOperation()
                                          && !frame().controller().workerAlive(); },
                             30000));
    }
    // Save Report as the command does it, into `name` in a folder of the test.
    void save(const QString &name)
    {
        path = folder.filePath(name);
        // Answers the question for a file name in place of a user. The lambda reads the member
        // when it is called, so it gives the latest path.
        frame().reportCommands().setPathChooser([this] { return path; });
        frame().RefreshBars();
        frame().commands().issue(CommandId::SaveReport);
    }
    QByteArray written() const
    {
        QFile file(path);
        // A file that cannot be opened gives empty bytes, so the checks on its content fail.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deletes the folder and the reports in it when the test object is destroyed.
    QTemporaryDir folder;
    QString path;
};

} // namespace

TEST_F(SaveReportTest, NothingToSaveBeforeTheFirstRun)
{
    frame().RefreshBars();
    EXPECT_FALSE(frame().commands().state(CommandId::SaveReport).enabled);
}

TEST_F(SaveReportTest, APingIsSavedAsTheFormatItsNameAsksFor)
{
    if (!canSendEcho())
        GTEST_SKIP() << "no ICMP echo here";
    pingLoopback(3);
    frame().RefreshBars();
    EXPECT_TRUE(frame().commands().state(CommandId::SaveReport).enabled);

    save(QStringLiteral("ping.json"));
    const QJsonObject report = QJsonDocument::fromJson(written()).object();
    EXPECT_EQ(report.value(u"run"_qs).toObject().value(u"host"_qs).toString(), u"127.0.0.1"_qs);
    // Three packets to loopback must give three probe entries, and all three count as received.
    EXPECT_EQ(report.value(u"probes"_qs).toArray().size(), 3);
    EXPECT_EQ(report.value(u"ping"_qs).toObject().value(u"received"_qs).toInt(), 3);

    // HTML carries the Graph pane's chart inside it.
    save(QStringLiteral("ping.html"));
    EXPECT_TRUE(written().contains("data:image/png;base64,"));
    EXPECT_TRUE(start->boxes->isEmpty());
}

TEST_F(SaveReportTest, ANameWithoutAReportSuffixIsRefusedInABox)
{
    if (!canSendEcho())
        GTEST_SKIP() << "no ICMP echo here";
    pingLoopback(1);
    save(QStringLiteral("ping.doc"));
    // The refusal must leave no file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(start->boxes->size(), 1);
    EXPECT_EQ(start->boxes->first().caption, u"Save Report"_qs);
    EXPECT_EQ(start->boxes->first().kind, MessageKind::Error);
}
