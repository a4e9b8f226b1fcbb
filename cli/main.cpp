// reruza-report: the probe engine without a window, for shells and scripts.
// It links Qt Core alone: no GUI library is loaded, so it runs without a
// display and nothing a GUI library reads from the environment comes in.
#include "cli/ReportRun.h"
#include "platform/IcmpPrivilege.h"

#include <QCoreApplication>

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
