#include "engine/PingWorker.h"

#include "engine/PingRequestLoop.h"
#include "engine/RunContext.h"
#include "settings/ProbeSettings.h"

namespace {

int runPing(RunContext &run)
{
    RunEchoHandle handle(run);
    if (!handle.valid())
        return 1;

    PingCounts counts;
    PingRequestLoop(run, handle.get(), counts).run();
    if (run.settings.m_bBeep == 1)
        run.reports.beep();
    return 0;
}

} // namespace

int PingWorker(RunContext &run)
{
    // Both results lead to the report below: without it the controller would keep the ping marked
    // as running.
    const int result = runPing(run);
    // The handle is closed by now (a stable flow's closes with the run); the
    // controller ends the operation.
    run.reports.finished(run);
    return result;
}
