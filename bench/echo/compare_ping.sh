#!/bin/sh
# Times 5000 sequential echoes to 127.0.0.1 through EchoService (echo_bench)
# against iputils `ping -f -c 5000 127.0.0.1` in the same run, and the same
# for ::1 against `ping -6 -f -c 5000 ::1`, and prints both wall times and
# their ratio (ours / ping's). Run as root: ping -f and
# the network namespace need it.
#
# Usage: compare_ping.sh [path/to/echo_bench]   (build it without sanitizers)
#
# Both run inside a fresh network namespace of their own, so other traffic
# on the machine does not disturb the figures and nothing outside changes.
# For each family two rounds: raw sockets on both sides (ping_group_range
# "1 0"), then ICMP datagram sockets on both sides (ping_group_range open,
# which admits ICMPv6 datagram sockets too).
set -eu

count=5000
bench=${1:-build/bench/echo/echo_bench}

if [ "$(id -u)" != 0 ]; then
    echo "compare_ping.sh: needs root (ping -f, network namespace)" >&2
    exit 77
fi
if [ ! -x "$bench" ]; then
    echo "compare_ping.sh: no benchmark binary at $bench" >&2
    exit 1
fi
command -v ping >/dev/null || { echo "compare_ping.sh: needs iputils ping" >&2; exit 1; }

if [ "${ECHO_BENCH_IN_NETNS:-}" != 1 ]; then
    bench=$(readlink -f "$bench")
    exec env ECHO_BENCH_IN_NETNS=1 unshare --net "$0" "$bench"
fi

ip link set lo up

now_ns() { date +%s%N; }

# One round: family (4 or 6), socket kind (raw or datagram).
compare() {
    family=$1 mode=$2
    if [ "$mode" = raw ]; then
        echo "1 0" > /proc/sys/net/ipv4/ping_group_range
    else
        echo "0 2147483647" > /proc/sys/net/ipv4/ping_group_range
    fi
    if [ "$family" = 6 ]; then
        target=::1 benchmark=BM_Echo6Loopback
    else
        target=127.0.0.1 benchmark=BM_EchoLoopback
    fi
    echo "== $mode sockets, $count echoes to $target"

    start=$(now_ns)
    ours_csv=$("$bench" --benchmark_filter="$benchmark/kind:0/" --benchmark_format=csv 2>/dev/null)
    ours_wall=$(( $(now_ns) - start ))

    start=$(now_ns)
    ping_out=$(ping "-$family" -q -f -c "$count" "$target")
    ping_wall=$(( $(now_ns) - start ))
    echo "$ping_out" | grep -E 'transmitted|rtt'

    # echo_bench: real_time per echo in us (third CSV column); ping: the
    # "time Nms" of its summary, the span of its send loop.
    ours_row=$(echo "$ours_csv" | grep "^\"$benchmark")
    case "$ours_row" in
        *',true,'*) echo "echo_bench failed: $ours_row" >&2; exit 1 ;;
    esac
    ours_echo_us=$(echo "$ours_row" | awk -F, '{ print $3 }')
    echo "echo_bench: $(echo "$ours_row" | awk -F, '{ gsub(/"/, ""); print $8 " socket, " $12 " lost" }')"
    ping_loop_ms=$(echo "$ping_out" | sed -n 's/.*, time \([0-9]*\)ms.*/\1/p')

    awk -v ow="$ours_wall" -v pw="$ping_wall" -v oe="$ours_echo_us" -v pl="$ping_loop_ms" -v n="$count" 'BEGIN {
        ol = oe * n / 1000
        printf "                 whole run (wall)      echo loop alone\n"
        printf "echo_bench       %8.1f ms          %8.1f ms  (%5.1f us per echo)\n", ow / 1e6, ol, oe
        printf "ping -f          %8.1f ms          %8.1f ms  (%5.1f us per echo)\n", pw / 1e6, pl, pl * 1000 / n
        printf "ratio ours/ping  %8.2f             %8.2f      (target: at most 1.5)\n", ow / pw, ol / pl
    }'
}

for family in 4 6; do
    for mode in raw datagram; do
        compare "$family" "$mode"
    done
done
