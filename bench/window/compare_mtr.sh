#!/usr/bin/env bash
# The CPU of a repeated trace through the real window (window_ping_bench
# trace: offscreen, every row rendered, logging on, rounds 1 s apart)
# against `mtr -r -n -c ROUNDS -i 1` on the same path, in the same run: h1 to
# h4 of the namespace testbed (r1 - r2 - r3 - r4 - h4, five hops). Prints
# both CPU times and their ratio (ours / mtr's; target: at most 2).
#
# Ours is the CPU the window used from the Trace command to the end of its
# summary (its start-up is startup_bench's); mtr's is its whole process with
# mtr-packet, as /usr/bin/time reports it. A second window_ping_bench (a
# build of the base of a change, say) runs in the same rounds, between the
# two, with its own ratio.
#
# Usage: compare_mtr.sh [path/to/window_ping_bench [path/to/baseline]]
#   RERUZA_MTR_ROUNDS   trace rounds per run (default 60)
#   RERUZA_MTR_RUNS     interleaved runs of each (default 3)
# (as root: namespaces; build without sanitizers, e.g. a Release build)
# Exit code 77 (skipped) without root or without mtr.
set -eu

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench=${1:-build/release/bench/window/window_ping_bench}
baseline=${2:-}
rounds=${RERUZA_MTR_ROUNDS:-60}
runs=${RERUZA_MTR_RUNS:-3}

if [[ $(id -u) -ne 0 ]]; then
    echo "compare_mtr.sh: skipped, needs root (network namespaces)" >&2
    exit 77
fi
if ! command -v mtr >/dev/null; then
    echo "compare_mtr.sh: skipped, mtr is not installed (apt-get install mtr-tiny)" >&2
    exit 77
fi
[[ -x /usr/bin/time ]] || { echo "compare_mtr.sh: needs /usr/bin/time" >&2; exit 1; }
for program in "$bench" ${baseline:+"$baseline"}; do
    if [[ ! -x $program ]]; then
        echo "compare_mtr.sh: no benchmark binary at $program" >&2
        exit 1
    fi
done

# Into a testbed of its own (built for this run, removed after it), in h1.
if [[ ${RERUZA_TESTBED:-} != 1 ]]; then
    # Each run is about `rounds` seconds, plus the window's start and close.
    programs=2
    [[ -z $baseline ]] || programs=3
    export RERUZA_TESTBED_TIMEOUT=$(( (rounds + 30) * runs * programs + 60 ))
    exec "$here/../../tests/net/testbed/run_in_testbed.sh" "$0" "$(readlink -f "$bench")" \
        ${baseline:+"$(readlink -f "$baseline")"}
fi

host=198.18.11.2 # h4, tests/net/testbed/topology.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# window_seconds OUTFILE PROGRAM: the window's CPU seconds for the trace.
window_seconds() {
    local out=$1
    "$2" trace "$host" "$rounds" >"$out" 2>&1 || true
    grep -E '^rounds [0-9]+$' "$out" | grep -q " $rounds\$" \
        || { echo "compare_mtr.sh: the window did not trace $rounds rounds:" >&2; cat "$out" >&2; exit 1; }
    sed -n 's/^cpu_seconds \([0-9.]*\).*/\1/p' "$out"
}

# mtr_seconds OUTFILE: mtr's CPU seconds (user + system, mtr-packet included).
mtr_seconds() {
    /usr/bin/time -f 'cpu %U %S' -o "$1.time" mtr -r -n -c "$rounds" -i 1 "$host" >"$1" 2>&1 || true
    awk '/^cpu / { printf "%.3f\n", $2 + $3 }' "$1.time"
}

echo "repeated trace of $host ($rounds rounds, 1 s apart), window Graph pane hidden"
for ((run = 1; run <= runs; ++run)); do
    ours=$(window_seconds "$tmp/ours" "$bench")
    if [[ -n $baseline ]]; then
        base=$(window_seconds "$tmp/base" "$baseline")
    fi
    theirs=$(mtr_seconds "$tmp/mtr")
    if [[ $run -eq 1 ]]; then
        echo "mtr's report:"
        sed 's/^/    /' "$tmp/mtr"
    fi
    awk -v r="$run" -v o="$ours" -v t="$theirs" 'BEGIN {
        printf "run %d: ReRuza   CPU %.3f s, mtr %.3f s, ratio %.2f\n", r, o, t, (t > 0 ? o / t : 0) }'
    if [[ -n $baseline ]]; then
        awk -v r="$run" -v o="$base" -v t="$theirs" 'BEGIN {
            printf "run %d: baseline CPU %.3f s, mtr %.3f s, ratio %.2f\n", r, o, t, (t > 0 ? o / t : 0) }'
    fi
done
