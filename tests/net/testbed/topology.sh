#!/usr/bin/env bash
# Builds and removes the network namespaces that the network tests run in.
#
#   topology.sh up    [PREFIX]   build every namespace, link and route
#   topology.sh down  [PREFIX]   remove them again (safe to repeat)
#   topology.sh sweep            remove what runs killed before their cleanup left behind
#
# Every namespace name starts with PREFIX (argument, else $RERUZA_TESTBED_PREFIX), so
# parallel runs never collide: run_in_testbed.sh uses "rz<its pid>-", which also lets
# sweep tell a dead run's leftovers from a live run's testbed. Interfaces are created
# directly inside their namespaces and named after the peer ("to-r1"), so the root
# namespace never sees them. All addresses are in 198.18.0.0/15; nothing is connected to
# the outside.
#
#   h1 ---------- r1 ---------- r2 ---------- r3 ---------- h2
#   .1.2      .1.1  .2.1    .2.2  .3.1    .3.2  .4.1      .4.2
#                                                 |
#                                                 +-- .5.1 ==MTU 1000== .5.2  h3
#                                                 |
#                                                 +-- .10.1 -- r4 -- .11.1 -- .11.2  h4
#                                                        .10.2
#
#   h1   the client; tests run here (datagram ICMP sockets allowed for every group)
#   h2   three routers away: its echo replies arrive at h1 with TTL 64 - 3 = 61
#   h3   behind a 1000-byte MTU link: r3 answers "fragmentation needed" (MTU 1000) to a
#        larger don't-fragment packet; then h1 knows the path MTU and refuses such packets
#        itself until its route cache is flushed
#   h4   four routers away, the end of the longest chain (for traces)
#   198.18.6.0/24   blackholed in r3: 198.18.6.1 never answers
#   198.18.7.0/24   unreachable at r2: r2 answers with ICMP host unreachable from 198.18.2.2
#   198.18.4.3/.4   h2's further addresses, whose firewall rejects echo requests itself:
#                   port unreachable (.3) and administratively prohibited (.4)
#   198.18.12.0/24  no route in h1: sending there fails at once (ENETUNREACH)
#   dns  the name server, 198.18.53.2 behind r1 (198.18.53.1): see build_dns
#
# Routers forward, and ICMP errors are not rate-limited in them, so tests that send many
# probes in a burst still get one answer per probe.
#
# IPv6 alongside: every link address 198.18.X.Y also has 2001:db8:X::Y/64 (the same
# digits), with the same routes, so h2 is 2001:db8:4::2, three routers away (hop limit
# 64 - 3), h4 is 2001:db8:11::2 and h3 sits behind the small MTU at 2001:db8:5::2 (IPv6
# needs at least 1280, so that link's MTU is 1280 for IPv6: r3 answers "packet too big"
# to a larger packet). 2001:db8:6::/64 is blackholed in r3, 2001:db8:7::/64 unreachable
# at r2 (r2 answers "no route"), 2001:db8:9::1 beyond r3's routes, 2001:db8:12::/64 has
# no route in h1.
#
# Further parts (a namespace with a DNS server, packet filter rules) are meant to be added
# as more build_* functions called from cmd_up, using add_ns, add_link and ns_sysctl.

set -euo pipefail
# ip, sysctl and the network tools live in sbin, which a CI or sudo PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"

usage() {
    echo "usage: $0 up|down [PREFIX] | sweep   (PREFIX defaults to \$RERUZA_TESTBED_PREFIX)" >&2
    exit 2
}

prefix=""

ns() { echo "${prefix}$1"; }

in_ns() {
    local role=$1
    shift
    ip netns exec "$(ns "$role")" "$@"
}

ns_sysctl() {
    local role=$1
    shift
    in_ns "$role" sysctl -q -w "$@" >/dev/null
}

add_ns() {
    local role=$1
    ip netns add "$(ns "$role")"
    ip -n "$(ns "$role")" link set lo up
}

# The IPv6 address of an IPv4 one: 198.18.X.Y/24 -> 2001:db8:X::Y/64.
v6_of() {
    local address=${1%/*} x y
    IFS=. read -r _ _ x y <<<"$address"
    echo "2001:db8:$x::$y/64"
}

# add_link A ADDR_A B ADDR_B [MTU]: a veth pair between namespaces A and B, the end in A
# named "to-B" with ADDR_A (CIDR), the end in B named "to-A" with ADDR_B, and the IPv6
# twins of both addresses (v6_of).
add_link() {
    local a=$1 addr_a=$2 b=$3 addr_b=$4 mtu=${5:-}
    ip link add name "to-$b" netns "$(ns "$a")" type veth peer name "to-$a" netns "$(ns "$b")"
    if [[ -n $mtu ]]; then
        ip -n "$(ns "$a")" link set "to-$b" mtu "$mtu"
        ip -n "$(ns "$b")" link set "to-$a" mtu "$mtu"
    fi
    ip -n "$(ns "$a")" addr add "$addr_a" dev "to-$b"
    ip -n "$(ns "$b")" addr add "$addr_b" dev "to-$a"
    # IPv6 needs an MTU of 1280 at least (below it the kernel turns IPv6 off on the
    # link); add_small_mtu_link6 gives such a link its IPv6 twin. nodad: usable at once,
    # without duplicate address detection's delay.
    if [[ -z $mtu || $mtu -ge 1280 ]]; then
        ip -n "$(ns "$a")" -6 addr add "$(v6_of "$addr_a")" dev "to-$b" nodad
        ip -n "$(ns "$b")" -6 addr add "$(v6_of "$addr_b")" dev "to-$a" nodad
    fi
    ip -n "$(ns "$a")" link set "to-$b" up
    ip -n "$(ns "$b")" link set "to-$a" up
}

# add_small_mtu_link6 A ADDR_A B ADDR_B: an IPv6-only veth pair ("v6-B", "v6-A") with the
# smallest MTU IPv6 allows, beside a link whose IPv4 MTU is smaller still.
add_small_mtu_link6() {
    local a=$1 addr_a=$2 b=$3 addr_b=$4
    ip link add name "v6-$b" netns "$(ns "$a")" mtu 1280 type veth peer name "v6-$a" \
        netns "$(ns "$b")" mtu 1280
    ip -n "$(ns "$a")" -6 addr add "$addr_a" dev "v6-$b" nodad
    ip -n "$(ns "$b")" -6 addr add "$addr_b" dev "v6-$a" nodad
    ip -n "$(ns "$a")" link set "v6-$b" up
    ip -n "$(ns "$b")" link set "v6-$a" up
}

add_route() {
    local role=$1
    shift
    ip -n "$(ns "$role")" route add "$@"
}

# Forwarding on; the ICMP error limits (per destination and, through the rate mask, the
# global token bucket) off, so time-exceeded and unreachable answers are never dropped.
make_router() {
    ns_sysctl "$1" net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 \
        net.ipv6.conf.all.forwarding=1 net.ipv6.icmp.ratelimit=0
}

add_route6() {
    local role=$1
    shift
    ip -n "$(ns "$role")" -6 route add "$@"
}

# The IPv6 routes, in step with the IPv4 ones of build_core.
build_ipv6_routes() {
    add_route6 h1 default via 2001:db8:1::1
    add_route6 h2 default via 2001:db8:4::1
    add_route6 h3 default via 2001:db8:5::1
    add_route6 r1 default via 2001:db8:2::2
    add_route6 r2 2001:db8:1::/64 via 2001:db8:2::1
    add_route6 r2 default via 2001:db8:3::2
    # An unreachable route's ICMPv6 answer ("no route") is limited only by the
    # namespace's own net.ipv6.icmp.ratelimit, which make_router turned off.
    add_route6 r2 unreachable 2001:db8:7::/64
    add_route6 h1 throw 2001:db8:12::/64
    add_route6 r3 2001:db8:1::/64 via 2001:db8:3::1
    add_route6 r3 2001:db8:2::/64 via 2001:db8:3::1
    add_route6 r3 blackhole 2001:db8:6::/64
    add_route6 r3 2001:db8:11::/64 via 2001:db8:10::2
    add_route6 r4 default via 2001:db8:10::1
    add_route6 h4 default via 2001:db8:11::1
}

build_core() {
    local role
    for role in h1 r1 r2 r3 h2 h3 r4 h4; do
        add_ns "$role"
    done
    for role in r1 r2 r3 r4; do
        make_router "$role"
    done
    # A datagram ICMP socket needs the caller's group inside this range; the range is
    # per namespace, so the client's is opened for every group.
    ns_sysctl h1 net.ipv4.ping_group_range="0 2147483647"

    add_link h1 198.18.1.2/24 r1 198.18.1.1/24
    add_link r1 198.18.2.1/24 r2 198.18.2.2/24
    add_link r2 198.18.3.1/24 r3 198.18.3.2/24
    add_link r3 198.18.4.1/24 h2 198.18.4.2/24
    add_link r3 198.18.5.1/24 h3 198.18.5.2/24 1000
    add_small_mtu_link6 r3 2001:db8:5::1/64 h3 2001:db8:5::2/64
    add_link r3 198.18.10.1/24 r4 198.18.10.2/24
    add_link r4 198.18.11.1/24 h4 198.18.11.2/24

    add_route h1 default via 198.18.1.1
    add_route h2 default via 198.18.4.1
    add_route h3 default via 198.18.5.1
    add_route r1 default via 198.18.2.2
    add_route r2 198.18.1.0/24 via 198.18.2.1
    add_route r2 default via 198.18.3.2
    # An unreachable route's own answer is rate-limited by a token bucket whose setting
    # (net.ipv4.route.error_cost) is host-wide, so a few quick tests would lose answers.
    # A filter rule in r2 answers the same way (host unreachable, from 198.18.2.2) for
    # every probe.
    in_ns r2 nft -f - <<'NFT'
table ip testbed {
    chain forward {
        type filter hook forward priority 0;
        ip daddr 198.18.7.0/24 reject with icmp type host-unreachable
    }
}
NFT
    # h2 answers echo requests to two of its addresses with a rejection of its own, as
    # a firewall in the destination does; its ICMP errors are not rate-limited either.
    ip -n "$(ns h2)" addr add 198.18.4.3/24 dev to-r3
    ip -n "$(ns h2)" addr add 198.18.4.4/24 dev to-r3
    ns_sysctl h2 net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0
    in_ns h2 nft -f - <<'NFT'
table ip testbed {
    chain input {
        type filter hook input priority 0;
        ip daddr 198.18.4.3 icmp type echo-request reject with icmp type port-unreachable
        ip daddr 198.18.4.4 icmp type echo-request reject with icmp type admin-prohibited
    }
}
NFT
    # The route lookup for this network fails in the client itself.
    add_route h1 throw 198.18.12.0/24
    # r3 is the last router: explicit routes back instead of a default, so a packet for
    # an address nobody has ends here with "network unreachable" instead of looping.
    add_route r3 198.18.1.0/24 via 198.18.3.1
    add_route r3 198.18.2.0/24 via 198.18.3.1
    add_route r3 blackhole 198.18.6.0/24
    add_route r3 198.18.11.0/24 via 198.18.10.2
    add_route r4 default via 198.18.10.1
    add_route h4 default via 198.18.11.1
    build_ipv6_routes
}

# Files of a testbed outside /run/netns: the client's resolver configuration, which
# `ip netns exec` mounts over /etc (one directory per namespace), and the name server's
# pid file and query log.
netns_etc() { echo "/etc/netns/$(ns "$1")"; }
run_dir() { echo "/run/reruza-testbed/${prefix}"; }

# The name server: dnsmasq in its own namespace "dns", bound only to 198.18.53.2, answering
# from the records below and nothing else (no upstream server, no /etc/hosts, not the
# machine's resolv.conf): every other name under rz.test and every other address of
# 198.18.0.0/16 is NXDOMAIN ("host not found"). Names under slow.rz.test are passed on to
# the blackholed 198.18.6.1, so their lookups stay unanswered until the client gives up
# (resolv.conf: 2 s, one attempt). dnsmasq rotates the order of several A records.
#
#   one.rz.test       A 198.18.60.1
#   three.rz.test     A 198.18.61.1, 198.18.61.2, 198.18.61.3
#   www.rz.test       CNAME web.rz.test, CNAME two.rz.test, A 198.18.62.1, 198.18.62.2
#   far.rz.test       A 198.18.4.2 (h2), and the PTR record of 198.18.4.2
#   v6only.rz.test    AAAA 2001:db8:4::2 (h2) only, and its PTR record
#   dual.rz.test      A 198.18.4.2 and AAAA 2001:db8:4::2 (h2), no PTR record
#   gw1.rz.test, gw3.rz.test  also the PTR records of 2001:db8:1::1 and 2001:db8:3::2
#
# The client's hosts file adds "rzlocal" with three addresses (198.18.1.2 first, in file
# order) and "odd{name}\x" for 198.18.5.2 (h3). Without dnsmasq the testbed has no name
# server and the name tests skip.
build_dns() {
    if ! command -v dnsmasq >/dev/null 2>&1; then
        echo "testbed: dnsmasq is not installed, no name server" >&2
        return 0
    fi
    add_ns dns
    add_link r1 198.18.53.1/24 dns 198.18.53.2/24
    add_route dns default via 198.18.53.1

    local etc run
    etc=$(netns_etc h1)
    run=$(run_dir)
    mkdir -p "$etc" "$run"
    printf '%s\n' 'nameserver 198.18.53.2' 'options timeout:2 attempts:1' >"$etc/resolv.conf"
    printf '%s\n' 'hosts: files dns' >"$etc/nsswitch.conf"
    printf '%s\n' 'multi on' >"$etc/host.conf"
    printf '%s\n' '127.0.0.1 localhost' '198.18.1.2 rzlocal' '198.18.1.3 rzlocal' \
        '198.18.1.4 rzlocal' '198.18.5.2 odd{name}\x' >"$etc/hosts"

    # dnsmasq forks into the background once its socket is bound; a start-up error
    # (address in use, bad option) is its exit code.
    in_ns dns dnsmasq --conf-file=/dev/null --no-resolv --no-hosts --no-poll \
        --listen-address=198.18.53.2 --bind-interfaces \
        --user=nobody --group=nogroup \
        --pid-file="$run/dnsmasq.pid" --log-queries --log-facility="$run/dnsmasq.log" \
        --local=/rz.test/ --local=/18.198.in-addr.arpa/ --local=/8.b.d.0.1.0.0.2.ip6.arpa/ \
        --server=/slow.rz.test/198.18.6.1 \
        --server=/10.18.198.in-addr.arpa/198.18.6.1 \
        --host-record=one.rz.test,198.18.60.1 \
        --host-record=three.rz.test,198.18.61.1 \
        --host-record=three.rz.test,198.18.61.2 \
        --host-record=three.rz.test,198.18.61.3 \
        --host-record=two.rz.test,198.18.62.1 \
        --host-record=two.rz.test,198.18.62.2 \
        --cname=www.rz.test,web.rz.test --cname=web.rz.test,two.rz.test \
        --host-record=far.rz.test,198.18.4.2 \
        --ptr-record=1.1.18.198.in-addr.arpa,gw1.rz.test \
        --ptr-record=2.3.18.198.in-addr.arpa,gw3.rz.test \
        --host-record=v6only.rz.test,2001:db8:4::2 \
        --address=/dual.rz.test/198.18.4.2 --address=/dual.rz.test/2001:db8:4::2 \
        --ptr-record=1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa,gw1.rz.test \
        --ptr-record=2.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.3.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa,gw3.rz.test
}

# ---- Probe paths (UDP and TCP probes, stable and varying flows) -------------------------
#
#   r3 -- .20.1 ===== .20.2  h5   a destination behind its own firewall
#
#   r1 -- .21.1 -- .21.2 e1 --+-- .22.1 -- .22.2 ea -- .24.1 -- .24.2 --+ h6  198.18.26.1
#                             +-- .23.1 -- .23.2 eb -- .25.1 -- .25.2 --+     (on lo)
#
#   h5   four hops from h1 (r1, r2, r3, h5). Its firewall drops ICMP echo requests and
#        every UDP datagram, and TCP to port 445; it accepts TCP, where a listener
#        answers on port 443 (SYN-ACK) and nothing listens on 444 (RST). The listener is
#        a small Python program in h5 that accepts and resets each connection at once
#        and ends by itself after RERUZA_TESTBED_TIMEOUT + 120 s; `down` stops it earlier.
#   e1   a router with two equal-cost paths (over ea and over eb) to h6, hashing on the
#        addresses, protocol and ports (see build_probe_paths), both families: the probes of one
#        flow all take one path, varying flows take both. h6 is four hops from h1 (r1,
#        e1, ea or eb, h6); ea answers from 198.18.22.2, eb from 198.18.23.2.
#
# IPv6 as everywhere: 2001:db8:20::2 (h5), 2001:db8:26::1 (h6), 2001:db8:22::2 (ea),
# 2001:db8:23::2 (eb). Keep in step with Topology.h.

start_port_listener() {
    if ! command -v python3 >/dev/null 2>&1; then
        echo "testbed: python3 is not installed, nothing listens on h5's port 443" >&2
        return 0
    fi
    local lifetime=$((${RERUZA_TESTBED_TIMEOUT:-600} + 120)) tries
    in_ns h5 python3 - "$lifetime" </dev/null >/dev/null 2>&1 <<'PY' &
import select, socket, struct, sys, time
deadline = time.monotonic() + float(sys.argv[1])
listeners = []
for family, address in ((socket.AF_INET, "198.18.20.2"), (socket.AF_INET6, "2001:db8:20::2")):
    s = socket.socket(family, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, 443))
    s.listen(128)
    listeners.append(s)
while time.monotonic() < deadline:
    ready, _, _ = select.select(listeners, [], [], 1.0)
    for s in ready:
        connection, _ = s.accept()
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        connection.close()
PY
    # Bounded wait until both sockets listen.
    for ((tries = 0; tries < 50; tries++)); do
        [[ $(in_ns h5 ss -Hltn 'sport = :443' | wc -l) -ge 2 ]] && return 0
        sleep 0.1
    done
    echo "testbed: the listener on h5's port 443 did not start" >&2
    return 1
}

build_probe_paths() {
    local role
    for role in h5 e1 ea eb h6; do
        add_ns "$role"
    done
    for role in e1 ea eb; do
        make_router "$role"
    done
    # Policy 3 with these fields (source and destination address, protocol, source and
    # destination port) is the hash of policy 1, always computed from the headers: policy
    # 1 takes the hash a packet already carries, and a packet that crossed veth pairs
    # from its sender still carries its socket's, which a TCP socket draws at random, so
    # one TCP flow would take both paths here as it never would through real routers.
    ns_sysctl e1 net.ipv4.fib_multipath_hash_policy=3 net.ipv4.fib_multipath_hash_fields=0x0037 \
        net.ipv6.fib_multipath_hash_policy=3 net.ipv6.fib_multipath_hash_fields=0x0037
    # h6 takes probes in from eb and answers out through ea.
    ns_sysctl h6 net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.default.rp_filter=0
    for role in h5 h6; do
        ns_sysctl "$role" net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_ratemask=0 net.ipv6.icmp.ratelimit=0
    done

    add_link r3 198.18.20.1/24 h5 198.18.20.2/24
    add_route h5 default via 198.18.20.1
    add_route6 h5 default via 2001:db8:20::1
    in_ns h5 nft -f - <<'NFT'
table inet testbed {
    chain input {
        type filter hook input priority 0;
        icmp type echo-request drop
        icmpv6 type echo-request drop
        meta l4proto udp drop
        tcp dport 445 drop
    }
}
NFT
    start_port_listener

    add_link r1 198.18.21.1/24 e1 198.18.21.2/24
    add_link e1 198.18.22.1/24 ea 198.18.22.2/24
    add_link e1 198.18.23.1/24 eb 198.18.23.2/24
    add_link ea 198.18.24.1/24 h6 198.18.24.2/24
    add_link eb 198.18.25.1/24 h6 198.18.25.2/24
    ip -n "$(ns h6)" addr add 198.18.26.1/32 dev lo
    ip -n "$(ns h6)" -6 addr add 2001:db8:26::1/128 dev lo
    add_route r1 198.18.26.0/24 via 198.18.21.2
    add_route6 r1 2001:db8:26::/64 via 2001:db8:21::2
    add_route e1 default via 198.18.21.1
    add_route6 e1 default via 2001:db8:21::1
    add_route e1 198.18.26.0/24 nexthop via 198.18.22.2 nexthop via 198.18.23.2
    add_route6 e1 2001:db8:26::/64 nexthop via 2001:db8:22::2 nexthop via 2001:db8:23::2
    add_route ea default via 198.18.22.1
    add_route6 ea default via 2001:db8:22::1
    add_route ea 198.18.26.0/24 via 198.18.24.2
    add_route6 ea 2001:db8:26::/64 via 2001:db8:24::2
    add_route eb default via 198.18.23.1
    add_route6 eb default via 2001:db8:23::1
    add_route eb 198.18.26.0/24 via 198.18.25.2
    add_route6 eb 2001:db8:26::/64 via 2001:db8:25::2
    add_route h6 default via 198.18.24.1
    add_route6 h6 default via 2001:db8:24::1
    wait_for_link_local r1 r3 h5 e1 ea eb h6
}

# Until the link-local addresses have passed duplicate address detection (about a second
# after the link came up), neighbour discovery cannot answer and the first IPv6 packets
# over a new link are lost. Bounded: 40 looks, 0.1 s apart.
wait_for_link_local() {
    local tries role pending
    for ((tries = 0; tries < 40; tries++)); do
        pending=0
        for role in "$@"; do
            [[ -n $(ip -n "$(ns "$role")" -6 addr show tentative) ]] && pending=1
        done
        [[ $pending -eq 0 ]] && return 0
        sleep 0.1
    done
    echo "testbed: IPv6 link-local addresses still tentative" >&2
    return 0
}
# ---- end of probe paths ----------------------------------------------------------------
# ---- Path MTU and ICMP extensions (build_path_mtu) -------------------------------------
#
# A branch behind r1 of its own, so that nothing above changes:
#
#   r1 .140.1 -- .140.2 mtu1 .141.1 ==1400== .141.2 mtu2 .142.1 ==1280== .142.2 mtu3
#                          |                                            .143.1
#                          |                                               |
#                        .144.1                                   .143.2 mtuh
#                          |
#                        .144.2 mtub .145.1 ==1280== .145.2 mtuhb
#
# (all in 198.18.140.0/21, and 2001:db8:140::/64 to 2001:db8:145::/64 alongside). From h1:
#   mtuh (198.18.143.2) is five hops away (r1, mtu1, mtu2, mtu3, mtuh). A don't-fragment
#     packet above 1400 bytes gets "fragmentation needed" (IPv6: "packet too big") naming
#     1400 from mtu1 (198.18.140.2); one above 1280 but not 1400, naming 1280 from mtu2
#     (198.18.141.2).
#   mtuhb (198.18.145.2) is four hops away (r1, mtu1, mtub, mtuhb). mtub drops its own
#     "fragmentation needed" and "packet too big" answers: a packet above 1280 bytes
#     vanishes there, a black hole; time exceeded still comes from mtub (198.18.144.2).
#   mtu1 and mtu2 append interface information (RFC 5837) to their ICMP errors, where the
#     kernel can (net.ipv4.icmp_errors_extension_mask, net.ipv6.icmp.errors_extension_mask):
#     the incoming interface, "to-r1" in mtu1 and "to-mtu1" in mtu2, with its index,
#     address and MTU. mtu3 and mtub send plain answers.
build_path_mtu() {
    local role
    for role in mtu1 mtu2 mtu3 mtuh mtub mtuhb; do
        add_ns "$role"
    done
    for role in mtu1 mtu2 mtu3 mtub; do
        make_router "$role"
    done
    for role in mtu1 mtu2; do
        if [[ -e /proc/sys/net/ipv4/icmp_errors_extension_mask ]]; then
            ns_sysctl "$role" net.ipv4.icmp_errors_extension_mask=1
        fi
        if [[ -e /proc/sys/net/ipv6/icmp/errors_extension_mask ]]; then
            ns_sysctl "$role" net.ipv6.icmp.errors_extension_mask=1
        fi
    done

    add_link r1 198.18.140.1/24 mtu1 198.18.140.2/24
    add_link mtu1 198.18.141.1/24 mtu2 198.18.141.2/24 1400
    add_link mtu2 198.18.142.1/24 mtu3 198.18.142.2/24 1280
    add_link mtu3 198.18.143.1/24 mtuh 198.18.143.2/24
    add_link mtu1 198.18.144.1/24 mtub 198.18.144.2/24
    add_link mtub 198.18.145.1/24 mtuhb 198.18.145.2/24 1280

    local net
    for net in 140 141 142 143 144 145; do
        [[ $net == 140 ]] || add_route r1 "198.18.$net.0/24" via 198.18.140.2
        [[ $net == 140 ]] || add_route6 r1 "2001:db8:$net::/64" via 2001:db8:140::2
    done
    for net in 142 143; do
        add_route mtu1 "198.18.$net.0/24" via 198.18.141.2
        add_route6 mtu1 "2001:db8:$net::/64" via 2001:db8:141::2
    done
    add_route mtu1 198.18.145.0/24 via 198.18.144.2
    add_route6 mtu1 2001:db8:145::/64 via 2001:db8:144::2
    add_route mtu2 198.18.143.0/24 via 198.18.142.2
    add_route6 mtu2 2001:db8:143::/64 via 2001:db8:142::2
    local gateway
    for role in mtu1:140.1 mtu2:141.1 mtu3:142.1 mtuh:143.1 mtub:144.1 mtuhb:145.1; do
        gateway=${role#*:}
        add_route "${role%%:*}" default via "198.18.$gateway"
        add_route6 "${role%%:*}" default via "2001:db8:${gateway%.*}::${gateway#*.}"
    done

    in_ns mtub nft -f - <<'NFT'
table inet testbed {
    chain output {
        type filter hook output priority 0;
        icmp type destination-unreachable icmp code frag-needed drop
        icmpv6 type packet-too-big drop
    }
}
NFT
}
# ---- end of path MTU and ICMP extensions ------------------------------------------------

# Names of the existing namespaces that start with the prefix.
own_namespaces() {
    local name
    ip netns list 2>/dev/null | while read -r name _; do
        [[ $name == "$prefix"* ]] && echo "$name"
    done
    return 0
}

# Removes the resolver files and the name server's run directory of the prefix.
remove_files() {
    local dir
    for dir in /etc/netns/"${prefix}"*; do
        [[ -d $dir ]] && rm -rf -- "$dir"
    done
    rm -rf -- "$(run_dir)"
    rmdir /etc/netns /run/reruza-testbed 2>/dev/null || true
}

cmd_down() {
    local name pid
    for name in $(own_namespaces); do
        # Whatever a test started inside (a server, a probe that outlived its time-out)
        # would keep the namespace alive; only this run's processes live there.
        for pid in $(ip netns pids "$name" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        # Deleting a namespace destroys its veth ends, and with them their peers.
        ip netns del "$name" 2>/dev/null || echo "testbed: could not remove namespace $name" >&2
    done
    remove_files
    return 0
}

remove_if_failed() {
    local rc=$?
    trap - EXIT
    [[ $rc -eq 0 ]] || cmd_down
    exit "$rc"
}

cmd_up() {
    if [[ -n $(own_namespaces) ]]; then
        echo "testbed: namespaces with prefix '$prefix' exist already" >&2
        exit 1
    fi
    # A half-built testbed is removed again before the error is reported.
    trap remove_if_failed EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    build_core
    build_dns
    build_probe_paths
    build_path_mtu
    trap - EXIT INT TERM
}

# Removes the testbeds of runs that were killed before their cleanup ran (e.g. by a
# test time-out's SIGKILL): namespaces named "rz<pid>-..." whose process has ended.
cmd_sweep() {
    local name pid
    for name in $(ip netns list 2>/dev/null | awk '{print $1}'); do
        [[ $name =~ ^rz([0-9]+)- ]] || continue
        pid=${BASH_REMATCH[1]}
        [[ -d /proc/$pid ]] && continue
        prefix="rz$pid-"
        cmd_down
    done
    # Files whose namespaces are gone already.
    for name in /etc/netns/rz* /run/reruza-testbed/rz*; do
        [[ -e $name && $(basename "$name") =~ ^rz([0-9]+)- ]] || continue
        pid=${BASH_REMATCH[1]}
        [[ -d /proc/$pid ]] && continue
        prefix="rz$pid-"
        remove_files
    done
}

[[ $# -ge 1 ]] || usage
command=$1
prefix=${2:-${RERUZA_TESTBED_PREFIX:-}}
[[ $command == sweep || -n $prefix ]] || usage
# Short, plain names: they become file names under /run/netns and appear in every report.
if [[ $command != sweep && ! $prefix =~ ^[A-Za-z0-9][A-Za-z0-9_.-]{0,11}$ ]]; then
    echo "testbed: bad namespace prefix '$prefix' (at most 12 letters, digits, '_.-')" >&2
    exit 2
fi

case $command in
up) cmd_up ;;
down) cmd_down ;;
sweep) cmd_sweep ;;
*) usage ;;
esac
