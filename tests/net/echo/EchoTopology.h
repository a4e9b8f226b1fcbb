#pragma once

#include "NetNamespace.h"

#include <memory>
#include <optional>
#include <string>

// Addresses of the two namespaces EchoTopology builds, as the host (where the
// tests run) sees them. They have a block of their own, 198.19.0.0/16 and
// 2001:db8:ec::/48 (every 198.19.X.Y has the twin 2001:db8:ec:X::Y), apart
// from the shell testbed's 198.18.0.0/16 and 2001:db8:X::/48
// (tests/net/testbed/Topology.h), so an address names one place whichever
// topology a test runs in.
//
//   host 198.19.0.2 (to-router) ──── (to-host) 198.19.0.1 router
//     lo 127.0.0.1, MTU 1500                   to-far 198.19.1.1/24, MTU 1280, no one behind it
//     ping_group_range open to all             198.19.4.0/24 blackhole: silent
//     local routes: 198.19.7.0/24 blackhole    198.19.6.0/24 via to-far, rejected by nftables
//                   198.19.8.0/24 unreachable  with one ICMP code per address
//                   198.19.9.0/24 prohibit     (only when `nft` is installed)
//     default route via 198.19.0.1
//
// IPv6 alongside: host 2001:db8:ec::2, router 2001:db8:ec::1 and
// 2001:db8:ec:1::1 (MTU 1280) with no one behind it, and the routes above as
// their twins (kSilent6, kLocal*6); the router answers 2001:db8:ec:5::/64
// with "no route" and 2001:db8:ec:6::/64 with "prohibited" from routes of
// those types.
//
// The router's rejections come from nftables rather than from unreachable
// routes because the kernel rate-limits route errors per source host with a
// global setting (net.ipv4.route.error_cost) that a test must not change.
namespace echobed {

constexpr const char *kRouter = "198.19.0.1";
constexpr const char *kBehindSmallMtu = "198.19.1.2"; // TTL 1: time exceeded
constexpr const char *kSilent = "198.19.4.1";         // never answers
constexpr const char *kLocalBlackhole = "198.19.7.1";
constexpr const char *kLocalUnreachable = "198.19.8.1";
constexpr const char *kLocalProhibited = "198.19.9.1";
constexpr const char *kRouter6 = "2001:db8:ec::1";
constexpr const char *kBehindSmallMtu6 = "2001:db8:ec:1::2";
constexpr const char *kSilent6 = "2001:db8:ec:4::1";
constexpr const char *kRouterNoRoute6 = "2001:db8:ec:5::1";
constexpr const char *kRouterProhibited6 = "2001:db8:ec:6::1";
constexpr const char *kLocalBlackhole6 = "2001:db8:ec:7::1";
constexpr const char *kLocalUnreachable6 = "2001:db8:ec:8::1";
constexpr const char *kLocalProhibited6 = "2001:db8:ec:9::1";
constexpr int kRouterMtu = 1280;
constexpr int kLoopbackMtu = 1500;

} // namespace echobed

// The two namespaces joined by a veth pair, for echo tests that need a
// network beyond loopback. They are anonymous (no name to sweep): they
// vanish with this object and the sockets made in them, even when the test
// program is killed.
class EchoTopology {
public:
    // Nothing, with the reason in *why, when it cannot be built.
    static std::unique_ptr<EchoTopology> build(std::string *why);

    const NetNamespace &host() const { return *m_host; }
    const NetNamespace &router() const { return *m_router; }

    // True when the router rejects 198.19.6.0/24 (nft is installed).
    bool rejects() const { return m_rejects; }

    // An address in 198.19.6.0/24 the router rejects with this ICMP
    // "destination unreachable" code (nft's name for it, e.g. "host-unreachable").
    static const char *rejectedWith(const char *nftCode);

private:
    EchoTopology(std::unique_ptr<NetNamespace> host, std::unique_ptr<NetNamespace> router,
                 bool rejects)
        : m_host(std::move(host)), m_router(std::move(router)), m_rejects(rejects) {}

    std::unique_ptr<NetNamespace> m_host;
    std::unique_ptr<NetNamespace> m_router;
    bool m_rejects = false;
};

// A test's own EchoTopology, with the calling thread inside its host
// namespace while this object lives (it leaves before the namespaces go);
// false, with the reason in whyNot(), where none can be built.
class EnteredEchoTopology {
public:
    EnteredEchoTopology() : m_topology(EchoTopology::build(&m_whyNot))
    {
        if (m_topology)
            m_scope.emplace(m_topology->host());
    }

    explicit operator bool() const { return m_topology != nullptr; }
    const EchoTopology *operator->() const { return m_topology.get(); }
    const std::string &whyNot() const { return m_whyNot; }

private:
    std::string m_whyNot;
    std::unique_ptr<EchoTopology> m_topology;
    std::optional<NetNamespace::Scope> m_scope;
};

// Skips a case of a fixture whose EnteredEchoTopology m_topology was not built.
#define REQUIRE_TOPOLOGY()                                                                  \
    if (!m_topology)                                                                        \
    GTEST_SKIP() << m_topology.whyNot()
