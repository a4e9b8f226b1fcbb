// Cost of one ping reply row written into the shown Results pane, as the
// pane grows towards its purge limit: the result writer, the RTF reader, the
// row's insertion, the size update and the event processing (layout and
// painting) that follows each write. The time per row must stay flat, or a
// long ping slows the window down as it runs. Reports figures only.
//
// The pane shows a burst of output at the next screen refresh; the
// "EachShown" variants insert and paint every row on its own instead (as
// when rows arrive slower than the screen refreshes). maxUs is the longest
// single write with its event processing: how long the window was busy.

#include "PaneUnderTest.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

using namespace ResultsBench;

void measure(benchmark::State &state, PaneUnderTest &rig, bool eachShown)
{
    QElapsedTimer clock;
    qint64 longest = 0;
    for (auto _ : state) {
        clock.start();
        rig.writeRow();
        if (eachShown)
            rig.pane().flushPendingOutput();
        QApplication::processEvents();
        longest = std::max(longest, clock.nsecsElapsed());
    }
    state.counters["maxUs"] = static_cast<double>(longest) / 1000;
    state.counters["textBytes"] = static_cast<double>(rig.pane().resultsTextSize());
    state.counters["residentMB"] = residentMegabytes();
}

void appendAfter(benchmark::State &state, bool eachShown)
{
    const qint64 rows = state.range(0);
    PaneUnderTest rig;
    qint64 written = 0;
    rig.fill([&] { return written++ < rows; });
    measure(state, rig, eachShown);
}

void appendBelowPurgeLimit(benchmark::State &state, bool eachShown)
{
    PaneUnderTest rig;
    rig.fill([&] { return rig.pane().resultsTextSize() < purgeLimitBytes - headroomBytes; });
    measure(state, rig, eachShown);
    if (rig.pane().resultsTextSize() < purgeLimitBytes - headroomBytes)
        state.SkipWithError("the pane was purged while measuring");
}

void BM_AppendPingRowAfter(benchmark::State &state)
{
    appendAfter(state, false);
}

void BM_AppendPingRowBelowPurgeLimit(benchmark::State &state)
{
    appendBelowPurgeLimit(state, false);
}

void BM_AppendPingRowEachShownAfter(benchmark::State &state)
{
    appendAfter(state, true);
}

void BM_AppendPingRowEachShownBelowPurgeLimit(benchmark::State &state)
{
    appendBelowPurgeLimit(state, true);
}

BENCHMARK(BM_AppendPingRowAfter)->Arg(1000)->Arg(10000)->Iterations(measuredRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendPingRowBelowPurgeLimit)->Iterations(measuredRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendPingRowEachShownAfter)->Arg(1000)->Arg(10000)->Iterations(measuredRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendPingRowEachShownBelowPurgeLimit)->Iterations(measuredRows)->Unit(benchmark::kMicrosecond);

} // namespace
