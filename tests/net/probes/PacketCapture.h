#pragma once

#include "platform/IpAddress.h"
#include "platform/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// ICMP echo requests as another namespace's interfaces receive them: an
// AF_PACKET socket opened inside that namespace (the calling thread enters
// it for the open and returns). Needs CAP_NET_RAW there, i.e. root in the
// testbed.
class PacketCapture {
public:
    struct Echo {
        std::uint16_t identifier = 0;
        std::uint16_t sequence = 0;
        std::uint16_t checksum = 0;
    };

    // Captures echo requests (ICMP or ICMPv6, after the family) sent to
    // `destination` in the namespace /run/netns/<netns>; *why says what failed.
    PacketCapture(const std::string &netns, const platform::IpAddress &destination, std::string *why);
    bool isOpen() const { return bool(m_socket); }

    // The echo requests captured until `count` have come or the time is up.
    std::vector<Echo> take(std::size_t count, std::chrono::milliseconds within);

private:
    platform::IpAddress m_destination;
    platform::UniqueFd m_socket;
};
