#include "engine/PingWorker.h"

#include "engine/AddressTableRows.h"
#include "engine/PingRequestLoop.h"
#include "engine/PingStatistics.h"
#include "engine/RunContext.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"

namespace {

int runPing(RunContext &run)
{
    const ProbeSettings &settings = run.settings;
    RunEchoHandle handle(run);
    if (!handle.valid())
        return 1;

    if (settings.m_bVerbose)
        run.reports.resultText(
            AddressTableRows::rowTemplate(StringId::PingHeaderRow, run.destination.isV6()), TextStyle::TableHeader);
    PingCounts counts;
    PingRequestLoop(run, handle.get(), counts, {/*otherHostStyle*/ TextStyle::Failure, /*quietWhenStopping*/ false})
        .run();

    const PingSummaryLine outcome = pingOutcomeLine(counts);
    run.reports.resultText(outcome.text, outcome.style);
    if (settings.m_bStatistics && !run.stop.closing()) {
        for (const PingSummaryLine &line : pingStatisticsLines(counts))
            run.reports.resultText(line.text, line.style);
    }
    if (settings.m_bBeep == 1)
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
