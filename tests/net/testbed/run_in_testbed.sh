#!/usr/bin/env bash
# Runs one command inside the client namespace (h1) of a testbed built for it alone, then
# removes the testbed, whatever the command did.
#
#   run_in_testbed.sh COMMAND [ARG...]
#
# Exit code: the command's; 77 (ctest's SKIP_RETURN_CODE) where namespaces cannot be
# made (not root, no iproute2, a container without the rights); 124 when the command ran
# longer than $RERUZA_TESTBED_TIMEOUT seconds (default 600).
#
# The command sees RERUZA_TESTBED=1 and RERUZA_TESTBED_PREFIX (the namespace-name prefix,
# so a test can reach into a router with `ip netns exec ${RERUZA_TESTBED_PREFIX}r3`).

set -u
# ip, sysctl and the network tools live in sbin, which a CI or sudo PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
topology="$here/topology.sh"
prefix="rz$$-"
limit=${RERUZA_TESTBED_TIMEOUT:-600}

skip() {
    echo "SKIP: network namespace tests need root and iproute2 ($1)"
    exit 77
}

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi
[[ $(id -u) -eq 0 ]] || skip "running as uid $(id -u)"
command -v ip >/dev/null 2>&1 || skip "the ip command is missing"
command -v sysctl >/dev/null 2>&1 || skip "the sysctl command is missing"

# Root alone is not enough inside some containers: try a namespace and a veth pair first,
# so that only a missing permission is a skip and a broken topology is a failure.
probe="${prefix}p"
ip netns add "$probe" >/dev/null 2>&1 || skip "cannot create a network namespace"
ip -n "$probe" link add name probe0 type veth peer name probe1 >/dev/null 2>&1
veth=$?
ip netns del "$probe" >/dev/null 2>&1
[[ $veth -eq 0 ]] || skip "cannot create a veth pair"

"$topology" sweep

cleanup() {
    "$topology" down "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! "$topology" up "$prefix"; then
    echo "testbed: building the namespaces failed" >&2
    exit 1
fi

# --kill-after: a command that ignores SIGTERM still ends, so the cleanup always runs.
timeout --kill-after=10 "$limit" \
    ip netns exec "${prefix}h1" env RERUZA_TESTBED=1 RERUZA_TESTBED_PREFIX="$prefix" "$@"
rc=$?
[[ $rc -eq 124 ]] && echo "testbed: '$1' was stopped after ${limit} s" >&2
exit $rc
