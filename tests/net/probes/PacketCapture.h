#pragma once

#include "platform/IpAddress.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// ICMP echo requests (and the other probes) as another namespace's
// interfaces receive them: an AF_PACKET socket opened inside that namespace
// (the calling thread enters it for the open and returns). Needs
// CAP_NET_RAW there, i.e. root in the testbed.
class PacketCapture {
public:
    struct Echo {
        std::uint16_t identifier = 0;
        std::uint16_t sequence = 0;
        std::uint16_t checksum = 0;
    };

    // What load balancers may hash of a probe: the addresses, the protocol
    // and its ports, for ICMP echo the identifier and the checksum (the
    // first four bytes of the message, where ports would be), for IPv6 the
    // flow label. Fields a protocol has not are 0.
    struct Flow {
        platform::IpAddress source;
        std::uint8_t protocol = 0; // IPPROTO_ICMP, IPPROTO_ICMPV6, IPPROTO_UDP, IPPROTO_TCP
        std::uint16_t sourcePort = 0;
        std::uint16_t destinationPort = 0;
        std::uint16_t identifier = 0;
        std::uint16_t checksum = 0;
        std::uint32_t flowLabel = 0;
        bool operator==(const Flow &) const = default;
    };

    // Captures echo requests (ICMP or ICMPv6, after the family) sent to
    // `destination` in the namespace /run/netns/<netns>; *why says what failed.
    PacketCapture(const std::string &netns, const platform::IpAddress &destination, std::string *why);
    bool isOpen() const { return bool(m_socket); }

    // The echo requests captured until `count` have come or the time is up.
    std::vector<Echo> take(std::size_t count, std::chrono::milliseconds within);

    // The flows of the probes captured so far: ICMP echo requests, UDP
    // datagrams and TCP SYNs to the destination, in the order they came
    // (the socket's buffer is made large enough for a test's rounds).
    std::vector<Flow> takeFlows();

private:
    // The next packet that arrived from outside, or nothing when none is
    // left; its bytes in `packet`.
    std::size_t receive(std::uint8_t *packet, std::size_t size);

    platform::IpAddress m_destination;
    platform::UniqueFd m_socket;
};
