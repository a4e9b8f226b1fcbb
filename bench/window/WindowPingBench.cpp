// A 5000-packet verbose ping of 127.0.0.1 through the real main window
// (offscreen, every row rendered), timed against iputils' `ping -f -c 5000`
// in the same run, with the Graph pane hidden and shown (it draws only while
// shown), alternately, so a change in the machine's load shows in both.
// While a ping runs, a 10 ms timer measures the longest gap between its
// ticks: the longest time the window did not answer input. Runs in a
// temporary settings folder so the user's store is untouched.

#include "engine/ProbeController.h"
#include "ui/CMainFrame.h"
#include "ui/CReRuzaApp.h"
#include "ui/graph/GraphPane.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int Packets = 5000;

double iputilsSeconds()
{
    QElapsedTimer timer;
    timer.start();
    QProcess ping;
    ping.start(QStringLiteral("ping"), {"-f", "-q", "-c", QString::number(Packets), "127.0.0.1"});
    if (!ping.waitForFinished(120000) || ping.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

struct WindowRun {
    double seconds = 0;
    qint64 longestGapMs = 0;
};

WindowRun timedWindowPing(CMainFrame &frame)
{
    WindowRun result;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { result.longestGapMs = std::max(result.longestGapMs, sinceTick.restart()); });

    QElapsedTimer run;
    run.start();
    frame.OnPing();
    sinceTick.start();
    ticker.start(10);
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frame.controller().state().m_bPinging && !frame.controller().workerAlive())
            wait.quit();
    });
    poll.start(20);
    QTimer::singleShot(300000, &wait, &QEventLoop::quit); // bounded
    wait.exec();
    result.seconds = run.elapsed() / 1000.0;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    CMainFrame &frame = *reruza.mainFrame();
    frame.controller().settings().m_nPackets = Packets;
    frame.FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));

    constexpr int Rounds = 2;
    double total[2] = {0, 0}; // without, with the Graph pane
    for (int round = 0; round < Rounds; ++round) {
        for (const bool graphShown : {false, true}) {
            frame.graphDock()->setVisible(graphShown);
            const int redrawsBefore = frame.graphPane().redrawCount();
            const WindowRun run = timedWindowPing(frame);
            total[graphShown] += run.seconds;
            std::printf("5000-packet verbose ping of 127.0.0.1 through the window, Graph pane %s: %.2f s "
                        "(longest time the event loop did not answer: %lld ms; graph redraws: %d)\n",
                        graphShown ? "shown " : "hidden", run.seconds, static_cast<long long>(run.longestGapMs),
                        frame.graphPane().redrawCount() - redrawsBefore);
        }
    }
    const double without = total[0] / Rounds;
    const double with = total[1] / Rounds;
    std::printf("mean without the Graph pane: %.2f s, with it: %.2f s (%+.1f%%)\n", without, with,
                100.0 * (with - without) / without);

    const double theirs = iputilsSeconds();
    std::printf("iputils ping -f -c 5000 127.0.0.1:                        %.2f s\n", theirs);
    if (theirs > 0)
        std::printf("ratio (window without the Graph pane): %.1fx\n", without / theirs);
    frame.close();
    return 0;
}
