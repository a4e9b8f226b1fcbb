#!/usr/bin/env bash
# Runs one libFuzzer target over its sample inputs and what it makes of them:
#
#   tests/fuzz/fuzz_target.sh [--fresh] TARGET_BINARY WORK_DIR [LIBFUZZER_OPTION...]
#
# The options bound the run (-runs=N, -max_total_time=S and the
# random generator's start). The sample inputs are those of tests/fuzz/corpus/ for the target: a .hex file holds bytes as
# pairs of hex digits, annotated ('#' starts a comment), and is written out
# as those bytes; any other file is taken as it is. The RTF targets also get
# one sample per string table entry that holds RTF (res/strings.txt), as the
# Results pane receives it, and the RTF dictionary.
#
# WORK_DIR/corpus keeps the inputs the fuzzer found for the next run
# (--fresh starts it empty). A crash, a leak or an input that takes longer
# than 10 s fails the run; its input is left in WORK_DIR/artifacts.

set -euo pipefail

fresh=0
if [[ ${1:-} == --fresh ]]; then
    fresh=1
    shift
fi
binary=${1:?usage: fuzz_target.sh [--fresh] TARGET_BINARY WORK_DIR [LIBFUZZER_OPTION...]}
work=${2:?usage: fuzz_target.sh [--fresh] TARGET_BINARY WORK_DIR [LIBFUZZER_OPTION...]}
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
target=$(basename "$binary")
[[ -x $binary ]] || { echo "fuzz_target.sh: no fuzz target at $binary" >&2; exit 1; }

# Writes the annotated hex bytes of $1 to $2.
write_hex() {
    local digits
    digits=$(sed -e 's/#.*//' "$1" | tr -d ' \t\r\n')
    if ! [[ $digits =~ ^([0-9a-fA-F]{2})*$ ]]; then
        echo "fuzz_target.sh: $1 is not pairs of hex digits" >&2
        return 1
    fi
    printf '%b' "$(sed 's/../\\x&/g' <<<"$digits")" >"$2"
}

# One sample per string table entry that holds RTF (a backslash), written
# into $1 as the Results pane receives it.
write_string_table_samples() {
    awk -v dir="$1" '
        function flush() { if (name != "" && text ~ /\\/) { printf "{\\rtf1 %s", text > (dir "/" name); close(dir "/" name) } }
        /^@#/ { next }
        /^@[0-9]+ / { flush(); name = $1; sub(/^@/, "", name); text = ""; first = 1; next }
        { text = first ? $0 : text "\n" $0; first = 0 }
        END { flush() }
    ' "$repo/res/strings.txt"
}

options=()
case $target in
rtf_reader_fuzzer | results_document_fuzzer)
    # (The document target reads an input's first byte as the writer's
    # style; the RTF samples serve it all the same.)
    corpus=rtf
    options=(-dict="$here/rtf.dict")
    ;;
settings_import_fuzzer) corpus=settings_import ;;
icmp_packet_fuzzer) corpus=icmp_packet ;;
icmp_extension_fuzzer) corpus=icmp_extension ;;
probe_request_fuzzer) corpus=probe_request ;;
*)
    echo "fuzz_target.sh: no sample inputs are known for $target" >&2
    exit 1
    ;;
esac

samples=$work/samples
rm -rf "$samples"
mkdir -p "$samples" "$work/artifacts"
[[ $fresh -eq 0 ]] || rm -rf "$work/corpus"
mkdir -p "$work/corpus"
for sample in "$here/corpus/$corpus"/*; do
    case $sample in
    *.hex) write_hex "$sample" "$samples/$(basename "$sample" .hex)" ;;
    *) cp "$sample" "$samples/" ;;
    esac
done
[[ $corpus != rtf ]] || write_string_table_samples "$samples"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
# New finds go into the first folder: the sample inputs stay as they are.
if ! "$binary" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "${options[@]}" "$@" "$work/corpus" "$samples"; then
    echo "fuzz_target.sh: $target failed; its input is in $work/artifacts" >&2
    exit 1
fi
