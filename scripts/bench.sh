#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised in build/bench and runs every
# benchmark program once. Arguments are passed to each program
# (e.g. --benchmark_filter=Append --benchmark_repetitions=5).

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/deps.sh
cmake -S . -B build/bench -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DRERUZA_SANITIZE=OFF \
    -DRERUZA_BUILD_TESTS=OFF -DRERUZA_BUILD_BENCH=ON
cmake --build build/bench -j2

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mapfile -t programs < <(find build/bench/bench -type f -executable -not -path '*/CMakeFiles/*' | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
    echo "bench.sh: no benchmark programs were built" >&2
    exit 1
fi
for program in "${programs[@]}"; do
    echo "== $program"
    "$program" "$@"
done
