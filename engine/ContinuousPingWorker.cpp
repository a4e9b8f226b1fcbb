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
    // after the cycle's last report or while no cycle runs.
    PingCounts &totals = *run.totals;
    auto start = makeRunEvent<RunStartEvent>(run.tag(), run.shownDetail());
    start.noEchoYet = totals.sent == 0;
    run.reports.event(std::move(start));
    PingRequestLoop loop(run, handle.get(), totals);
    loop.run();

    // The run's summary is the controller's, when the whole run ends.
    auto end = makeRunEvent<RunEndEvent>(run.tag(), run.shownDetail());
    end.ending = loop.stopped() ? RunEndEvent::Ending::Stopped : RunEndEvent::Ending::Completed;
    end.closeAsked = run.stop.closing();
    end.counts = totals;
    run.reports.event(std::move(end));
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
