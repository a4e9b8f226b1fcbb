#!/usr/bin/env bash
# Runs the fuzz targets (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) for a bounded time each: the RTF reader, the
# Results document, the settings import's decoder and the ICMP reply
# parsers. Not part of ctest.
#
#   tests/fuzz/run_fuzz.sh SECONDS [BUILD_DIR]
#
# Builds the targets with clang in BUILD_DIR (default: build-fuzz in the
# repository), starts the RTF corpora with the RTF templates of
# res/strings.txt and the others with a few well-formed inputs written here,
# and runs every target for SECONDS (RERUZA_FUZZ_TARGETS="a b" picks some).
# An input that takes longer than 10 s counts as a hang. Exits non-zero when a target finds a crash, a hang or a
# leak; the reproducer is left in BUILD_DIR/fuzz/artifacts.

set -euo pipefail

seconds=${1:?usage: run_fuzz.sh SECONDS [BUILD_DIR]}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "run_fuzz.sh: SECONDS must be a positive number" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$repo/build-fuzz}
read -r -a targets <<<"${RERUZA_FUZZ_TARGETS:-rtf_reader_fuzzer results_document_fuzzer settings_import_fuzzer icmp_packet_fuzzer}"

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

# Well-formed seeds for the binary targets. Settings import: records of the
# documented payload (type, key length, key, value). ICMP: the first byte
# picks the parser (0 IPv4 packet, 1 ICMP message, 2 error-queue header);
# the target writes the ICMP checksum itself.
seeds=$work/seeds
mkdir -p "$seeds/settings_import_fuzzer" "$seeds/icmp_packet_fuzzer"
printf '\x01\x00\x0fOptions/Packets\x00\x00\x00\x04\x02\x00\x0bMRU/Address\x00\x00\x00\x09127.0.0.1' \
    >"$seeds/settings_import_fuzzer/options"
printf '\x02\x00\x1dHost Names/IP Addresses/a.b.c\x00\x00\x00\x05a.b.c' >"$seeds/settings_import_fuzzer/host"
printf '\x01\x00\x00\x00\x00\x12\x34\x00\x01abcdefgh' >"$seeds/icmp_packet_fuzzer/echo_reply"
printf '\x00\x45\x00\x00\x24\x00\x00\x00\x00\x40\x01\x00\x00\x7f\x00\x00\x01\x7f\x00\x00\x01\x00\x00\x00\x00\x12\x34\x00\x01abcdefgh' \
    >"$seeds/icmp_packet_fuzzer/ip_echo_reply"
printf '\x01\x0b\x00\x00\x00\x00\x00\x00\x00\x45\x00\x00\x1c\x00\x00\x00\x00\x01\x01\x00\x00\x7f\x00\x00\x01\xc6\x12\x00\x01\x08\x00\x00\x00\x12\x34\x00\x01' \
    >"$seeds/icmp_packet_fuzzer/time_exceeded"
printf '\x02\x08\x00\x00\x00\x12\x34\x00\x01' >"$seeds/icmp_packet_fuzzer/quoted_echo"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$repo/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
status=0
for target in "${targets[@]}"; do
    corpus=$work/corpus/$target
    mkdir -p "$corpus"
    echo "run_fuzz.sh: $target for ${seconds}s"
    # (The document target reads an input's first byte as the writer's
    # style; the samples serve it all the same.)
    case $target in
    rtf_reader_fuzzer | results_document_fuzzer) inputs=(-dict="$repo/tests/fuzz/rtf.dict" "$corpus" "$samples") ;;
    *) inputs=("$corpus" "$seeds/$target") ;;
    esac
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" "${inputs[@]}"; then
        echo "run_fuzz.sh: $target failed; see $work/artifacts" >&2
        status=1
    fi
done
exit $status
