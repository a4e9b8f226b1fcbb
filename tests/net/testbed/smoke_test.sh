#!/usr/bin/env bash
# Checks, with iputils ping from the client namespace, the answers that the network tests
# rely on: the TTL of the far host, the silent address, the unreachable net and the small
# MTU. Runs only through run_in_testbed.sh; every ping sends one packet and waits at most
# two seconds.

set -u

if [[ ${RERUZA_TESTBED:-} != 1 ]]; then
    echo "smoke_test.sh runs inside the testbed: run_in_testbed.sh $0" >&2
    exit 2
fi

passed=0
failed=0

# check NAME PATTERN PING_ARG...: one ping whose output must match the extended regex.
check() {
    local name=$1 pattern=$2 out
    shift 2
    out=$(ping -n -c 1 -W 2 "$@" 2>&1)
    if grep -Eq -- "$pattern" <<<"$out"; then
        echo "ok   $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name: expected /$pattern/ from 'ping $*', got:"
        sed 's/^/     /' <<<"$out"
        failed=$((failed + 1))
    fi
}

check "far host answers with TTL 64-3" \
    '^64 bytes from 198\.18\.4\.2: icmp_seq=1 ttl=61 ' 198.18.4.2
check "blackholed address stays silent" \
    '^1 packets transmitted, 0 received, 100% packet loss' 198.18.6.1
check "unreachable net is answered by r2" \
    '^From 198\.18\.2\.2 icmp_seq=1 Destination Host Unreachable' 198.18.7.1
check "don't-fragment beyond MTU 1000 is answered by r3" \
    '^From 198\.18\.3\.2 icmp_seq=1 Frag needed and DF set \(mtu = 1000\)' -M "do" -s 1400 198.18.5.2
check "then h1 knows the path MTU and refuses to send" \
    'local error: message too long, mtu=1000' -M "do" -s 1400 198.18.5.2
check "a packet of exactly MTU 1000 gets through" \
    '^980 bytes from 198\.18\.5\.2: icmp_seq=1 ttl=61 ' -M "do" -s 972 198.18.5.2

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
