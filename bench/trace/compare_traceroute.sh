#!/usr/bin/env bash
# Times a trace through the engine (trace_bench: the probe controller and the
# real echo service, no window) against `traceroute -I -n -q 1` with its
# defaults, in the same run, on three paths of the namespace testbed, and
# prints the hop rows of both and the ratios of the times (ours /
# traceroute's; target: at most 1.0 for the trace alone):
#
#   silent router       h1 - r1 - r2 - r3 - r4 - h4, r3 sends no time-exceeded;
#                       ReRuza with a 1 s time-out, as measured in the issue
#   silent destination  the same chain, h4 drops echo requests; ReRuza with
#                       its defaults (30 hops, 5 s)
#   blackholed address  198.18.6.1, dropped by r3 without an answer; ReRuza with
#                       its defaults
#
# The trace one hop after the other (fast trace off) is timed on the silent
# router chain too, for reference; on the silent destination it would take
# over two minutes.
#
# A second trace_bench (a build of the base of a change, say) is timed in
# the same rounds, between the two, with its own ratios.
#
# Then the probe protocols side by side, fast trace on, each beside
# traceroute's comparable mode (ICMP: -I; UDP: its default, one port further
# per probe, beside ReRuza's stable and varying UDP flows; TCP: -T -p 443,
# beside ReRuza's stable and varying TCP flows), interleaved in every round:
#
#   chain               h4 answers every protocol (port unreachable, RST)
#   silent-router       the same chain, r3 sends no time exceeded; ReRuza
#                       with a 1 s time-out, as above
#   firewalled          h5 drops ICMP echo requests and UDP, accepts TCP 443:
#                       a silent destination for ICMP and UDP
#   blackhole           the blackholed address, for every protocol
#
# with the defaults (30 hops, 5 s) unless said, over IPv4 and IPv6 (the same
# hosts' 2001:db8: twins), and a table of the figures at the end.
# PROTOCOLS_ONLY=1 times only these; PROTOCOL_ROUNDS (default 3) sets their
# rounds, PROTOCOL_FAMILIES ("4 6") their address families, PROTOCOL_PATHS
# (all of the above; empty: none) their paths.
#
# Usage: compare_traceroute.sh [path/to/trace_bench [path/to/baseline]]
# (as root: namespaces; build them without sanitizers, e.g. by scripts/bench.sh)
set -eu

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench=${1:-build/bench/bench/trace/trace_bench}
baseline=${2:-}
rounds=3

if [[ $(id -u) -ne 0 ]]; then
    echo "compare_traceroute.sh: needs root (network namespaces)" >&2
    exit 77
fi
for program in "$bench" ${baseline:+"$baseline"}; do
    if [[ ! -x $program ]]; then
        echo "compare_traceroute.sh: no benchmark binary at $program" >&2
        exit 1
    fi
done
command -v traceroute >/dev/null || { echo "compare_traceroute.sh: needs traceroute" >&2; exit 1; }

# Into a testbed of its own (built for this run, removed after it), in h1.
if [[ ${RERUZA_TESTBED:-} != 1 ]]; then
    exec "$here/../../tests/net/testbed/run_in_testbed.sh" "$0" "$(readlink -f "$bench")" \
        ${baseline:+"$(readlink -f "$baseline")"}
fi

chain_host=198.18.11.2
blackhole=198.18.6.1 # tests/net/testbed/Topology.h kBlackholeAddr
firewalled_host=198.18.20.2 # kFirewalledHost, kOpenPort 443
chain_host6=2001:db8:11::2
blackhole6=2001:db8:6::1
firewalled_host6=2001:db8:20::2
protocol_rounds=${PROTOCOL_ROUNDS:-3}
protocol_families=${PROTOCOL_FAMILIES:-4 6}
protocol_paths=${PROTOCOL_PATHS-chain silent-router firewalled blackhole}

# filter ROLE RULE / unfilter ROLE: a packet filter rule in one namespace
# (either family).
filter() {
    ip netns exec "${RERUZA_TESTBED_PREFIX}$1" nft -f - <<<"table inet rzbench { chain c { $2 }; }"
}
unfilter() {
    ip netns exec "${RERUZA_TESTBED_PREFIX}$1" nft delete table inet rzbench
}

now_ns() { date +%s%N; }

# run_timed OUTFILE COMMAND...: runs the command, prints its wall time in ms.
run_timed() {
    local out=$1 start
    shift
    start=$(now_ns)
    "$@" >"$out" 2>&1 || true
    echo $(( ($(now_ns) - start) / 1000000 ))
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# traceroute's rows in trace_bench's form: "hop address" or "hop *".
traceroute_rows() {
    awk '/^ *[0-9]+ / { printf "%s%s %s", sep, $1, $2; sep = ", " } END { print "" }' "$1"
}

# ratios LABEL ROUND OUTFILE MS THEIRS_MS: the ratios of a trace_bench's
# whole process, and of the trace alone (the command to "Ready", as in the
# window), to traceroute's process.
ratios() {
    awk -v l="$1" -v r="$2" -v e="$(sed -n 's/^elapsed_ms //p' "$3")" -v o="$4" -v t="$5" 'BEGIN {
        printf "round %d: %-8s %6d ms, trace alone %6d ms; traceroute %6d ms; ratios %.2f, trace alone %.2f\n",
            r, l, o, e, t, o / t, e / t
    }'
}

# compare NAME ROUNDS HOST TRACE_BENCH_ARGS...
compare() {
    local name=$1 count=$2 host=$3 round ours base theirs
    shift 3
    echo "== $name"
    for ((round = 1; round <= count; ++round)); do
        ours=$(run_timed "$tmp/ours" "$bench" "$host" "$@")
        if [[ -n $baseline ]]; then
            base=$(run_timed "$tmp/base" "$baseline" "$host" "$@")
        fi
        theirs=$(run_timed "$tmp/theirs" traceroute -I -n -q 1 "$host")
        if [[ $round -eq 1 ]]; then
            echo "ReRuza     $(grep '^rows:' "$tmp/ours")"
            if [[ -n $baseline ]]; then
                echo "baseline   $(grep '^rows:' "$tmp/base")"
            fi
            echo "traceroute rows: $(traceroute_rows "$tmp/theirs")"
        fi
        ratios ReRuza "$round" "$tmp/ours" "$ours" "$theirs"
        if [[ -n $baseline ]]; then
            ratios baseline "$round" "$tmp/base" "$base" "$theirs"
        fi
    done
}

# The protocols' modes: a name, trace_bench's arguments, traceroute's.
protocol_modes=(
    "ICMP|--protocol icmp|-I"
    "UDP stable|--protocol udp|"
    "UDP varying|--protocol udp --varying-flows|"
    "TCP stable|--protocol tcp --port 443|-T -p 443"
    "TCP varying|--protocol tcp --port 443 --varying-flows|-T -p 443"
)

# compare_protocols NAME HOST [TRACE_BENCH_ARGS...]: every protocol mode in
# each round, ours then traceroute's; the figures go to $tmp/figures for the
# table.
compare_protocols() {
    local name=$1 host=$2 round mode label our_args their_args ours theirs
    local -a args tr_args
    shift 2
    echo "== $name"
    for ((round = 1; round <= protocol_rounds; ++round)); do
        for mode in "${protocol_modes[@]}"; do
            IFS='|' read -r label our_args their_args <<<"$mode"
            read -r -a args <<<"$our_args"
            read -r -a tr_args <<<"$their_args"
            ours=$(run_timed "$tmp/ours" "$bench" "$host" "${args[@]}" "$@")
            theirs=$(run_timed "$tmp/theirs" traceroute "${tr_args[@]}" -n -q 1 "$host")
            if [[ $round -eq 1 ]]; then
                echo "$label: ReRuza     $(grep '^rows:' "$tmp/ours")"
                echo "$label: traceroute rows: $(traceroute_rows "$tmp/theirs")"
            fi
            ratios "$label" "$round" "$tmp/ours" "$ours" "$theirs"
            printf '%s|%s|%s|%s\n' "$name" "$label" "$(sed -n 's/^elapsed_ms //p' "$tmp/ours")" "$theirs" \
                >>"$tmp/figures"
        done
    done
}

# The figures of compare_protocols: per path and mode, the trace alone in
# every round, traceroute's, and the ratio of the medians.
protocol_table() {
    echo "== protocols: trace alone (ms, each round) | traceroute (ms, each round) | ratio of medians"
    awk -F'|' '
        function median(list,   n, v, i, j, t) {
            n = split(list, v, " ")
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        { key = $1 "|" $2; if (!(key in ours)) order[++count] = key; ours[key] = ours[key] " " $3; theirs[key] = theirs[key] " " $4 }
        END {
            for (i = 1; i <= count; ++i) {
                split(order[i], k, "|")
                printf "%-44s %-12s %-22s | %-22s | %.2f\n", k[1], k[2], ours[order[i]], theirs[order[i]],
                    median(ours[order[i]]) / median(theirs[order[i]])
            }
        }' "$tmp/figures"
}

if [[ ${PROTOCOLS_ONLY:-0} != 1 ]]; then
filter r3 "type filter hook output priority 0; icmp type time-exceeded drop;"
compare "silent router (r3), time-out 1 s" "$rounds" "$chain_host" --timeout 1
echo "-- the same, fast trace off"
run_timed "$tmp/seq" "$bench" "$chain_host" --timeout 1 --one-by-one >/dev/null
grep -E '^(rows|elapsed_ms)' "$tmp/seq"
unfilter r3

filter h4 "type filter hook input priority 0; icmp type echo-request drop;"
compare "silent destination (h4), defaults (30 hops, 5 s)" 1 "$chain_host"
unfilter h4

compare "blackholed address ($blackhole), defaults (30 hops, 5 s)" "$rounds" "$blackhole"
fi

# h4 is a host, not one of the testbed's routers, and limits its ICMP errors
# as Linux does by default (net.ipv4.icmp_ratelimit 1000 ms with a burst of
# 6 per peer, and net.ipv6.icmp.ratelimit): a UDP trace's port unreachable
# answers are among them. A trace sends the destination a burst of probes
# (17 on this chain), so the runs that follow one another here would share
# its few tokens and the later one would lose its answers; each run gets a
# full allowance instead, as a trace started by hand does.
ip netns exec "${RERUZA_TESTBED_PREFIX}h4" sysctl -q -w net.ipv4.icmp_ratelimit=0 net.ipv6.icmp.ratelimit=0
for family in $protocol_families; do
    if [[ $family == 6 ]]; then
        chain=$chain_host6 firewalled=$firewalled_host6 blackholed=$blackhole6
    else
        chain=$chain_host firewalled=$firewalled_host blackholed=$blackhole
    fi
    for path in $protocol_paths; do
        case $path in
        chain) compare_protocols "chain host ($chain), defaults" "$chain" ;;
        silent-router)
            filter r3 "type filter hook output priority 0; icmp type time-exceeded drop; icmpv6 type time-exceeded drop;"
            compare_protocols "silent router (r3) to $chain, time-out 1 s" "$chain" --timeout 1
            unfilter r3
            ;;
        firewalled) compare_protocols "firewalled host ($firewalled), defaults" "$firewalled" ;;
        blackhole) compare_protocols "blackholed address ($blackholed), defaults" "$blackholed" ;;
        *) echo "compare_traceroute.sh: no path $path" >&2 ;;
        esac
    done
done
if [[ -s $tmp/figures ]]; then
    protocol_table
fi
