#pragma once

#include <QFile>

#include <chrono>

// The name server of the namespace testbed and its records, as build_dns in
// testbed/topology.sh sets them up. Keep in step with that function.
namespace dnsbed {

constexpr const char *kNameServer = "198.18.53.2";

// One A record, no alias.
constexpr const char *kOneName = "one.rz.test";
constexpr const char *kOneAddress = "198.18.60.1";

// Three A records; the server rotates their order.
constexpr const char *kThreeName = "three.rz.test";
constexpr const char *kThreeAddresses[] = {"198.18.61.1", "198.18.61.2", "198.18.61.3"};

// www -> web -> two (CNAME chain); two has two A records.
constexpr const char *kChainStart = "www.rz.test";
constexpr const char *kChainMiddle = "web.rz.test";
constexpr const char *kChainEnd = "two.rz.test";
constexpr const char *kChainAddresses[] = {"198.18.62.1", "198.18.62.2"};

// A name for the far host (h2), with the PTR record of its address.
constexpr const char *kFarName = "far.rz.test";
constexpr const char *kFarAddress = "198.18.4.2";

// Reverse names of two routers (r1 and r3 as the client sees them); r2 has none.
constexpr const char *kRouter1Name = "gw1.rz.test";
constexpr const char *kRouter3Name = "gw3.rz.test";

// Reverse names of 198.18.10.0/24 (r4, the fourth hop towards the chain's
// end) are passed on to the server that never answers.
constexpr const char *kSilentReverseRouter = "198.18.10.2";

// No such name: NXDOMAIN.
constexpr const char *kUnknownName = "nosuch.rz.test";
// Passed on to a server that never answers.
constexpr const char *kSilentName = "pending.slow.rz.test";

// From the client's hosts file: a name with RTF specials for h3, and the
// local host's test name with three addresses in this order.
constexpr const char *kOddName = "odd{name}\\x";
constexpr const char *kOddAddress = "198.18.5.2";
constexpr const char *kLocalName = "rzlocal";
constexpr const char *kLocalAddresses[] = {"198.18.1.2", "198.18.1.3", "198.18.1.4"};

// True when the client's resolver asks the testbed's name server (inside
// the testbed, with dnsmasq installed).
inline bool isActive()
{
    QFile file(QStringLiteral("/etc/resolv.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().contains(QByteArray("nameserver ") + kNameServer);
}

// What one look-up waits for a name server that does not answer
// (resolv.conf: timeout:2 attempts:1).
constexpr std::chrono::seconds kLookupTimeout{2};

// The client's resolver pointed, for the life of the object, at an address
// where nothing answers (198.18.6.1, blackholed in r3): every look-up not
// answered by the hosts file waits out kLookupTimeout and fails. The file
// is rewritten in place (it is the namespace's own, mounted over
// /etc/resolv.conf), and the resolver reads it again once it changed.
class SilentNameServer {
public:
    SilentNameServer()
    {
        QFile file(QStringLiteral("/etc/resolv.conf"));
        if (!file.open(QIODevice::ReadWrite))
            return;
        m_saved = file.readAll();
        file.resize(0);
        file.seek(0);
        m_ok = file.write("nameserver 198.18.6.1\noptions timeout:2 attempts:1\n") > 0;
    }
    ~SilentNameServer()
    {
        QFile file(QStringLiteral("/etc/resolv.conf"));
        if (!m_saved.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(m_saved);
    }
    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    bool ok() const { return m_ok; }

private:
    QByteArray m_saved;
    bool m_ok = false;
};

} // namespace dnsbed
