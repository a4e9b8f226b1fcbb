// A 5000-packet verbose ping of 127.0.0.1 through the real main window
// (offscreen, every row rendered), timed against iputils' `ping -f -c 5000`
// in the same run. While the ping runs, a 10 ms timer measures the longest
// gap between its ticks: the longest time the window did not answer input.
// Runs in a temporary settings folder so the user's store is untouched.

#include "engine/ProbeController.h"
#include "ui/CMainFrame.h"
#include "ui/CReRuzaApp.h"

#include <QApplication>
#include <QComboBox>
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

    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });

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
    const double ours = run.elapsed() / 1000.0;
    ticker.stop();

    const double theirs = iputilsSeconds();
    std::printf("5000-packet verbose ping of 127.0.0.1 through the window: %.2f s\n", ours);
    std::printf("iputils ping -f -c 5000 127.0.0.1:                        %.2f s\n", theirs);
    if (theirs > 0)
        std::printf("ratio: %.1fx\n", ours / theirs);
    std::printf("longest time the event loop did not answer: %lld ms\n", static_cast<long long>(longestGapMs));
    frame.close();
    return 0;
}
