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

    run.reports.event(makeRunEvent<RunStartEvent>(run.tag(), run.shownDetail()));
    PingCounts counts;
    PingRequestLoop loop(run, handle.get(), counts);
    loop.run();

    auto end = makeRunEvent<RunEndEvent>(run.tag(), run.shownDetail());
    end.ending = loop.stopped() ? RunEndEvent::Ending::Stopped : RunEndEvent::Ending::Completed;
    end.closeAsked = run.stop.closing();
    end.counts = counts;
    run.reports.event(std::move(end));
    if (run.settings.m_bBeep == 1)
        run.reports.beep();
    return 0;
}

} // namespace

int PingWorker(RunContext &run)
{
    const int result = runPing(run);
    // The handle is closed by now; the controller ends the operation.
    run.reports.finished(run);
    return result;
}
