#include "EchoTopology.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// nft's names of the ICMP unreachable codes and the address rejected with each.
const std::pair<const char *, const char *> RejectCodes[] = {
    {"net-unreachable", "198.18.6.1"},
    {"host-unreachable", "198.18.6.2"},
    {"prot-unreachable", "198.18.6.3"},
    {"port-unreachable", "198.18.6.4"},
    {"net-prohibited", "198.18.6.5"},
    {"host-prohibited", "198.18.6.6"},
    {"admin-prohibited", "198.18.6.7"},
};

} // namespace

std::unique_ptr<EchoTopology> EchoTopology::build(std::string *why)
{
    if (::geteuid() != 0) {
        *why = "needs root to build network namespaces";
        return nullptr;
    }
    if (std::system("command -v ip >/dev/null 2>&1") != 0) {
        *why = "needs the `ip` command (iproute2)";
        return nullptr;
    }
    auto host = NetNamespace::create(why);
    auto router = host ? NetNamespace::create(why) : nullptr;
    if (!router)
        return nullptr;

    // The sysctls written here are the namespaces' own.
    const std::string routerScript =
        "set -e\n"
        "ip link set lo up\n"
        "echo 1 > /proc/sys/net/ipv4/ip_forward\n"
        "echo 0 > /proc/sys/net/ipv4/icmp_ratelimit\n"
        "ip link add r1 type veth peer name r2\n"
        "ip link set r1 mtu 1280\n"
        "ip addr add 198.18.1.1/24 dev r1\n"
        "ip link set r1 up\n"
        "ip link set r2 up\n"
        "ip route add blackhole 198.18.4.0/24\n"
        "ip route add 198.18.6.0/24 dev r1\n"
        // IPv6 alongside: the same roles under 2001:db8::/32; nodad makes
        // each address usable at once.
        "echo 1 > /proc/sys/net/ipv6/conf/all/forwarding\n"
        "echo 0 > /proc/sys/net/ipv6/icmp/ratelimit\n"
        "ip -6 addr add 2001:db8:1::1/64 dev r1 nodad\n"
        "ip -6 route add blackhole 2001:db8:4::/48\n"
        "ip -6 route add unreachable 2001:db8:5::/48\n"
        "ip -6 route add prohibit 2001:db8:6::/48\n";
    const std::string hostScript =
        "set -e\n"
        "ip link set lo mtu 1500 up\n"
        "echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range\n"
        "ip link add h0 type veth peer name r0 netns " + router->path() + "\n"
        "ip addr add 198.18.0.2/24 dev h0\n"
        "ip link set h0 up\n"
        "ip route add default via 198.18.0.1\n"
        "ip route add blackhole 198.18.7.0/24\n"
        "ip route add unreachable 198.18.8.0/24\n"
        "ip route add prohibit 198.18.9.0/24\n"
        "ip -6 addr add 2001:db8::2/64 dev h0 nodad\n"
        "ip -6 route add default via 2001:db8::1\n"
        "ip -6 route add blackhole 2001:db8:7::/48\n"
        "ip -6 route add unreachable 2001:db8:8::/48\n"
        "ip -6 route add prohibit 2001:db8:9::/48\n";
    const std::string routerLinkScript =
        "set -e\n"
        "ip addr add 198.18.0.1/24 dev r0\n"
        "ip -6 addr add 2001:db8::1/64 dev r0 nodad\n"
        "ip link set r0 up\n";
    if (!router->run(routerScript) || !host->run(hostScript) || !router->run(routerLinkScript)) {
        *why = "setting up the test namespaces failed (see the shell's messages)";
        return nullptr;
    }
    bool rejects = false;
    if (std::system("command -v nft >/dev/null 2>&1") == 0) {
        std::string rules = "nft -f - <<'EOF'\n"
                            "table ip echo_test {\n"
                            "  chain forward {\n"
                            "    type filter hook forward priority 0; policy accept;\n";
        for (const auto &[code, address] : RejectCodes)
            rules += std::string("    ip daddr ") + address + " reject with icmp type " + code + "\n";
        rules += "  }\n}\nEOF\n";
        rejects = router->run(rules);
    }
    return std::unique_ptr<EchoTopology>(
        new EchoTopology(std::move(host), std::move(router), rejects));
}

const char *EchoTopology::rejectedWith(const char *nftCode)
{
    for (const auto &[code, address] : RejectCodes) {
        if (std::strcmp(code, nftCode) == 0)
            return address;
    }
    return nullptr;
}
