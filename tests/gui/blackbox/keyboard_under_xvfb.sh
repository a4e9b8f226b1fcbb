#!/usr/bin/env bash
# The built program as a user meets it, on a virtual X server with real X key events: it
# starts with the focus in the host box, and from there Ctrl+L writes a lookup, Enter
# starts a ping, Enter in the emptied box shows the warning that a second Enter closes for
# good, and Ctrl+E ends the program, which saves the Options. Only 127.0.0.1 is used.
# Everything lives in a scratch folder that is removed at the end.
#
# Usage: keyboard_under_xvfb.sh PROGRAM [SCREENSHOT.png]
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xvfb-run or xdotool).

set -euo pipefail

program=$(realpath "${1:?usage: keyboard_under_xvfb.sh PROGRAM [SCREENSHOT.png]}")
screenshot=${2:+$(realpath -m "$2")}

for tool in Xvfb xvfb-run xauth xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done

# Once more on a virtual screen of its own (-a: the first free display number).
if [[ -z ${RERUZA_ON_XVFB:-} ]]; then
    exec env RERUZA_ON_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

scratch=$(mktemp -d /tmp/reruza-xvfb.XXXXXX)
pid=
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -f $scratch/program.log ]] && sed 's/^/program: /' "$scratch/program.log" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

export QT_QPA_PLATFORM=xcb
# On a real X server Qt also talks to D-Bus, whose library keeps a buffer to the end of the
# process; a sanitizer build reports that as a leak, suppressed here.
suppressions=$scratch/lsan.supp
echo 'leak:libdbus-1.so' >"$suppressions"
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
mkdir -m 700 "$scratch/runtime"
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
    XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime
settings="$XDG_CONFIG_HOME/Ondrel Software/ReRuza.conf"
log=$scratch/results.rtf

# The host box starts with 127.0.0.1 (the host at the last close) and the log is on, so
# what the Results pane shows can be read back from the log file. Two echo requests keep
# the ping short.
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<CONF
[MRU]
Address=127.0.0.1

[Options]
Log%20Check=1
Log%20String=$log
Packets=2
CONF

cd "$scratch"
"$program" >"$scratch/program.log" 2>&1 &
pid=$!

# The main window by its title; nothing is clicked, so the focus stays where start-up
# put it. Without a window manager nobody gives the window the X input focus: do that.
window=
find_window() {
    kill -0 "$pid" 2>/dev/null || fail "the program ended at start-up"
    window=$(xdotool search --onlyvisible --name '^ReRuza 3\.0' 2>/dev/null | head -n1)
    [[ -n $window ]]
}
wait_for 300 find_window || fail "no main window within 30 s"
title=$(xdotool getwindowname "$window")
# The title is the program's own: Qt must not append the application name to it.
[[ $title == "ReRuza 3.0"* && $title != *" — ReRuza" ]] || fail "window title is '$title'"
xdotool windowfocus --sync "$window"
sleep 1

log_has() { [[ -f $log ]] && grep -q -- "$1" "$log"; }

xdotool key --clearmodifiers ctrl+l
wait_for 100 log_has 'Starting lookup on 127.0.0.1' || fail "Ctrl+L in the host box wrote no lookup"
echo "ok: Ctrl+L from the host box wrote the lookup"

xdotool key --clearmodifiers Return
wait_for 100 log_has 'Starting ping to 127.0.0.1' || fail "Enter in the host box started no ping"
echo "ok: Enter in the host box started a ping of 127.0.0.1"
# Both requests answered or timed out: the ping has ended (the statistics line is last).
sleep 3

if [[ -n $screenshot ]] && command -v import >/dev/null; then
    import -window root "$screenshot" && echo "screenshot: $screenshot"
fi

# An empty host box: Enter shows the " Warning" box, and Enter closes it for good (its
# key-up, which reaches the host box again, is no second Ping).
box=
find_box() { box=$(xdotool search --onlyvisible --name '^ Warning$' 2>/dev/null | head -n1); [[ -n $box ]]; }
xdotool key --clearmodifiers ctrl+a BackSpace Return
wait_for 100 find_box || fail "Enter in an empty host box showed no warning"
xdotool key --clearmodifiers Return
sleep 1.5
! find_box || fail "Enter on the warning box did not close it for good"
echo "ok: Enter closes the warning box for good"
xdotool windowfocus --sync "$window"
xdotool type --delay 20 127.0.0.1

xdotool key --clearmodifiers ctrl+e
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 200 ended || fail "Ctrl+E in the host box did not end the program within 20 s"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "the program ended with status $status"
echo "ok: Ctrl+E in the host box ended the program"

# The close saved every Options value, not only the ones given above, and the host.
for name in 'Ping%20String' Packets Timeout Hops Verbose 'Log%20Check' PurgeLog; do
    grep -q "^$name=" "$settings" || fail "the settings file lacks Options/$name after the close"
done
grep -q '^Packets=2$' "$settings" || fail "Options/Packets did not keep its value"
grep -q '^Address=127.0.0.1$' "$settings" || fail "MRU/Address was not saved"
echo "ok: the settings file holds the Options values"
