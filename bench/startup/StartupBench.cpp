// Start of the program to a window that answers input: from the moment the
// process is started to the first turn of its event loop after the main
// window is shown (a queued call runs then, as a key press would). Each
// start is a new process, so loading the libraries counts too.
//
// Two stores, each started five times: an empty one, and one holding
// 10,000 hosts with logging on into a 50 MB log (purge limit above it, so
// the log is kept). Everything lives in a temporary folder: the user's
// store and files are untouched.

#include "output/RtfLogFile.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/HostHistoryStore.h"
#include "settings/OptionTable.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "ui/CReRuzaApp.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int Starts = 5;
constexpr int StoredHosts = 10000;
constexpr qint64 LogBytes = 50'000'000;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The started program: prints the moment its window first answers.
int runStartedProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    QTimer::singleShot(0, [] {
        std::printf("ready %lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

void writeLargeLog(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray document = RtfLogFile::encode(RtfLogFile::header());
    document.chop(1); // the closing brace comes last
    const QByteArray entry = "{\\trowd\\cellx1000\\cellx3000 Reply 1\\cell 127.0.0.1\\cell\\row}\r\n";
    log.write(document);
    QByteArray chunk;
    while (chunk.size() < 1'000'000)
        chunk += entry;
    for (qint64 written = document.size(); written < LogBytes; written += chunk.size())
        log.write(chunk);
    log.write("}");
}

void fillStore(const QString &logPath)
{
    SettingsStore store;
    for (int i = 0; i < StoredHosts; ++i) {
        const quint32 scrambled = quint32(i) * 2654435761u;
        const QString host = QStringLiteral("host-%1.example.org").arg(scrambled, 8, 16, QLatin1Char('0'));
        store.writeString(SettingsSection::HostNames, HostHistoryStore::encodeName(host), host);
    }
    const QString &options = SettingsSection::Options;
    store.writeString(options, SettingsValue::LogString, logPath);
    store.writeInt(options, SettingsValue::LogCheck, 1);
    store.writeInt(options, SettingsValue::PurgeLog, option(OptionId::PurgeLog).limit);
    store.sync();
}

// Milliseconds from each start to the window answering, in order.
std::vector<double> timeStarts(const char *self, const QString &configHome)
{
    std::vector<double> times;
    for (int i = 0; i < Starts; ++i) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        const qint64 started = monotonicNs();
        program.start(QString::fromLocal8Bit(self), {QStringLiteral("--started")});
        if (!program.waitForFinished(60000))
            break;
        const QByteArray out = program.readAllStandardOutput();
        const qsizetype at = out.indexOf("ready ");
        if (program.exitCode() != 0 || at < 0)
            break;
        const qint64 ready = out.mid(at + 6).trimmed().toLongLong();
        times.push_back((ready - started) / 1e6);
    }
    return times;
}

void report(const char *what, std::vector<double> times)
{
    if (times.size() != Starts) {
        std::printf("%-52s failed\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %.0f ms (fastest %.0f, slowest %.0f)\n", what, times[Starts / 2], times.front(),
                times.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--started") == 0)
        return runStartedProgram(argc, argv);

    // "--prepare DIR": only write the large store and log into DIR (its
    // configuration folder), e.g. to profile one start by hand.
    const bool prepareOnly = argc > 2 && std::strcmp(argv[1], "--prepare") == 0;
    QTemporaryDir emptyHome, fullHome;
    const QString fullPath = prepareOnly ? QString::fromLocal8Bit(argv[2]) : fullHome.path();
    if (!prepareOnly)
        report("start with an empty store:", timeStarts(argv[0], emptyHome.path()));

    // The store is written where the started program finds it: the same
    // names, under the same configuration folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fullPath));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(loadString(StringId::CompanyName));
    QCoreApplication::setApplicationName(loadString(StringId::AppTitle));
    const QString logPath = fullPath + QStringLiteral("/large.rtf");
    writeLargeLog(logPath);
    fillStore(logPath);
    if (prepareOnly)
        return 0;
    report("start with 10,000 hosts and a 50 MB log:", timeStarts(argv[0], fullPath));
    std::printf("log kept: %.1f MB\n", QFile(logPath).size() / 1e6);
    return 0;
}
