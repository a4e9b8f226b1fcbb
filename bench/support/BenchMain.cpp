// The Google Benchmark main of the benchmark programs, built once per Qt
// application class (see tests/support/HeadlessApp.h).

#include "tests/support/HeadlessApp.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    prepareHeadless();
    HeadlessApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
