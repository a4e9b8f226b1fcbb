// The program started as main() starts it, with its modal boxes answered,
// that pings 127.0.0.1 and goes on until it is killed: LogCrashTest sends it
// SIGKILL in the middle of a long ping. It reads the settings store the
// test prepared for it (through XDG_CONFIG_HOME), logging on.
//
// Exit codes: 2 the window could not be created, 3 the ping did not start;
// the boxes shown so far go to stderr.

#include "tests/gui/frame/FrameRig.h"

#include "ui/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <cstdio>

namespace {

// A child whose parent never kills it ends by itself.
constexpr int LifetimeMs = 180'000;

void printBoxes(const AppStart &start)
{
    for (const RecordingPresenter::Box &box : *start.boxes)
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTimer::singleShot(LifetimeMs, &app, &QCoreApplication::quit);

    AppStart start;
    if (!start.started) {
        printBoxes(start);
        return 2;
    }
    start.frame().FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));
    start.frame().commands().issue(CommandId::Ping);
    printBoxes(start);
    if (!start.frame().controller().state().m_bPinging)
        return 3;
    return app.exec();
}
