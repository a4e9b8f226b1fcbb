#!/usr/bin/env bash
# Ping, trace and cancel through the probe helper as a plain user, inside the namespace
# testbed (run_in_testbed.sh runs this in its client namespace, as root):
#
#   helper_as_nobody.sh HELPER TEST_PROGRAM [ARG...]
#
# Gives a copy of HELPER cap_net_raw+p (the one privilege the installed program has),
# closes ICMP datagram sockets to every group in the namespace (ping_group_range "1 0")
# and runs TEST_PROGRAM as nobody with that copy as RERUZA_TEST_PROBE_HELPER: its cases of
# the Helper socket kind then go through the helper exactly as the window's would. Pick the
# cases with ARG (a --gtest_filter); those that change the testbed or run traceroute skip
# as nobody (testbed::mayChangeTheTestbed) and are left to the root run.
#
# Exit code: the program's; 77 (ctest's SKIP_RETURN_CODE) outside the testbed, without
# root, or where setcap or setpriv are missing.

set -u
export PATH="$PATH:/usr/sbin:/sbin"
helper=${1:?helper}
shift

skip() {
    echo "SKIP: helper as nobody: $1"
    exit 77
}
[[ ${RERUZA_TESTBED:-} == 1 ]] || skip "runs inside the namespace testbed"
[[ $(id -u) -eq 0 ]] || skip "needs root to set a file capability and switch to nobody"
for tool in setcap setpriv sysctl; do
    command -v "$tool" >/dev/null 2>&1 || skip "the $tool command is missing"
done
id nobody >/dev/null 2>&1 || skip "there is no user nobody"

scratch=$(mktemp -d /tmp/reruza-nobody.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
install -m 755 "$helper" "$scratch/reruza-probe"
setcap cap_net_raw+p "$scratch/reruza-probe" 2>"$scratch/setcap.err" ||
    skip "setcap failed here: $(cat "$scratch/setcap.err")"
install -d -o nobody -m 700 "$scratch/home" "$scratch/home/runtime"
sysctl -q -w net.ipv4.ping_group_range="1 0"

# LeakSanitizer cannot attach to the helper, a process started with a file capability (it
# is not dumpable): leaks are checked by the root runs.
setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all \
    env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" \
    XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache" \
    XDG_RUNTIME_DIR="$scratch/home/runtime" QT_QPA_PLATFORM=offscreen \
    RERUZA_TEST_PROBE_HELPER="$scratch/reruza-probe" \
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$@"
