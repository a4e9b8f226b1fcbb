#!/usr/bin/env bash
# Screenshots of the Graph pane in the built program, to look at: real probes in the
# namespace testbed, the window on a virtual 1600 x 1000 screen, at the window's first
# size and at the screen's, and once more with QT_SCALE_FACTOR=2.
#
#   ping-loss      a ping of h2, one echo a second, r2 dropping every tenth
#   lossy-trace    a repeated trace of h4, r3 dropping every eighth of the probes
#                  that are to expire at r4 (hop 4)
#   thirty-hops    a repeated trace through a chain of 29 routers built here for it
#
# Each scenario writes SCENARIO-first.png (the window's first size), SCENARIO-screen.png
# (the window over the whole screen), SCENARIO-scale2.png (QT_SCALE_FACTOR=2, the window
# over the whole screen) and SCENARIO-export.png (the pane's Export Chart as PNG).
#
# Usage (as root): screenshots_under_xvfb.sh PROGRAM OUTDIR [SCENARIO...]
# The window runs as nobody, without capabilities, inside the testbed's client h1.

set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"

program=$(realpath "${1:?usage: screenshots_under_xvfb.sh PROGRAM OUTDIR [SCENARIO...]}")
outdir=$(realpath -m "${2:?usage: screenshots_under_xvfb.sh PROGRAM OUTDIR [SCENARIO...]}")
shift 2
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(ping-loss lossy-trace thirty-hops)

for tool in Xvfb xdotool import ip nft setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ $(id -u) -eq 0 ]] || { echo "SKIP: the testbed needs root"; exit 77; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
topology="$here/../../net/testbed/topology.sh"
# rz<pid>-: the testbed's own convention, so that a sweep removes what a killed run left.
prefix="rz$$-"
scratch=$(mktemp -d /tmp/reruza-shots.XXXXXX)
# The window's user reaches its own home in here.
chmod 755 "$scratch"
display=
xvfb=
app=

cleanup() {
    set +e
    [[ -n $app ]] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    "$topology" down "$prefix"
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$outdir"
"$topology" up "$prefix"

# The chain for a 30-hop path: h1 - c1 - c2 - ... - c29 - c30, link i (198.19.i.0/24)
# between c(i) (.1) and c(i+1) (.2), h1 being c0. Routers send everything back towards
# h1 by default and the far host's subnet onwards.
chain() {
    local i
    for ((i = 1; i <= 30; i++)); do
        ip netns add "${prefix}c$i"
        ip -n "${prefix}c$i" link set lo up
    done
    for ((i = 0; i < 30; i++)); do
        local left="${prefix}c$i" right="${prefix}c$((i + 1))"
        [[ $i -eq 0 ]] && left="${prefix}h1"
        ip link add name "to-c$((i + 1))" netns "$left" type veth peer name "to-c$i" netns "$right"
        ip -n "$left" addr add "198.19.$i.1/24" dev "to-c$((i + 1))"
        ip -n "$right" addr add "198.19.$i.2/24" dev "to-c$i"
        ip -n "$left" link set "to-c$((i + 1))" up
        ip -n "$right" link set "to-c$i" up
    done
    ip -n "${prefix}h1" route add 198.19.0.0/16 via 198.19.0.2
    for ((i = 1; i < 30; i++)); do
        ip netns exec "${prefix}c$i" sysctl -q -w net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0 \
            net.ipv4.icmp_ratemask=0
        ip -n "${prefix}c$i" route add default via "198.19.$((i - 1)).1"
        [[ $i -lt 29 ]] && ip -n "${prefix}c$i" route add 198.19.29.0/24 via "198.19.$i.2"
    done
    ip -n "${prefix}c30" route add default via 198.19.29.1
}

filter() { # filter ROUTER RULE: drops what RULE matches in ROUTER's forward hook
    echo "table ip rzshots { chain c { type filter hook forward priority 0; $2; }; }" |
        ip netns exec "$prefix$1" nft -f -
}

# A scenario's filter goes with it: r2's would drop the next scenario's probes too.
unfilter() { ip netns exec "$prefix$1" nft delete table ip rzshots; }

start_display() {
    for display in $(seq 91 120); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
        # -ac: no access control on this scratch display, so the window's user may join it.
        Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp -ac >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 50); do
            [[ -e /tmp/.X11-unix/X$display ]] && return 0
            sleep 0.1
        done
        kill "$xvfb"; wait "$xvfb" 2>/dev/null || true
    done
    echo "no free display for Xvfb" >&2
    return 1
}

# run_app SCALE HOST [OPTION=VALUE...]: the program as nobody in h1, with a fresh store.
run_app() {
    local scale=$1 host=$2
    shift 2
    local home="$scratch/home-$RANDOM"
    mkdir -p "$home/config/Ondrel Software" "$home/runtime"
    chmod 700 "$home/runtime"
    {
        printf '[MRU]\nAddress=%s\n\n[Options]\nLog%%20Check=0\nTimeout=1\nGraphMinutes=10\n' "$host"
        printf '%s\n' "$@"
    } >"$home/config/Ondrel Software/ReRuza.conf"
    echo 'leak:libdbus-1.so' >"$home/lsan.supp"
    chown -R nobody:nogroup "$home"
    (cd "$home" && exec ip netns exec "${prefix}h1" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        --inh-caps=-all --bounding-set=-all -- env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY=":$display" \
        QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
        ASAN_OPTIONS=detect_leaks=0 "$program" >"$home/program.log" 2>&1) &
    app=$!
    app_home=$home
    window=
    for _ in $(seq 300); do
        window=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^ReRuza 3\.0' 2>/dev/null | head -n1) || true
        [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || { echo "no window:"; cat "$home/program.log"; return 1; }
    DISPLAY=":$display" xdotool windowmove "$window" 0 0 windowfocus --sync "$window"
    sleep 1
}

stop_app() {
    DISPLAY=":$display" xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+e || true
    for _ in $(seq 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
}

shoot() { # shoot NAME WIDTH HEIGHT: the window at that size, the whole screen shot
    DISPLAY=":$display" xdotool windowsize "$window" "$2" "$3"
    sleep 1.5
    DISPLAY=":$display" import -window root "$outdir/$1.png"
    echo "screenshot: $outdir/$1.png"
}

# The pane's context menu, Export Chart as PNG..., and the file dialog's proposal.
export_chart() { # export_chart NAME X Y: X, Y a point of the chart in the window
    DISPLAY=":$display" xdotool mousemove --window "$window" "$2" "$3" click 3
    sleep 0.5
    DISPLAY=":$display" xdotool key e
    sleep 1
    DISPLAY=":$display" xdotool key Return
    for _ in $(seq 50); do
        [[ -f $app_home/ReRuzaChart.png ]] && break
        sleep 0.1
    done
    cp "$app_home/ReRuzaChart.png" "$outdir/$1.png" && echo "export: $outdir/$1.png"
}

# scenario NAME HOST COMMAND SECONDS OPTION...: the run at both scales.
scenario() {
    local name=$1 host=$2 command=$3 seconds=$4
    shift 4
    run_app 1 "$host" "$@"
    DISPLAY=":$display" xdotool key --clearmodifiers "$command"
    sleep "$seconds"
    shoot "$name-first" 1024 720
    export_chart "$name-export" 780 300
    shoot "$name-screen" 1600 1000
    stop_app
    run_app 2 "$host" "$@"
    DISPLAY=":$display" xdotool key --clearmodifiers "$command"
    sleep "$seconds"
    shoot "$name-scale2" 1600 1000
    stop_app
}

start_display
for name in "${scenarios[@]}"; do
    case $name in
    ping-loss)
        filter r2 "icmp type echo-request numgen inc mod 10 == 0 drop"
        scenario ping-loss 198.18.4.2 ctrl+p 45 Packets=1 ContPing=1 ContPingInterval=1
        unfilter r2
        ;;
    lossy-trace)
        filter r3 "icmp type echo-request ip ttl 1 numgen inc mod 8 == 0 drop"
        scenario lossy-trace 198.18.11.2 ctrl+t 40 TraceContinuous=1 ContPingInterval=1 Hops=30
        unfilter r3
        ;;
    thirty-hops)
        chain
        scenario thirty-hops 198.19.29.2 ctrl+t 15 TraceContinuous=1 ContPingInterval=1 Hops=30
        ;;
    *) echo "unknown scenario $name" >&2; exit 2 ;;
    esac
done
