#pragma once

#include "output/report/ReportFormat.h"
#include "output/report/RunReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <variant>

// The command line that runs one probe without a window and prints its
// report:
//
//   reruza --report ping|trace|lookup HOST [options]
//
// parsed by a pure function into a ReportCommand or a UsageError, before
// any application object exists (the program decides by asksForReport
// whether to load a GUI at all). A value follows its option as the next
// argument or after "=" ("--count 3", "--count=3"); "--" ends the options.
// Every option may be given once; one that does not apply to the kind of
// run ("--hops" for a ping) is an error rather than ignored, so a script
// learns of its mistake. "--help" or "--version" anywhere before a "--"
// wins over everything else, errors included.
//
// Defaults and ranges are the program's options' own (settings/Options.def:
// Packets, Timeout, Hops, the continuous interval), not the values stored
// by the window, so a script gives the same run on every machine.

// The exit status of `reruza --report`.
enum class ReportExitStatus : int {
    Reached = 0,    // the host answered (see RunReport::Outcome)
    NotReached = 1, // the run ended without an answer from the host
    Failed = 2,     // bad arguments, or no permission to probe (no socket)
};
ReportExitStatus reportExitStatus(RunReport::Outcome outcome);

struct ReportCommand {
    enum class Action { Run, Help, Version };
    enum class IpFamily { Automatic, V4, V6 };

    Action action = Action::Run;
    RunReport::Kind kind = RunReport::Kind::Ping;
    QString host;
    int count = 5;           // --count: a ping's echoes per round, 1..5000
    int timeoutSeconds = 5;  // --timeout: 1..99
    int hops = 30;           // --hops: a trace's hop limit, 1..255
    int intervalSeconds = 2; // --interval: between rounds, 1..99
    int rounds = 1;          // --rounds: a ping's cycles or a trace's rounds, 1..5000
    IpFamily ip = IpFamily::Automatic;       // --ip 4|6
    RunReport::Protocol protocol = RunReport::Protocol::Icmp; // --protocol, a trace's
    std::optional<quint16> port;             // --port 1..65535, UDP and TCP only; none: the protocol's usual one
    ReportFormat format = ReportFormat::Text; // --format
    bool names = false;                      // --names: a trace's hop names

    // The options that shape a run of this kind, as the report lists them
    // (RunReport::options): numbers as ints, --names as a bool.
    QList<RunReport::Option> reportOptions() const;
};

struct UsageError {
    QString message; // one line, without the program's name
    ReportExitStatus exitStatus = ReportExitStatus::Failed;
};

// `arguments` as QCoreApplication::arguments() gives them: the program first.
std::variant<ReportCommand, UsageError> parseReportCommandLine(const QStringList &arguments);
// Whether the command line asks for a report ("--report" among its arguments).
bool asksForReport(const QStringList &arguments);
// The text --help prints, exit statuses included.
QString reportUsageText(const QString &programName = QStringLiteral("reruza"));
