#pragma once

#include "output/report/ReportCommandLine.h"

#include <QByteArray>

// Runs one ReportCommand without a window: a probe controller on this
// thread's event loop (a QCoreApplication must exist), its events recorded
// into a report, which is printed to standard output when the run ends.
// Messages of the engine go to standard error. SIGINT stops the run as a
// cancel does, and the report of what was done is printed all the same.
namespace ReportRun {

// The exit status (ReportExitStatus).
int run(const ReportCommand &command);

} // namespace ReportRun
