// reruza: the program on the PATH. Asked for a report, it runs the probe
// engine without a window, for shells and scripts; it links Qt Core alone,
// so no GUI library is loaded, it runs without a display, and nothing a GUI
// library reads from the environment comes in. Otherwise it becomes the
// window program.
#include "cli/ReportRun.h"
#include "cli/WindowProgram.h"
#include "platform/IcmpPrivilege.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // As the window does: no capability before any Qt object exists; raw
    // sockets are the probe helper's, which may still gain its own.
    int error = 0;
    if (!platform::IcmpPrivilege::dropEverything(platform::IcmpPrivilege::LaterExec::MayGainFileCapabilities,
                                                 &error)) {
        std::fprintf(stderr, "reruza: cannot drop its capabilities (%s); not starting\n", std::strerror(error));
        return int(ReportExitStatus::Failed);
    }

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool reportHelp = argc == 2 && (arguments[1] == QStringLiteral("--help") ||
                                          arguments[1] == QStringLiteral("--version"));
    if (!asksForReport(arguments) && !reportHelp) {
        WindowProgram::exec(argv);
        std::fprintf(stderr, "reruza: cannot start the window program %s (%s)\n",
                     WindowProgram::path().empty() ? "lib/reruza/reruza-window" : WindowProgram::path().c_str(),
                     std::strerror(errno));
        return 127;
    }
    const auto parsed = parseReportCommandLine(arguments);
    if (const UsageError *usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "reruza: %s\n\n%s", usage->message.toLocal8Bit().constData(),
                     reportUsageText().toLocal8Bit().constData());
        return int(usage->exitStatus);
    }
    const ReportCommand &command = std::get<ReportCommand>(parsed);
    if (command.action == ReportCommand::Action::Help) {
        std::fputs(reportUsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command.action == ReportCommand::Action::Version) {
        std::puts("reruza " RERUZA_PRODUCT_VERSION);
        return 0;
    }
    QCoreApplication app(argc, argv);
    return ReportRun::run(command);
}
