#include "engine/ContinuousPingWorker.h"

#include "engine/PingRequestLoop.h"
#include "engine/RunContext.h"
#include "settings/ProbeSettings.h"

namespace {

int runCycle(RunContext &run)
{
    RunEchoHandle handle(run);
    if (!handle.valid())
        return 1;

    // Only this cycle writes the run's totals; the controller reads them
    // after the cycle's last report or while no cycle runs. The run's
    // summary is the controller's, when the whole run ends.
    PingRequestLoop(run, handle.get(), *run.totals).run();
    // After every cycle.
    if (run.settings.m_bBeep == 1)
        run.reports.beep();
    return 0;
}

} // namespace

int ContinuousPingWorker(RunContext &run)
{
    const int result = runCycle(run);
    run.reports.finished(run);
    return result;
}
