/*
 * Builds a small network out of two namespaces by running shell scripts of `ip` and `nft` commands
 * inside them. build() first checks for root and the `ip` tool, then creates both namespaces and
 * runs three scripts in a fixed order, since each needs what the one before it made. Last it tries
 * to load one reject rule per entry of RejectCodes. rejectedWith() reads the same table, so the
 * address a test asks for is the one its rule names.
 */
#include "EchoTopology.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// nft's names of the ICMP unreachable codes and the address rejected with each.
const std::pair<const char *, const char *> RejectCodes[] = {
    {"net-unreachable", "198.19.6.1"},
    {"host-unreachable", "198.19.6.2"},
    {"prot-unreachable", "198.19.6.3"},
    {"port-unreachable", "198.19.6.4"},
    {"net-prohibited", "198.19.6.5"},
    {"host-prohibited", "198.19.6.6"},
    {"admin-prohibited", "198.19.6.7"},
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
    // A failed first create leaves router null as well, so the one check below covers both, and
    // *why already holds the reason from whichever create failed.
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
        "ip link add to-far type veth peer name far\n"
        "ip link set to-far mtu 1280\n"
        "ip addr add 198.19.1.1/24 dev to-far\n"
        "ip link set to-far up\n"
        "ip link set far up\n"
        "ip route add blackhole 198.19.4.0/24\n"
        "ip route add 198.19.6.0/24 dev to-far\n"
        // IPv6 alongside: every 198.19.X.Y's twin 2001:db8:ec:X::Y; nodad
        // makes each address usable at once.
        "echo 1 > /proc/sys/net/ipv6/conf/all/forwarding\n"
        "echo 0 > /proc/sys/net/ipv6/icmp/ratelimit\n"
        "ip -6 addr add 2001:db8:ec:1::1/64 dev to-far nodad\n"
        "ip -6 route add blackhole 2001:db8:ec:4::/64\n"
        "ip -6 route add unreachable 2001:db8:ec:5::/64\n"
        "ip -6 route add prohibit 2001:db8:ec:6::/64\n";
    // Needs the router to exist already, because its path is pasted into the text: `ip` opens that
    // path to put the peer end, to-host, straight into the router's namespace.
    const std::string hostScript =
        "set -e\n"
        "ip link set lo mtu 1500 up\n"
        "echo '0 2147483647' > /proc/sys/net/ipv4/ping_group_range\n"
        "ip link add to-router type veth peer name to-host netns " + router->path() + "\n"
        "ip addr add 198.19.0.2/24 dev to-router\n"
        "ip link set to-router up\n"
        "ip route add default via 198.19.0.1\n"
        "ip route add blackhole 198.19.7.0/24\n"
        "ip route add unreachable 198.19.8.0/24\n"
        "ip route add prohibit 198.19.9.0/24\n"
        "ip -6 addr add 2001:db8:ec::2/64 dev to-router nodad\n"
        "ip -6 route add default via 2001:db8:ec::1\n"
        "ip -6 route add blackhole 2001:db8:ec:7::/64\n"
        "ip -6 route add unreachable 2001:db8:ec:8::/64\n"
        "ip -6 route add prohibit 2001:db8:ec:9::/64\n";
    // A script of its own because to-host does not exist in the router until hostScript has made
    // the pair.
    const std::string routerLinkScript =
        "set -e\n"
        "ip addr add 198.19.0.1/24 dev to-host\n"
        "ip -6 addr add 2001:db8:ec::1/64 dev to-host nodad\n"
        "ip link set to-host up\n";
    // With `set -e` the first failing command ends its script with a non-zero status, and && then
    // skips the scripts after it. Returning null releases both namespaces.
    if (!router->run(routerScript) || !host->run(hostScript) || !router->run(routerLinkScript)) {
        *why = "setting up the test namespaces failed (see the shell's messages)";
        return nullptr;
    }
    // Rejection is optional: without nft, or when the rules do not load, the topology is still
    // built and rejects() tells tests to do without.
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

// Matches the whole name exactly and gives null for a name not in the table. nftCode itself must
// not be null, as strcmp() reads it.
const char *EchoTopology::rejectedWith(const char *nftCode)
{
    for (const auto &[code, address] : RejectCodes) {
        if (std::strcmp(code, nftCode) == 0)
            return address;
    }
    return nullptr;
}
