#include "cli/ReportRun.h"

#include "engine/FrameInterface.h"
#include "engine/ProbeController.h"
#include "output/report/ReportRecorder.h"
#include "platform/EchoService.h"
#include "settings/OptionTypes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

void printError(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "reruza: %s\n", bytes.constData());
}

// What the engine asks of a window, for a terminal: the host is the
// command's, messages go to standard error, the rest does nothing.
class CommandLineFrame : public FrameInterface {
public:
    explicit CommandLineFrame(QString host) : m_host(std::move(host)) {}

    QString hostBoxText() const override { return m_host; }
    void ReturnFocusToHostBox() override {}
    void ShowMessage(const QString &, const QString &text, MessageKind) override { printError(text); }
    void showPlainMessage(const QString &text, PlainBoxIcon) override { printError(text); }
    bool BalloonTipsEnabled() const override { return false; }
    bool showHostBoxBalloon(const QString &title, const QString &text) override
    {
        printError(title + QStringLiteral(": ") + text);
        return true;
    }
    // Never asked: the command line has no balloon tips.
    bool showAlertBalloon(const QString &, const QString &) override { return false; }
    void RefreshBars() override {}
    void AddHostOnUse(const QString &) override {}
    void beep() override {}
    void setMainWindowTitle(const QString &) override {}

private:
    QString m_host;
};

// Records every event into the report and counts the run's ends (a
// continuous ping's cycles, a repeated trace's rounds).
class RecordingSink : public ProbeEventSink {
public:
    explicit RecordingSink(ReportRecorder &recorder) : m_recorder(recorder) {}

    std::function<void()> onRunEnd; // UI thread, after the end was recorded

    std::function<void()> prepare(const ProbeEvent &event) override
    {
        return [this, event] { take(event); };
    }
    QString show(const ProbeEvent &event) override
    {
        take(event);
        return QString();
    }

private:
    void take(const ProbeEvent &event)
    {
        m_recorder.record(event);
        if (std::holds_alternative<RunEndEvent>(event) && onRunEnd)
            onRunEnd();
    }

    ReportRecorder &m_recorder;
};

// SIGINT through a pipe: the handler only writes a byte; the event loop
// reads it and cancels the run.
int g_signalPipe[2] = {-1, -1};

extern "C" void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void applyCommand(ProbeSettings &settings, const ReportCommand &command)
{
    settings.m_nPackets = command.count;
    settings.m_nTimeout = command.timeoutSeconds;
    settings.m_nHops = command.hops;
    settings.m_nContInterval = command.intervalSeconds;
    settings.m_bTraceDNS = command.names;
    settings.m_bVerbose = true;
    settings.m_bStatistics = true;
    settings.m_bBeep = false;
    settings.m_bLogging = false;
    const bool repeated = command.rounds > 1;
    settings.m_bContinuous = repeated && command.kind == RunReport::Kind::Ping;
    settings.m_bTraceContinuous = repeated && command.kind == RunReport::Kind::Trace;
    // The protocols' numbers are the option's (0 ICMP echo, 1 UDP, 2 TCP);
    // a TCP trace goes to --port, 443 unless given.
    settings.m_nProbeProtocol = int(command.protocol);
    if (command.port)
        settings.m_nProbePort = *command.port;
    switch (command.ip) {
    case ReportCommand::IpFamily::Automatic: settings.m_nIpVersion = int(IpVersion::Automatic); break;
    case ReportCommand::IpFamily::V4: settings.m_nIpVersion = int(IpVersion::V4Only); break;
    case ReportCommand::IpFamily::V6: settings.m_nIpVersion = int(IpVersion::V6Only); break;
    }
}

} // namespace

int ReportRun::run(const ReportCommand &command)
{
    if (command.protocol == RunReport::Protocol::Udp && command.port) {
        // A port with a listener would not answer: UDP probes go to the
        // traceroute ports, 33434 upward.
        printError(QStringLiteral("--port: UDP probes go to port 33434 upward; --port is for tcp"));
        return int(ReportExitStatus::Failed);
    }

    ReportRecorder recorder;
    recorder.setOptions(command.reportOptions());
    if (command.kind == RunReport::Kind::Lookup)
        recorder.expectLookup(command.host);
    RecordingSink sink(recorder);
    CommandLineFrame frame(command.host);
    platform::EchoService echo;
    ProbeController controller(frame, sink, echo);
    applyCommand(controller.settings(), command);

    // Stops the run as the window's cancel does (the same command again).
    bool cancelled = false;
    const auto cancel = [&] {
        if (cancelled || !controller.state().anyOperation())
            return;
        cancelled = true;
        switch (command.kind) {
        case RunReport::Kind::Ping: controller.OnPing(); break;
        case RunReport::Kind::Trace: controller.OnTrace(); break;
        case RunReport::Kind::Lookup: controller.CancelLookup(); break;
        }
    };

    int ends = 0;
    sink.onRunEnd = [&] {
        if (command.rounds > 1 && ++ends >= command.rounds)
            QTimer::singleShot(0, &controller, cancel);
    };

    std::unique_ptr<QSocketNotifier> interrupts;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        interrupts = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(interrupts.get(), &QSocketNotifier::activated, &controller, [&] {
            char bytes[16];
            while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            cancel();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }

    QTimer::singleShot(0, &controller, [&] {
        switch (command.kind) {
        case RunReport::Kind::Ping: controller.OnPing(); break;
        case RunReport::Kind::Trace: controller.OnTrace(); break;
        case RunReport::Kind::Lookup: controller.OnLookup(); break;
        }
    });
    // The end of the operation is no event: look for it between events.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, &controller, [&] {
        if (!controller.state().anyOperation() && !controller.workerAlive())
            QCoreApplication::quit();
    });
    QTimer::singleShot(0, &controller, [&] { idle.start(20); });
    QCoreApplication::exec();

    // No socket: the engine's message box, which names the fix, went to
    // standard error already (CommandLineFrame).
    const RunReport report = recorder.report();
    const QByteArray bytes = reportBytes(report, command.format);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return int(reportExitStatus(report.outcome));
}
