// `reruza --report` as a script runs it: the real program, real probes in the
// namespace testbed, its report read back by QJsonDocument and by jq.
#include "tests/net/testbed/Topology.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <pwd.h>
#include <unistd.h>

namespace {

// The path comes from a macro set by the build, so the tests run the program that was built with
// them and not one found in PATH.
const QString Program = QStringLiteral(RERUZA_PROGRAM);

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Output that does not parse gives an empty object, so look-ups in it yield defaults. Tests
    // that must tell bad JSON from missing fields parse the output themselves with a
    // QJsonParseError.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Waits up to 60 s, then collects both output channels. A process that crashed or was killed by a
// signal gets -1, which matches none of the exit codes 0, 1 and 2 that the tests expect.
Finished finish(QProcess &process)
{
    EXPECT_TRUE(process.waitForFinished(60000)) << "the command did not end";
    Finished run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

Finished report(const QStringList &arguments, const QString &program = Program)
{
    QProcess process;
    process.start(program, QStringList{QStringLiteral("--report")} + arguments);
    return finish(process);
}

// jq's reading of the same bytes: `filter` must hold (jq -e).
bool jqHolds(const QByteArray &json, const QString &filter)
{
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-e"), filter});
    // Fails when jq cannot be started, for instance because it is not installed; the test then
    // fails rather than skips.
    if (!jq.waitForStarted(5000))
        return false;
    jq.write(json);
    // jq reads its input up to the end. Without closing the channel it would keep waiting for
    // more, and the wait below would run into its limit.
    jq.closeWriteChannel();
    // With -e, jq exits with 0 only if its last output is neither false nor null, so the exit code
    // is the verdict on the filter.
    return jq.waitForFinished(10000) && jq.exitCode() == 0;
}

// Closes ICMP datagram sockets to every group in this network namespace (the
// testbed's client) while it lives; the range it found comes back after.
class ClosedPingGroupRange {
public:
    // In "1 0" the lower bound is above the upper one, so no group falls within the range. Nothing
    // is written when the old range could not be read, because it could not be put back later.
    ClosedPingGroupRange() : m_saved(read()) { m_active = !m_saved.isEmpty() && write("1 0"); }
    ~ClosedPingGroupRange()
    {
        // Restores only what the constructor changed; an inactive object leaves the setting alone.
        if (m_active)
            write(m_saved);
    }
    bool active() const { return m_active; }

private:
    static constexpr const char *Path = "/proc/sys/net/ipv4/ping_group_range";
    static QByteArray read()
    {
        QFile file(QString::fromLatin1(Path));
        // The newline at the end is cut off here and added again by write(), so a saved range goes
        // back in the form it was read.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
    static bool write(const QByteArray &range)
    {
        QFile file(QString::fromLatin1(Path));
        // The count includes the newline: for "1 0" that is 3 + 1 = 4 bytes.
        return file.open(QIODevice::WriteOnly) && file.write(range + '\n') == range.size() + 1;
    }

    QByteArray m_saved;
    bool m_active = false;
};

// The skip in SetUp keeps the bodies from probing testbed addresses on an ordinary network.
class ReportCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testbed::isActive())
            GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
    }
};

TEST_F(ReportCommandTest, APingOfTheFarHostIsReachedAndItsJsonReadsBack)
{
    const Finished run = report({QStringLiteral("ping"), QString::fromLatin1(testbed::kFarHost), QStringLiteral("--count"),
                            QStringLiteral("3"), QStringLiteral("--format"), QStringLiteral("json")});
    // Stops here on a failed run and shows what the program said on standard error, which explains
    // more than the JSON checks that would follow.
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = document.object();
    EXPECT_EQ(root[QStringLiteral("run")][QStringLiteral("outcome")].toString(), QStringLiteral("reached"));
    EXPECT_EQ(root[QStringLiteral("ping")][QStringLiteral("received")].toInt(), 3);
    const QJsonArray probes = root[QStringLiteral("probes")].toArray();
    ASSERT_EQ(probes.size(), 3);
    for (const QJsonValue &probe : probes) {
        EXPECT_EQ(probe[QStringLiteral("address")].toString(), QString::fromLatin1(testbed::kFarHost));
        EXPECT_EQ(probe[QStringLiteral("ttl")].toInt(), testbed::kFarHostReplyTtl);
        EXPECT_TRUE(probe[QStringLiteral("rtt_us")].isDouble());
    }
    // Collecting the types of all round trips and reducing them to the distinct ones must leave
    // just "number": a single null or string among the three probes would add a second entry.
    EXPECT_TRUE(jqHolds(run.out, QStringLiteral(R"(.schema == "reruza-report/1" and .ping.sent == 3
        and ([.probes[].rtt_us | type] | unique) == ["number"])")));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
}

TEST_F(ReportCommandTest, ATraceOfTheFarHostListsItsHopsInOrder)
{
    const Finished run = report({QStringLiteral("trace"), QString::fromLatin1(testbed::kFarHost), QStringLiteral("--format"),
                            QStringLiteral("json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonArray hops = run.json()[QStringLiteral("hops")].toArray();
    // Must stop the test on a mismatch, as the loop below indexes the list up to this count.
    ASSERT_EQ(hops.size(), testbed::kFarHostHops);
    // The loop runs to kFarHostHops, so this array needs at least that many entries; change both
    // together when the testbed's route changes.
    const char *path[] = {testbed::kRouter1, testbed::kRouter2, testbed::kRouter3, testbed::kFarHost};
    for (int i = 0; i < testbed::kFarHostHops; ++i)
        EXPECT_EQ(hops[i][QStringLiteral("addresses")][0].toString(), QString::fromLatin1(path[i])) << "hop " << i + 1;
    EXPECT_TRUE(jqHolds(run.out, QStringLiteral(R"(.run.kind == "trace" and (.hops[0].hop | type) == "number")")));
}

// The exit status a script tests, and what it is told on standard error.
TEST_F(ReportCommandTest, TheExitStatusSaysWhetherTheHostWasReached)
{
    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
        QByteArray onStderr; // part of it; empty: nothing said
    };
    // Exit code 1 stands for a run that worked but did not reach the host, 2 for arguments that
    // were refused. The silent cases use one echo or five hops with a timeout of 1 s to stay
    // short.
    const Case cases[] = {
        {"a silent destination", {QStringLiteral("ping"), QString::fromLatin1(testbed::kBlackholeAddr),
                                  QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--timeout"),
                                  QStringLiteral("1")}, 1, {}},
        {"a silent trace", {QStringLiteral("trace"), QString::fromLatin1(testbed::kBlackholeAddr),
                            QStringLiteral("--hops"), QStringLiteral("5"), QStringLiteral("--timeout"),
                            QStringLiteral("1")}, 1, {}},
        {"an unknown option", {QStringLiteral("ping"), QString::fromLatin1(testbed::kFarHost), QStringLiteral("--bogus")},
         2, "Usage: reruza --report"},
        {"an option of another kind of run", {QStringLiteral("ping"), QString::fromLatin1(testbed::kFarHost),
                                              QStringLiteral("--hops"), QStringLiteral("3")}, 2, "Usage:"},
    };
    for (const Case &c : cases) {
        const Finished run = report(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.constData();
        // Silence is checked as strictly as text: a host that does not answer is a result for the
        // report, not an error message.
        if (c.onStderr.isEmpty())
            EXPECT_TRUE(run.err.isEmpty()) << c.what << ": " << run.err.constData();
        else
            EXPECT_TRUE(run.err.contains(c.onStderr)) << c.what << ": " << run.err.constData();
    }
}

// No ICMP socket to be had: datagram sockets closed to every group (in a
// network namespace of its own) and no probe helper beside the program (a
// copy of it alone). The message names the fix.
TEST_F(ReportCommandTest, NoPermissionIsExitStatusTwoWithTheFix)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    ASSERT_TRUE(QDir(scratch.path()).mkpath(QStringLiteral("bin")));
    // Only the program is copied, so a helper looked for beside it is not found. The scratch
    // directory and the copy go away with the QTemporaryDir.
    const QString copy = scratch.filePath(QStringLiteral("bin/reruza"));
    ASSERT_TRUE(QFile::copy(Program, copy));
    QProcess process;
    // unshare -n gives the shell a network namespace of its own, so the sysctl does not touch the
    // testbed. Loopback starts out down there and has to be brought up. The argument after the
    // script becomes $0, the copy, and exec puts it in place of the shell, so the exit code is the
    // program's own.
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("ip link set lo up && sysctl -qw net.ipv4.ping_group_range='1 0' && "
                                  "exec \"$0\" --report ping 127.0.0.1 --count 1 --format json"),
                   copy});
    const Finished run = finish(process);
    EXPECT_EQ(run.exitCode, 2) << run.err.constData();
    // Said once: the engine's message, not repeated at the end.
    EXPECT_EQ(run.err.count("sysctl -w net.ipv4.ping_group_range"), 1) << run.err.constData();
    // Even a run that could not probe must leave a readable report on standard output.
    EXPECT_TRUE(jqHolds(run.out, QStringLiteral(R"(.run.outcome == "not-permitted")"))) << run.out.constData();
}

// What each protocol needs from the system, with the real program as a plain
// user: nobody, in the testbed's client with ICMP datagram sockets closed to
// every group (ping_group_range "1 0") and no probe helper beside the copy.
// UDP and TCP traces need neither, in both families; ICMP echo needs one of
// them, for IPv6 as well (the one range governs ICMPv6 datagram sockets).
TEST_F(ReportCommandTest, UdpAndTcpTracesNeedNeitherAGroupNorTheHelper)
{
    // Root is needed to give a directory to another user, to change the group range and to let
    // setpriv switch users.
    if (!testbed::mayChangeTheTestbed())
        GTEST_SKIP() << testbed::kNeedsRoot;
    const passwd *nobody = ::getpwnam("nobody");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() || nobody == nullptr)
        GTEST_SKIP() << "needs setpriv and the user nobody";

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QDir dir(scratch.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("home")));
    const QString copy = dir.filePath(QStringLiteral("bin/reruza"));
    ASSERT_TRUE(QFile::copy(Program, copy));
    // Amounts to mode 0755. A temporary directory is open to its owner alone, so without this
    // nobody could neither enter it nor start the copy.
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString &path : {scratch.path(), dir.filePath(QStringLiteral("bin"))})
        ASSERT_TRUE(QFile::setPermissions(path, everyone));
    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("home")));
    // The program runs as nobody and needs a home it can write to; the directory was created by
    // root.
    ASSERT_EQ(::chown(home.constData(), nobody->pw_uid, nobody->pw_gid), 0);

    // Declared in the test's own scope, so that the old range comes back on every way out, also
    // when an ASSERT returns early.
    ClosedPingGroupRange closed;
    ASSERT_TRUE(closed.active()) << "could not close net.ipv4.ping_group_range";

    struct Case {
        const char *what;
        const char *protocol;
        const char *host;
        int exitCode;
    };
    const Case cases[] = {
        {"UDP, IPv4", "udp", testbed::kFarHost, 0},
        {"UDP, IPv6", "udp", testbed::kFarHost6, 0},
        {"TCP 443, IPv4", "tcp", testbed::kFirewalledHost, 0},
        {"TCP 443, IPv6", "tcp", testbed::kFirewalledHost6, 0},
        {"ICMP echo, IPv4", "icmp", testbed::kFarHost, 2},
        {"ICMP echo, IPv6", "icmp", testbed::kFarHost6, 2},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited values would point to root's directories, which nobody cannot use.
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), QString::fromLocal8Bit(home));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        process.setProcessEnvironment(environment);
        // setpriv becomes the copy after dropping user, group and supplementary groups, so exit
        // code and output are those of the program. Clearing the groups matters, as permission for
        // ICMP datagram sockets goes by group. The hop limit is two above the known distance,
        // which leaves the trace room to reach the host.
        process.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all"), copy,
                       QStringLiteral("--report"), QStringLiteral("trace"), QString::fromLatin1(c.host),
                       QStringLiteral("--protocol"), QString::fromLatin1(c.protocol), QStringLiteral("--hops"),
                       QString::number(testbed::kFirewalledHops + 2), QStringLiteral("--timeout"),
                       QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("json")});
        const Finished run = finish(process);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        if (c.exitCode == 0) {
            EXPECT_EQ(run.json()[QStringLiteral("run")][QStringLiteral("outcome")].toString(), QStringLiteral("reached"))
                << run.out.constData();
        } else {
            // A refusal has to show in both places: as the outcome in the report for scripts, and
            // as the command that helps on standard error for a person.
            EXPECT_TRUE(jqHolds(run.out, QStringLiteral(R"(.run.outcome == "not-permitted")"))) << run.out.constData();
            EXPECT_TRUE(run.err.contains("sysctl -w net.ipv4.ping_group_range")) << run.err.constData();
        }
    }
}

// Ctrl+C ends the run with the report of what was done, valid JSON; while it
// runs, no GUI library is mapped into it.
TEST_F(ReportCommandTest, AnInterruptEndsTheRunWithAPartialReport)
{
    QProcess process;
    // Twenty echoes to a silent address at 1 s each would take about 20 s, so the signal after 2.5
    // s arrives well before the end.
    process.start(Program, {QStringLiteral("--report"), QStringLiteral("ping"),
                            QString::fromLatin1(testbed::kBlackholeAddr), QStringLiteral("--count"),
                            QStringLiteral("20"), QStringLiteral("--timeout"), QStringLiteral("1"),
                            QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Two echoes have timed out by then.
    QThread::msleep(2500);
    // Has to be read while the process runs, since its maps are gone once it has ended.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Shows that the maps were really read and belong to the Qt program; on empty content the two
    // checks for absent libraries would pass without proving anything.
    EXPECT_TRUE(mapped.contains("libQt6Core"));
    EXPECT_FALSE(mapped.contains("libQt6Gui"));
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
    ::kill(pid_t(process.processId()), SIGINT);
    const Finished run = finish(process);
    // The destination never answered, so an interrupted run counts as not reached, and not as a
    // process killed by the signal, which would give -1.
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    const qsizetype probes = root[QStringLiteral("probes")].toArray().size();
    // The bounds are wide because timing varies: two or three echoes are likely by then, but the
    // check only asks for at least one and fewer than the 20 requested.
    EXPECT_GE(probes, 1);
    EXPECT_LT(probes, 20);
    // The total and the list must agree in a partial report too: an echo counted as sent needs its
    // entry among the probes.
    EXPECT_EQ(root[QStringLiteral("ping")][QStringLiteral("sent")].toInteger(), probes);
}

} // namespace
