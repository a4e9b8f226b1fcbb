#pragma once

#include "NetNamespace.h"

#include <memory>
#include <string>

// Two network namespaces joined by a veth pair, for echo tests that need a
// network beyond loopback. Everything lives in 198.18.0.0/15 and vanishes
// with the namespaces when this object (and the sockets made in it) go.
//
//   host 198.18.0.2 (h0) ──── (r0) 198.18.0.1 router
//     lo 127.0.0.1, MTU 1500                r1 198.18.1.1/24, MTU 1280, no one behind it
//     ping_group_range open to all          198.18.4.0/24 blackhole: silent
//     local routes: 198.18.7.0/24 blackhole 198.18.6.0/24 via r1, rejected by nftables
//                   198.18.8.0/24 unreachable   with one ICMP code per address
//                   198.18.9.0/24 prohibit      (only when `nft` is installed)
//     default route via 198.18.0.1
//
// IPv6 alongside, in 2001:db8::/32: host 2001:db8::2, router 2001:db8::1
// and 2001:db8:1::1 (MTU 1280) with no one behind it, and the routes above
// as IPv6 prefixes (Silent6, Local*6); the router answers
// 2001:db8:5::/48 with "no route" and 2001:db8:6::/48 with "prohibited"
// from routes of those types.
//
// The router's rejections come from nftables rather than from unreachable
// routes because the kernel rate-limits route errors per source host with a
// global setting (net.ipv4.route.error_cost) that a test must not change.
class EchoTopology {
public:
    // Nothing, with the reason in *why, when it cannot be built.
    static std::unique_ptr<EchoTopology> build(std::string *why);

    const NetNamespace &host() const { return *m_host; }
    const NetNamespace &router() const { return *m_router; }

    // True when the router rejects 198.18.6.0/24 (nft is installed).
    bool rejects() const { return m_rejects; }

    // An address in 198.18.6.0/24 the router rejects with this ICMP
    // "destination unreachable" code (nft's name for it, e.g. "host-unreachable").
    static const char *rejectedWith(const char *nftCode);

    static constexpr const char *Router = "198.18.0.1";
    static constexpr const char *BehindSmallMtu = "198.18.1.2";  // TTL 1: time exceeded
    static constexpr const char *Silent = "198.18.4.1";          // never answers
    static constexpr const char *LocalBlackhole = "198.18.7.1";
    static constexpr const char *LocalUnreachable = "198.18.8.1";
    static constexpr const char *LocalProhibited = "198.18.9.1";
    static constexpr const char *Router6 = "2001:db8::1";
    static constexpr const char *BehindSmallMtu6 = "2001:db8:1::2";
    static constexpr const char *Silent6 = "2001:db8:4::1";
    static constexpr const char *RouterNoRoute6 = "2001:db8:5::1";
    static constexpr const char *RouterProhibited6 = "2001:db8:6::1";
    static constexpr const char *LocalBlackhole6 = "2001:db8:7::1";
    static constexpr const char *LocalUnreachable6 = "2001:db8:8::1";
    static constexpr const char *LocalProhibited6 = "2001:db8:9::1";
    static constexpr int RouterMtu = 1280;
    static constexpr int LoopbackMtu = 1500;

private:
    EchoTopology(std::unique_ptr<NetNamespace> host, std::unique_ptr<NetNamespace> router,
                 bool rejects)
        : m_host(std::move(host)), m_router(std::move(router)), m_rejects(rejects) {}

    std::unique_ptr<NetNamespace> m_host;
    std::unique_ptr<NetNamespace> m_router;
    bool m_rejects = false;
};
