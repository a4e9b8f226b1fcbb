#!/usr/bin/env bash
# Runs the RTF fuzz targets (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time each. Not part of ctest.
#
#   tests/fuzz/run_fuzz.sh SECONDS [BUILD_DIR]
#
# Builds the targets with clang in BUILD_DIR (default: build-fuzz in the
# repository), starts each corpus with the RTF templates of res/strings.txt,
# and runs every target for SECONDS (RERUZA_FUZZ_TARGETS="a b" picks some).
# An input that takes longer than 10 s counts as a hang. Exits non-zero when a target finds a crash, a hang or a
# leak; the reproducer is left in BUILD_DIR/fuzz/artifacts.

set -euo pipefail

seconds=${1:?usage: run_fuzz.sh SECONDS [BUILD_DIR]}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "run_fuzz.sh: SECONDS must be a positive number" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$repo/build-fuzz}
read -r -a targets <<<"${RERUZA_FUZZ_TARGETS:-rtf_reader_fuzzer results_document_fuzzer}"

command -v clang++ >/dev/null || { echo "run_fuzz.sh: clang++ is needed for libFuzzer" >&2; exit 2; }

# Coverage instrumentation for the libraries under test; the targets add
# the fuzzer's own main.
cmake -G Ninja -S "$repo" -B "$build" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRERUZA_SANITIZE=ON -DRERUZA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
ninja -C "$build" -j2 "${targets[@]}"

work=$build/fuzz
samples=$work/samples
mkdir -p "$samples" "$work/artifacts"
# One sample per string table entry that holds RTF (a backslash), written as
# the Results pane receives it.
awk -v dir="$samples" '
    function flush() { if (name != "" && text ~ /\\/) { printf "{\\rtf1 %s", text > (dir "/" name); close(dir "/" name) } }
    /^@#/ { next }
    /^@[0-9]+ / { flush(); name = $1; sub(/^@/, "", name); text = ""; first = 1; next }
    { text = first ? $0 : text "\n" $0; first = 0 }
    END { flush() }
' "$repo/res/strings.txt"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$repo/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
status=0
for target in "${targets[@]}"; do
    corpus=$work/corpus/$target
    mkdir -p "$corpus"
    echo "run_fuzz.sh: $target for ${seconds}s"
    # (The document target reads an input's first byte as the writer's
    # style; the samples serve it all the same.)
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -dict="$repo/tests/fuzz/rtf.dict" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$target-" "$corpus" "$samples"; then
        echo "run_fuzz.sh: $target failed; see $work/artifacts" >&2
        status=1
    fi
done
exit $status
