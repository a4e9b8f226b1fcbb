// Whole runs through the real main window (offscreen, every row rendered,
// logging on), timed against iputils' `ping -f` in the same run:
//
//   window_ping_bench               a 5000-packet verbose ping of 127.0.0.1
//   window_ping_bench graph         the same with the Graph pane shown
//   window_ping_bench continuous    20 cycles of 250 packets, 1 s apart
//   window_ping_bench continuous graph   the same with the Graph pane shown
//                                   (it redraws through the whole run)
//   window_ping_bench paced [graph] a continuous ping of 5 echoes a second,
//                                   for its CPU per echo
//   window_ping_bench trace HOST [ROUNDS] [graph]
//                                   a repeated trace of HOST, rounds 1 s
//                                   apart (60 unless given), for its CPU;
//                                   compare_mtr.sh runs it beside mtr
//
// The Graph pane is hidden unless asked for (it draws only while shown), so
// the first two compare the window with and without it.
//
// While the run goes, a 10 ms timer measures the longest gap between its
// ticks: the longest time the window did not answer input. At the end the
// rows in the pane and in the log are counted, so a fast figure cannot come
// from rows left out. Runs in a temporary settings folder and log, so the
// user's store is untouched.

#include "engine/ProbeController.h"
#include "output/ResultsRowObject.h"
#include "platform/EchoService.h"
#include "settings/OptionTable.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "stats/ProbeSample.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CReRuzaApp.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/graph/GraphPane.h"
#include "ui/results/ResultsTextView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

struct RunShape {
    int packets;
    int cycles; // 1: a single ping; more: a continuous run of that many cycles
    int intervalSeconds;
    bool trace = false; // a repeated trace of `cycles` rounds instead
};

double iputilsSeconds(int packets)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ping;
    ping.start(QStringLiteral("ping"), {"-f", "-q", "-c", QString::number(packets), "127.0.0.1"});
    if (!ping.waitForFinished(120000) || ping.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

void storeOptions(const RunShape &shape, const QString &logPath)
{
    SettingsStore store;
    const QString &options = SettingsSection::Options;
    store.writeString(options, SettingsValue::LogString, logPath);
    store.writeInt(options, SettingsValue::LogCheck, 1);
    store.writeInt(options, SettingsValue::PurgeLog, option(OptionId::PurgeLog).limit);
    store.writeInt(options, SettingsValue::PurgeStatus, option(OptionId::PurgeStatus).limit);
    store.writeInt(options, SettingsValue::Packets, shape.packets);
    store.writeInt(options, SettingsValue::Timeout, 1);
    store.writeInt(options, SettingsValue::Verbose, 1);
    store.writeInt(options, SettingsValue::ContPing, shape.cycles > 1 ? 1 : 0);
    store.writeInt(options, SettingsValue::ContPingInterval, shape.intervalSeconds);
    if (shape.trace) {
        // Its rows within the time the rounds are apart, as mtr's are.
        store.writeInt(options, SettingsValue::TraceContinuous, 1);
        store.writeInt(options, SettingsValue::ContPing, 0);
    }
    store.sync();
}

int paneRows(CMainFrame &frame)
{
    CStatusViewPane *pane = frame.findChild<CStatusViewPane *>();
    if (!pane)
        return -1;
    pane->flushPendingOutput();
    int rows = 0;
    for (QTextBlock block = pane->textView()->document()->begin(); block.isValid(); block = block.next())
        rows += static_cast<int>(ResultsRowObject::rowsIn(block).size());
    return rows;
}

// The rounds of a repeated trace whose destination has answered.
quint32 lastAnsweredRound(const QList<ProbeSample> &samples, quint32 sofar)
{
    for (const ProbeSample &sample : samples)
        if (sample.kind == ProbeSample::Kind::Trace && sample.place == ProbeSample::PathPlace::End)
            sofar = std::max(sofar, sample.round);
    return sofar;
}

int logRows(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    return int(log.readAll().count("\\row"));
}

// CPU seconds used so far: by the whole process, ended threads included
// (a worker's own /proc entry goes when it ends), and by the calling thread.
struct CpuSeconds {
    double process = 0;
    double thisThread = 0;
};

double seconds(const rusage &usage)
{
    const auto of = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

CpuSeconds cpuSeconds()
{
    rusage process{}, thread{};
    ::getrusage(RUSAGE_SELF, &process);
    ::getrusage(RUSAGE_THREAD, &thread);
    return {seconds(process), seconds(thread)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto asked = [&](const char *word) {
        return std::any_of(argv + 1, argv + argc, [&](const char *arg) { return std::strcmp(arg, word) == 0; });
    };
    // "paced": a continuous ping of five echoes a second, as a user watches
    // a host, for its CPU per echo (12 cycles of 5, 1 s apart).
    const bool paced = asked("paced");
    // "trace HOST [ROUNDS]": a repeated trace, as mtr -r -c ROUNDS -i 1
    // reports one (compare_mtr.sh).
    const bool trace = asked("trace");
    const bool continuous = paced || asked("continuous");
    const bool graphShown = asked("graph");
    QString traceHost = QStringLiteral("127.0.0.1");
    int traceRounds = 60;
    if (trace) {
        const char *const *at = std::find_if(argv + 1, argv + argc, [](const char *arg) { return std::strcmp(arg, "trace") == 0; });
        if (at + 1 < argv + argc && std::strcmp(at[1], "graph") != 0)
            traceHost = QString::fromLocal8Bit(at[1]);
        if (at + 2 < argv + argc && std::atoi(at[2]) > 0)
            traceRounds = std::atoi(at[2]);
    }
    const RunShape shape = trace        ? RunShape{5, traceRounds, 1, true}
                           : paced      ? RunShape{5, 12, 1}
                           : continuous ? RunShape{250, 20, 1}
                                        : RunShape{5000, 1, 1};

    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    const QString logPath = settingsDir.filePath(QStringLiteral("bench.rtf"));
    storeOptions(shape, logPath);

    // Where ICMP datagram sockets are closed the window pings through the
    // probe helper, which is not installed beside this program.
    platform::EchoService::setDefaultProbeHelper(RERUZA_PROBE_HELPER);
    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    CMainFrame &frame = *reruza.mainFrame();
    ProbeController &controller = frame.controller();
    frame.FindHostCombo()->setEditText(traceHost);
    frame.findChild<QDockWidget *>(QStringLiteral("GraphPane"))->setVisible(graphShown);
    const GraphPane &graph = *frame.findChild<GraphPane *>(QStringLiteral("GraphView"));
    const int redrawsBefore = graph.redrawCount();

    // The run starts from a window that is up, as a user's is when Enter is
    // pressed: shown, exposed and drawn (start-up is startup_bench's).
    QElapsedTimer settling;
    settling.start();
    while (!(frame.windowHandle() && frame.windowHandle()->isExposed()) && settling.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 exposedAt = settling.elapsed();
    while (settling.elapsed() < exposedAt + 200)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    QElapsedTimer run;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    qint64 longestGapEndMs = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > longestGapMs) {
            longestGapMs = gap;
            longestGapEndMs = run.elapsed();
        }
    });

    // A continuous run's echoes are counted as their samples come (a short
    // cycle can end between two polls); the run is cancelled once the last
    // cycle's have.
    // A repeated trace is cancelled likewise once its last round has come
    // to the destination.
    qint64 echoesSeen = 0;
    quint32 roundsSeen = 0;
    QObject::connect(&controller, &ProbeController::probeSamples, [&](const QList<ProbeSample> &samples) {
        echoesSeen += std::count_if(samples.cbegin(), samples.cend(),
                                    [](const ProbeSample &sample) { return sample.kind == ProbeSample::Kind::Ping; });
        roundsSeen = lastAnsweredRound(samples, roundsSeen);
    });
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool running = controller.workerAlive();
        const OperationState &state = controller.state();
        if (trace) {
            if (roundsSeen >= quint32(shape.cycles) && !running && state.m_bTracing && !state.m_bCancel)
                frame.commands().issue(CommandId::Trace); // the cancel: ends the trace with its summary
            if (!state.m_bTracing && !running)
                wait.quit();
            return;
        }
        if (continuous && echoesSeen >= qint64(shape.packets) * shape.cycles && !running
            && state.m_bContinuousActive && !state.m_bCancel)
            frame.OnPing(); // the cancel: ends the run with its summary
        if (!state.m_bPinging && !state.m_bContinuousActive && !running)
            wait.quit();
    });

    const CpuSeconds cpuBefore = cpuSeconds();
    run.start();
    if (trace)
        frame.commands().issue(CommandId::Trace);
    else
        frame.OnPing();
    const qint64 startMs = run.elapsed();
    sinceTick.start();
    // A paced run and a trace are measured for their CPU: the bench's own
    // timers would count in it, each wake-up with the window's refresh of
    // its bars when the event loop runs dry (at 100 ms, two timers cost
    // about 0.15 ms of CPU per echo of a paced run). So the end is polled
    // seldom then, and the longest gap is not measured (these runs stall
    // nowhere near it).
    const bool forCpu = paced || trace;
    if (!forCpu)
        ticker.start(10);
    poll.start(forCpu ? 250 : 5);
    QTimer::singleShot(trace ? (shape.cycles + 60) * 1000 : 300000, &wait, &QEventLoop::quit); // bounded
    wait.exec();
    const double ours = run.elapsed() / 1000.0;
    ticker.stop();
    // Read on the UI thread after the last worker has ended.
    const CpuSeconds cpuAfter = cpuSeconds();
    const double uiCpu = cpuAfter.thisThread - cpuBefore.thisThread;
    const double otherCpu = (cpuAfter.process - cpuBefore.process) - uiCpu;

    if (trace) {
        // In the form compare_mtr.sh reads.
        std::printf("repeated trace of %s, %u rounds 1 s apart, Graph pane %s: %.2f s\n", qPrintable(traceHost),
                    roundsSeen, graphShown ? "shown" : "hidden", ours);
        std::printf("rounds %u\n", roundsSeen);
        std::printf("cpu_seconds %.3f (UI thread %.3f, workers and other threads %.3f)\n", uiCpu + otherCpu, uiCpu,
                    otherCpu);
        std::printf("graph redraws: %d\n", graph.redrawCount() - redrawsBefore);
        frame.close();
        return roundsSeen >= quint32(shape.cycles) ? 0 : 2;
    }
    const int expectedRows = shape.packets * shape.cycles;
    const int inPane = paneRows(frame);
    const int inLog = logRows(logPath);
    if (continuous) {
        // The cycles' own time: what is left after the waits between them.
        const double waits = (shape.cycles - 1) * shape.intervalSeconds;
        const double theirs = iputilsSeconds(shape.packets) * shape.cycles;
        std::printf("%d cycles of %d packets, %d s apart, through the window, Graph pane %s: %.2f s (%.2f s "
                    "without the waits)\n",
                    shape.cycles, shape.packets, shape.intervalSeconds, graphShown ? "shown" : "hidden", ours,
                    ours - waits);
        std::printf("graph redraws: %d\n", graph.redrawCount() - redrawsBefore);
        std::printf("iputils ping -f -c %d, %d times:                          %.2f s\n", shape.packets,
                    shape.cycles, theirs);
    } else {
        const double theirs = iputilsSeconds(shape.packets);
        std::printf("%d-packet verbose ping of 127.0.0.1 through the window, Graph pane %s: %.2f s\n",
                    shape.packets, graphShown ? "shown" : "hidden", ours);
        std::printf("graph redraws: %d\n", graph.redrawCount() - redrawsBefore);
        std::printf("iputils ping -f -c %d 127.0.0.1:                        %.2f s\n", shape.packets, theirs);
        if (theirs > 0)
            std::printf("ratio: %.1fx\n", ours / theirs);
    }
    std::printf("CPU during the run: UI thread %.2f s, workers and other threads %.2f s", uiCpu, otherCpu);
    if (continuous)
        std::printf(" (%.2f ms per echo, %lld echoes)", 1000.0 * (uiCpu + otherCpu) / double(std::max<qint64>(echoesSeen, 1)),
                    static_cast<long long>(echoesSeen));
    std::printf("\n");
    std::printf("the Ping command itself took %lld ms\n", static_cast<long long>(startMs));
    if (forCpu)
        std::printf("longest time the event loop did not answer: not measured in this shape\n");
    else
        std::printf("longest time the event loop did not answer: %lld ms (ending %lld ms into the run)\n",
                    static_cast<long long>(longestGapMs), static_cast<long long>(longestGapEndMs));
    std::printf("table rows in the pane: %d, in the log: %d (replies sent: %d)\n", inPane, inLog, expectedRows);
    frame.close();
    return inPane >= expectedRows && inLog >= expectedRows ? 0 : 2;
}
