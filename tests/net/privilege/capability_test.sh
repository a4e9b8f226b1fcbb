#!/usr/bin/env bash
# The privilege model, end to end, with the real program as a plain user:
#
#   capability_test.sh [--installed] PROGRAM PROBE_PLUGIN
#
# --installed: PROGRAM carries cap_net_raw+p already (an installed package) and is run
# as it is; otherwise the test gives a copy of it the capability.
#
# Inside a network namespace of its own (loopback only) with ICMP datagram
# sockets closed to every group (net.ipv4.ping_group_range "1 0"), as nobody:
#   - a copy of PROGRAM with cap_net_raw+p pings and traces 127.0.0.1, and once its
#     window is up every task's CapEff and CapPrm are 0 and a planted Qt plugin
#     cannot open a packet socket;
#   - a copy without the capability says why it cannot ping and names the fix, in its
#     box and in the Results pane.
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
$installed || install -m 755 "$program" "$scratch/reruza-with-cap"
install -m 755 "$program" "$scratch/reruza-without-cap"
mkdir -p "$scratch/plugins/generic"
install -m 644 "$plugin" "$scratch/plugins/generic/"
# The user's own folders, writable by nobody.
install -d -o nobody -m 700 "$scratch/home" "$scratch/home/runtime"

with_cap=$scratch/reruza-with-cap
if $installed; then
    with_cap=$program
elif ! setcap cap_net_raw+p "$with_cap" 2>"$scratch/setcap.err"; then
    skip "setcap failed here (a file system without extended attributes?): $(cat "$scratch/setcap.err")"
fi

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

echo "== cap_net_raw+p, as nobody, ping_group_range closed"
getcap "$with_cap"
[[ $(getcap "$with_cap") == *"cap_net_raw=p"* ]] || fail "$with_cap does not carry cap_net_raw=p"
run_as_nobody "$with_cap" echo "$scratch/with-cap.report"
cat "$scratch/with-cap.report"
report_has "$scratch/with-cap.report" "window up" || fail "the window did not come up"
report_has "$scratch/with-cap.report" "ping ok" || fail "no ping of 127.0.0.1 succeeded"
report_has "$scratch/with-cap.report" "trace ok" || fail "the trace of 127.0.0.1 did not reach it"
# "process" and "task" lines: "CapPrm: <hex> CapEff: <hex>" of the process and of each of
# its threads.
holds_capability() {
    awk -v kind="$1" '$1 == kind { for (i = 2; i < NF; i += 2) if ($(i + 1) !~ /^0+$/) found = 1 }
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

echo "== no capability, as nobody, ping_group_range closed"
run_as_nobody "$scratch/reruza-without-cap" refusal "$scratch/without-cap.report"
cat "$scratch/without-cap.report"
sysctl_fix='    sysctl -w net.ipv4.ping_group_range="0 2147483647"'
setcap_fix="    setcap cap_net_raw+p $scratch/reruza-without-cap"
for where in box results; do
    report_has "$scratch/without-cap.report" "$where ${sysctl_fix}" ||
        report_has "$scratch/without-cap.report" "$where ${sysctl_fix#    }" ||
        fail "the $where does not name the ping_group_range fix"
    report_has "$scratch/without-cap.report" "$where ${setcap_fix}" ||
        report_has "$scratch/without-cap.report" "$where ${setcap_fix#    }" ||
        fail "the $where does not name the setcap fix"
done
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
