#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Addresses of the network-namespace testbed that topology.sh builds, as the client (h1,
// where the tests run) sees them. Routers answer from the address of the link that leads
// back to h1. Keep in step with topology.sh. Everything is in 198.18.0.0/16 and
// 2001:db8:X::/48; 198.19.0.0/16 and 2001:db8:ec::/48 belong to the echo tests' own
// namespaces (tests/net/echo/EchoTopology.h).

namespace testbed {

constexpr const char *kClient = "198.18.1.2";

// Time-exceeded answers along the path, hop 1 to 3.
constexpr const char *kRouter1 = "198.18.1.1";
constexpr const char *kRouter2 = "198.18.2.2";
constexpr const char *kRouter3 = "198.18.3.2";

// Three routers away: its echo replies arrive with TTL 64 - 3.
constexpr const char *kFarHost = "198.18.4.2";
constexpr int kFarHostHops = 4;
constexpr int kFarHostReplyTtl = 61;

// Behind a link with a smaller MTU: a don't-fragment packet larger than kSmallMtu
// (IP header included) gets "fragmentation needed" from kSmallMtuRouter; after that
// the client's kernel knows the path MTU and refuses such packets itself until the
// route cache is flushed (`ip route flush cache`). Echo replies arrive with TTL 61.
constexpr const char *kSmallMtuHost = "198.18.5.2";
constexpr const char *kSmallMtuRouter = kRouter3;
constexpr int kSmallMtu = 1000;

// Four routers away (r1, r2, r3, r4): the end of the longest chain.
constexpr const char *kRouter4 = "198.18.10.2";
constexpr const char *kChainHost = "198.18.11.2";

// Blackholed in r3: never answers, every probe times out.
constexpr const char *kBlackholeAddr = "198.18.6.1";

// Unreachable route in r2: answered by kUnreachableRouter with ICMP destination
// unreachable, code 1 (host unreachable).
constexpr const char *kUnreachableAddr = "198.18.7.1";
constexpr const char *kUnreachableRouter = kRouter2;

// h2's addresses whose firewall rejects echo requests itself: port unreachable,
// administratively prohibited (both from the address pinged).
constexpr const char *kPortRejectingAddr = "198.18.4.3";
constexpr const char *kProhibitingAddr = "198.18.4.4";

// No route in the client: the send fails at once with ENETUNREACH.
constexpr const char *kNoRouteAddr = "198.18.12.1";

// Beyond every route: r3, the last router, answers with network unreachable.
constexpr const char *kUnroutedAddr = "198.18.9.1";
constexpr const char *kUnroutedRouter = kRouter3;

// IPv6 alongside (every link 198.18.X.Y also has 2001:db8:X::Y): the far host and
// its hop limit 64 - 3, the longest chain, the routers' answers and the names.
constexpr const char *kClient6 = "2001:db8:1::2";
constexpr const char *kRouter1_6 = "2001:db8:1::1";
constexpr const char *kRouter2_6 = "2001:db8:2::2";
constexpr const char *kRouter3_6 = "2001:db8:3::2";
constexpr const char *kRouter4_6 = "2001:db8:10::2";
constexpr const char *kFarHost6 = "2001:db8:4::2";
constexpr const char *kChainHost6 = "2001:db8:11::2";
// Behind the small link, whose IPv6 MTU is 1280: r3 answers "packet too big".
constexpr const char *kSmallMtuHost6 = "2001:db8:5::2";
constexpr int kSmallMtu6 = 1280;
constexpr const char *kBlackholeAddr6 = "2001:db8:6::1";     // blackholed in r3
constexpr const char *kUnreachableAddr6 = "2001:db8:7::1";   // r2 answers "no route"
constexpr const char *kUnreachableRouter6 = kRouter2_6;
// Names: AAAA only, and A and AAAA (both h2); ip6.arpa gives gw1/gw3.rz.test for r1/r3.
constexpr const char *kV6OnlyName = "v6only.rz.test";
constexpr const char *kDualName = "dual.rz.test";

// Probe paths. h5, four hops away (r1, r2, r3, h5), behind its own firewall: ICMP echo
// requests and all UDP are dropped; TCP is accepted, with a listener on kOpenPort
// (SYN-ACK), nothing on kClosedPort (RST); kDroppedPort is dropped.
constexpr const char *kFirewalledHost = "198.18.20.2";
constexpr const char *kFirewalledHost6 = "2001:db8:20::2";
constexpr int kFirewalledHops = 4;
constexpr int kOpenPort = 443;
constexpr int kClosedPort = 444;
constexpr int kDroppedPort = 445;
// h6, four hops away over e1, which balances over two equal-cost paths (ea, eb) by
// addresses, protocol and ports: hop kEcmpMiddleHop answers from kEcmpMiddleA or
// kEcmpMiddleB, whichever path the probe's flow hashed to.
constexpr const char *kEcmpHost = "198.18.26.1";
constexpr const char *kEcmpHost6 = "2001:db8:26::1";
constexpr const char *kEcmpRouter = "198.18.21.2";
constexpr const char *kEcmpRouter6 = "2001:db8:21::2";
constexpr int kEcmpMiddleHop = 3;
constexpr const char *kEcmpMiddleA = "198.18.22.2";
constexpr const char *kEcmpMiddleB = "198.18.23.2";
constexpr const char *kEcmpMiddleA6 = "2001:db8:22::2";
constexpr const char *kEcmpMiddleB6 = "2001:db8:23::2";
// ---- Path MTU and ICMP extensions (topology.sh: build_path_mtu) ----
// Five hops to kMtuHost: kMtuRouter1 names 1400 for larger don't-fragment packets,
// kMtuRouter2 names 1280; both append interface information (RFC 5837) to their ICMP
// errors, where the kernel can: the interface the probe came in on, with its index,
// address (the router's answering address) and MTU. kMtuRouter3 answers without any.
// Four hops to kBlackHoleHost: kBlackHoleRouter drops its own "too big" answers, so a
// packet above 1280 bytes vanishes there, while it still sends time exceeded.
constexpr const char *kMtuRouter1 = "198.18.140.2";     // hop 2, incoming "to-r1", MTU 1500
constexpr const char *kMtuRouter2 = "198.18.141.2";     // hop 3, incoming "to-mtu1", MTU 1400
constexpr const char *kMtuRouter3 = "198.18.142.2";     // hop 4
constexpr const char *kMtuHost = "198.18.143.2";        // hop 5
constexpr const char *kBlackHoleRouter = "198.18.144.2"; // hop 3
constexpr const char *kBlackHoleHost = "198.18.145.2";  // hop 4
constexpr const char *kMtuRouter1_6 = "2001:db8:140::2";
constexpr const char *kMtuRouter2_6 = "2001:db8:141::2";
constexpr const char *kMtuRouter3_6 = "2001:db8:142::2";
constexpr const char *kMtuHost6 = "2001:db8:143::2";
constexpr const char *kBlackHoleRouter6 = "2001:db8:144::2";
constexpr const char *kBlackHoleHost6 = "2001:db8:145::2";
constexpr int kMtuLink1 = 1400; // after kMtuRouter1
constexpr int kMtuLink2 = 1280; // after kMtuRouter2, and after kBlackHoleRouter
// ---- end of path MTU and ICMP extensions ----

// True when running inside the testbed (run_in_testbed.sh sets RERUZA_TESTBED=1);
// tests that need it skip otherwise.
inline bool isActive()
{
    const char *value = std::getenv("RERUZA_TESTBED");
    return value && std::strcmp(value, "1") == 0;
}

// True when the test may change the testbed itself (a packet filter in a router, the
// client's resolver configuration) and run iputils' traceroute, which needs a raw socket:
// as root. Inside the testbed as a plain user (net.privilege.helper_as_nobody.*) the
// cases that do skip with kNeedsRoot; the root testbed runs have them.
inline bool mayChangeTheTestbed()
{
    return ::geteuid() == 0;
}
constexpr const char *kNeedsRoot = "changes the testbed or runs traceroute: needs root";

} // namespace testbed
