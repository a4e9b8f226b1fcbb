#include "engine/ContinuousPingWorker.h"

#include "engine/AddressTableRows.h"
#include "engine/PingStatistics.h"
#include "engine/PingRequestLoop.h"
#include "engine/RunContext.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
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
    if (run.settings.m_bVerbose && totals.sent == 0)
        run.reports.resultText(
            AddressTableRows::rowTemplate(StringId::PingHeaderRow, run.destination.isV6()), TextStyle::TableHeader);
    PingRequestLoop(run, handle.get(), totals, {/*otherHostStyle*/ TextStyle::Plain, /*quietWhenStopping*/ true})
        .run();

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
