#!/usr/bin/env bash
# The privilege model, end to end, with the real program as a plain user:
#
#   capability_test.sh PROGRAM PROBE_PLUGIN HELPER
#   capability_test.sh --installed PROGRAM PROBE_PLUGIN
#
# The raw sockets are the probe helper's, found beside the program
# (../lib/reruza/reruza-probe from its folder), the one file that carries cap_net_raw+p.
# Without --installed the test lays out copies of PROGRAM and HELPER so and gives the
# helper copy the capability; --installed: PROGRAM and its helper are installed already
# (a package) and are run as they are.
#
# Inside a network namespace of its own (loopback only) with ICMP datagram
# sockets closed to every group (net.ipv4.ping_group_range "1 0"), as nobody:
#   - the program file carries no capability, the helper exactly cap_net_raw=p;
#   - the program pings and traces 127.0.0.1 through its helper, and once its window is
#     up a planted Qt plugin finds no capability in any task, cannot open a packet socket
#     and finds no raw socket among the window's descriptors (at the start and after the
#     trace); the helper it sees running holds no capability and has NoNewPrivs;
#   - with a helper that lacks the capability the program says why it cannot ping and
#     names the fix (setcap on the helper, never on the program), in its box and in the
#     Results pane.
# PROBE_PLUGIN is planted through QT_PLUGIN_PATH / QT_QPA_GENERIC_PLUGINS, as an
# attacker would; it drives the window and writes what it saw.
#
# Exit code 0: passed; 1: failed; 77 (ctest's SKIP_RETURN_CODE): root or a tool is missing.

set -u
export PATH="$PATH:/usr/sbin:/sbin"

installed=false
if [[ ${1:-} == --installed ]]; then
    installed=true
    shift
fi
program=${1:?program}
plugin=${2:?probe plugin}
if $installed; then
    helper=$(dirname "$program")/../lib/reruza/reruza-probe
    window=$(dirname "$program")/../lib/reruza/reruza-window
else
    helper=${3:?helper}
    # The window program the program starts, beside it in a build tree.
    window=$(dirname "$program")/reruza-window
fi

skip() {
    echo "SKIP: capability test: $1"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "needs root to set file capabilities and switch to nobody (uid $(id -u))"
for tool in setcap getcap unshare setpriv ip sysctl timeout; do
    command -v "$tool" >/dev/null 2>&1 || skip "the $tool command is missing"
done
id nobody >/dev/null 2>&1 || skip "there is no user nobody"
unshare -n true 2>/dev/null || skip "cannot create a network namespace"

scratch=$(mktemp -d /tmp/reruza-caps.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
# lay_out DIR: a copy of the program in DIR/bin and of its window program and helper in
# DIR/lib/reruza.
lay_out() {
    install -D -m 755 "$program" "$1/bin/reruza"
    install -D -m 755 "$window" "$1/lib/reruza/reruza-window"
    install -D -m 755 "$helper" "$1/lib/reruza/reruza-probe"
}
lay_out "$scratch/without-cap"
mkdir -p "$scratch/plugins/generic"
install -m 644 "$plugin" "$scratch/plugins/generic/"
# The user's own folders, writable by nobody.
install -d -o nobody -m 700 "$scratch/home" "$scratch/home/runtime"

with_cap=$program
if ! $installed; then
    lay_out "$scratch/with-cap"
    with_cap=$scratch/with-cap/bin/reruza
    helper=$scratch/with-cap/lib/reruza/reruza-probe
    setcap cap_net_raw+p "$helper" 2>"$scratch/setcap.err" ||
        skip "setcap failed here (a file system without extended attributes?): $(cat "$scratch/setcap.err")"
fi
helper=$(realpath "$helper")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run_as_nobody BINARY EXPECT REPORT: runs BINARY with the probe in a fresh network
# namespace; the namespace goes away with the process.
run_as_nobody() {
    local binary=$1 expect=$2 report=$3
    # No core dumps of the non-dumpable process; LeakSanitizer cannot attach to a
    # process started with file capabilities (it is not dumpable), so leaks are checked
    # by the other tests.
    timeout --kill-after=10 120 unshare -n sh -c '
        ip link set lo up &&
        sysctl -q -w net.ipv4.ping_group_range="1 0" &&
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all "$@"
    ' sh env -i \
        PATH=/usr/bin:/bin HOME="$scratch/home" \
        XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
        XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/home/runtime" \
        QT_QPA_PLATFORM=offscreen \
        QT_PLUGIN_PATH="$scratch/plugins" QT_QPA_GENERIC_PLUGINS=reruzaprobe \
        RERUZA_PROBE_REPORT="$report" RERUZA_PROBE_EXPECT="$expect" \
        ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$binary" >"$scratch/$expect.out" 2>&1
    local rc=$?
    if [[ $rc -ne 0 ]]; then
        fail "$binary ($expect) exited with $rc"
        cat "$scratch/$expect.out"
    fi
}

report_has() {
    local report=$1 line=$2
    grep -qxF -- "$line" "$report" 2>/dev/null
}

# The program writes its report into a file nobody may create.
install -o nobody -m 600 /dev/null "$scratch/with-cap.report"
install -o nobody -m 600 /dev/null "$scratch/without-cap.report"

echo "== helper with cap_net_raw+p, as nobody, ping_group_range closed"
program_caps=$(getcap "$with_cap")
echo "program: ${program_caps:-no capability}"
echo "helper: $(getcap "$helper")"
[[ -z $program_caps ]] || fail "the program carries a capability: $program_caps"
[[ $(getcap "$helper") == "$helper cap_net_raw=p" ]] || fail "the helper does not carry exactly cap_net_raw=p"
run_as_nobody "$with_cap" echo "$scratch/with-cap.report"
cat "$scratch/with-cap.report"
report_has "$scratch/with-cap.report" "window up" || fail "the window did not come up"
report_has "$scratch/with-cap.report" "ping ok" || fail "no ping of 127.0.0.1 succeeded"
report_has "$scratch/with-cap.report" "trace ok" || fail "the trace of 127.0.0.1 did not reach it"
# "process", "task" and "helper" lines: "CapPrm: <hex> CapEff: <hex>" of the process, of
# each of its threads and of the helper it runs.
holds_capability() {
    awk -v kind="$1" '$1 == kind { for (i = 2; i < NF; i++) if ($i ~ /^Cap/ && $(i + 1) !~ /^0+$/) found = 1 }
                      END { exit !found }' "$2"
}
grep -q '^process CapPrm: .* CapEff: ' "$scratch/with-cap.report" ||
    fail "no capability sets were read"
holds_capability process "$scratch/with-cap.report" &&
    fail "the process holds a capability once its window is up"
holds_capability task "$scratch/with-cap.report" &&
    fail "a thread holds a capability once the window is up"
report_has "$scratch/with-cap.report" "packet-socket refused EPERM" ||
    fail "a planted plugin could open a packet socket"
for when in at-start after-trace; do
    report_has "$scratch/with-cap.report" "raw-sockets $when 0" ||
        fail "a planted plugin finds raw sockets open in the window ($when)"
done
grep -q '^helper reruza-probe CapPrm: .* NoNewPrivs: 1$' "$scratch/with-cap.report" ||
    fail "no helper was seen running, or it may gain privileges (NoNewPrivs)"
holds_capability helper "$scratch/with-cap.report" &&
    fail "the helper holds a capability while it serves"

echo "== helper without a capability, as nobody, ping_group_range closed"
run_as_nobody "$scratch/without-cap/bin/reruza" refusal "$scratch/without-cap.report"
cat "$scratch/without-cap.report"
sysctl_fix='    sysctl -w net.ipv4.ping_group_range="0 2147483647"'
setcap_fix="    setcap cap_net_raw+p $scratch/without-cap/lib/reruza/reruza-probe"
for where in box results; do
    report_has "$scratch/without-cap.report" "$where ${sysctl_fix}" ||
        report_has "$scratch/without-cap.report" "$where ${sysctl_fix#    }" ||
        fail "the $where does not name the ping_group_range fix"
    report_has "$scratch/without-cap.report" "$where ${setcap_fix}" ||
        report_has "$scratch/without-cap.report" "$where ${setcap_fix#    }" ||
        fail "the $where does not name the setcap fix on the helper"
done
grep -q "setcap .*/bin/reruza" "$scratch/without-cap.report" && fail "a fix puts the capability on the program"
report_has "$scratch/without-cap.report" \
    "box Ping - IcmpCreateFile() couldn't create handle m_hICMPHandle for IcmpSendEcho()" ||
    fail "the box lost the program's own message"
report_has "$scratch/without-cap.report" "box Linux refused the ICMP socket: Operation not permitted." ||
    fail "the box does not name the cause"

if [[ $failures -ne 0 ]]; then
    echo "capability test: $failures failure(s)"
    exit 1
fi
echo "capability test: passed"
