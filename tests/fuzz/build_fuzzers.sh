#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of their own:
#
#   tests/fuzz/build_fuzzers.sh BUILD_DIR [TARGET...]
#
# Only the targets (default: all of them, the CMake target `fuzzers`) and the
# libraries they link are built; the libraries get the fuzzer's coverage
# instrumentation, the targets add its main. The binaries land in
# BUILD_DIR/tests/fuzz. The program's own build (GCC) runs this as the test
# fuzz.build before the smoke runs.

set -euo pipefail

build=${1:?usage: build_fuzzers.sh BUILD_DIR [TARGET...]}
shift
targets=("${@:-fuzzers}")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

command -v clang++ >/dev/null || {
    echo "build_fuzzers.sh: clang++ is needed for libFuzzer (scripts/deps.sh installs clang)" >&2
    exit 1
}

cmake -G Ninja -S "$repo" -B "$build" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRERUZA_SANITIZE=ON -DRERUZA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j"${RERUZA_FUZZ_JOBS:-2}" --target "${targets[@]}"
