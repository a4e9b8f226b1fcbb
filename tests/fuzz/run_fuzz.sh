#!/usr/bin/env bash
# A fuzzing campaign: every fuzz target (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for SECONDS each: the RTF reader, the Results
# document, the settings import's decoder, the ICMP and ICMPv6 reply
# parsers, the ICMP extension decoder and the probe helper's request
# decoder. The test suite runs the same targets briefly (fuzz.* in ctest).
#
#   tests/fuzz/run_fuzz.sh SECONDS [BUILD_DIR]
#
# Builds the targets with clang in BUILD_DIR (default: build-fuzz in the
# repository, see build_fuzzers.sh) and runs each from its sample inputs (see
# fuzz_target.sh); the corpus each one grows is kept in BUILD_DIR/fuzz for
# the next campaign. RERUZA_FUZZ_TARGETS="a b" picks some. Exits non-zero
# when a target finds a crash, a hang or a leak; the reproducer is left in
# BUILD_DIR/fuzz/<target>/artifacts.

set -euo pipefail

seconds=${1:?usage: run_fuzz.sh SECONDS [BUILD_DIR]}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "run_fuzz.sh: SECONDS must be a positive number" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${2:-$here/../../build-fuzz}
read -r -a targets <<<"${RERUZA_FUZZ_TARGETS:-}"

bash "$here/build_fuzzers.sh" "$build" "${targets[@]}"
if [[ ${#targets[@]} -eq 0 ]]; then
    for binary in "$build"/tests/fuzz/*_fuzzer; do
        targets+=("$(basename "$binary")")
    done
fi

status=0
for target in "${targets[@]}"; do
    echo "run_fuzz.sh: $target for ${seconds}s"
    bash "$here/fuzz_target.sh" "$build/tests/fuzz/$target" "$build/fuzz/$target" \
        -max_total_time="$seconds" || status=1
done
exit $status
