// Memory of the shown Results pane. Rounds of 20,000 ping rows, each ended
// by Clear All Text: the resident memory after each round must stay flat,
// since an emptied pane holds nothing of the rows before. And the pane full
// up to just below its largest purge limit (5 MB of text): what the window
// holds at most. Reports figures only (MB of resident memory, the
// document's count of text formats).

#include "PaneUnderTest.h"

#include "ui/results/ResultsTextView.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace ResultsBench;

constexpr int rounds = 10;
constexpr int rowsPerRound = 20000;

qsizetype formatCount(CStatusViewPane &pane)
{
    pane.flushPendingOutput();
    return pane.textView()->document()->allFormats().size();
}

void BM_ClearAllRounds(benchmark::State &state)
{
    for (auto _ : state) {
        PaneUnderTest rig;
        double lowest = 0, highest = 0;
        for (int round = 1; round <= rounds; ++round) {
            int written = 0;
            rig.fill([&] { return written++ < rowsPerRound; });
            state.counters["formatsFull"] = double(formatCount(rig.pane()));
            rig.pane().OnEditClear();
            QApplication::processEvents();
            const double resident = residentMegabytes();
            state.counters["residentMB_" + std::to_string(round)] = resident;
            lowest = round == 1 ? resident : std::min(lowest, resident);
            highest = std::max(highest, resident);
        }
        state.counters["formatsAfterClear"] = double(formatCount(rig.pane()));
        // 1.0 is perfectly flat; the pane is meant to stay within 1.10.
        state.counters["highestToLowest"] = highest / lowest;
    }
}

void BM_PaneBelowPurgeLimit(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMegabytes();
        PaneUnderTest rig;
        rig.fill([&] { return rig.pane().resultsTextSize() < purgeLimitBytes - headroomBytes; });
        state.counters["residentMB"] = residentMegabytes();
        state.counters["paneMB"] = residentMegabytes() - before;
        state.counters["textBytes"] = double(rig.pane().resultsTextSize());
        state.counters["formats"] = double(formatCount(rig.pane()));
    }
}

// The full pane first, while the process has not yet grown for other runs.
BENCHMARK(BM_PaneBelowPurgeLimit)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearAllRounds)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
