// Runs one trace through the probe controller and the real echo service,
// as the window would start it, and prints how long it took (from the
// command to the controller's "Ready") and the hop rows it wrote. Settings
// are the program's defaults unless given.
//
//   trace_bench [HOST] [--timeout SECONDS] [--hops N] [--one-by-one] [--raw]
//               [--protocol icmp|udp|tcp] [--port N] [--varying-flows]
//
// --protocol, --port and --varying-flows set the options Protocol, Port
// and StableFlows as the Options pane does (ICMP echo, port 443 and stable
// flows unless given).
//
// Without a host (as scripts/bench.sh runs every program, with arguments
// meant for the others, which are ignored) it traces 127.0.0.1. Exit code 0
// after a trace, 2 for bad arguments, 77 when no echo handle can be made.

#include "tests/support/ControllerRig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr const char *Usage = "usage: trace_bench [HOST] [--timeout SECONDS] [--hops N] [--one-by-one] [--raw]\n"
                              "                   [--protocol icmp|udp|tcp] [--port N] [--varying-flows]\n";

// The option Protocol's value for its name on the command line.
std::optional<platform::ProbeProtocol> protocolNamed(const QString &name)
{
    if (name == QLatin1String("icmp"))
        return platform::ProbeProtocol::Icmp;
    if (name == QLatin1String("udp"))
        return platform::ProbeProtocol::Udp;
    if (name == QLatin1String("tcp"))
        return platform::ProbeProtocol::Tcp;
    return std::nullopt;
}

// "hop address" of every reply row; "hop *" for a red row.
QStringList hopRows(const RecordingSinks &sinks)
{
    static const QRegularExpression reply(QStringLiteral(R"(\\pard\\intbl \{ (\d+)\}\\cell \{ ([\d.:a-fA-F]+)\})"));
    static const QRegularExpression failed(QStringLiteral(R"(\\pard\\intbl  (\d+) \\cell  )"));
    QStringList rows;
    for (const QString &fragment : sinks.fragments()) {
        if (const auto row = reply.match(fragment); row.hasMatch())
            rows.append(row.captured(1) + ' ' + row.captured(2));
        else if (const auto silent = failed.match(fragment); silent.hasMatch())
            rows.append(silent.captured(1) + " *");
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    args.removeIf([](const QString &arg) { return arg.startsWith(QLatin1String("--benchmark")); });
    const QString host = args.isEmpty() || args.first().startsWith('-') ? QStringLiteral("127.0.0.1")
                                                                        : args.takeFirst();
    int timeout = -1;
    int hops = -1;
    bool fast = true;
    bool stableFlows = true;
    auto protocol = platform::ProbeProtocol::Icmp;
    int port = -1;
    auto kind = platform::EchoSocketKind::Automatic;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--one-by-one")
            fast = false;
        else if (option == "--raw")
            kind = platform::EchoSocketKind::Raw;
        else if (option == "--timeout" && !args.isEmpty())
            timeout = args.takeFirst().toInt();
        else if (option == "--hops" && !args.isEmpty())
            hops = args.takeFirst().toInt();
        else if (option == "--port" && !args.isEmpty())
            port = args.takeFirst().toInt();
        else if (option == "--varying-flows")
            stableFlows = false;
        else if (const auto named = option == "--protocol" && !args.isEmpty() ? protocolNamed(args.takeFirst())
                                                                             : std::nullopt)
            protocol = *named;
        else {
            std::fprintf(stderr, "trace_bench: bad argument %s\n%s", qPrintable(option), Usage);
            return 2;
        }
    }

    ControllerRig rig(kind);
    std::string why;
    if (!rig.start(&why)) {
        std::fprintf(stderr, "trace_bench: %s\n", why.c_str());
        return 77;
    }
    ProbeSettings &settings = rig.controller->settings();
    if (timeout > 0)
        settings.m_nTimeout = timeout;
    if (hops > 0)
        settings.m_nHops = hops;
    settings.m_fastTrace = fast;
    settings.m_nProbeProtocol = int(protocol);
    if (port > 0)
        settings.m_nProbePort = port;
    settings.m_bStableFlows = stableFlows;

    rig.frame.host = host;
    QElapsedTimer clock;
    clock.start();
    rig.controller->OnTrace();
    // The worker's reports are served at once, as the window's event loop
    // does; the poll only notices the end. The longest trace: 2 x 1.5 s
    // contact and 255 hops of 99 s.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (rig.idle())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(std::chrono::minutes(30), &loop, &QEventLoop::quit);
    loop.exec();
    const bool ended = rig.idle();
    const qint64 elapsed = clock.elapsed();

    std::printf("rows: %s\n", qPrintable(hopRows(rig.sinks).join(QStringLiteral(", "))));
    std::printf("elapsed_ms %lld%s\n", static_cast<long long>(elapsed), ended ? "" : " (did not end)");
    return ended ? 0 : 1;
}
