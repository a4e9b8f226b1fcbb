#pragma once

#include "platform/IpAddress.h"

#include <optional>
#include <string>

// The MTU of the interface a packet to a destination leaves on: where a path
// MTU search starts. Read from the interface itself (SIOCGIFMTU), never from
// a socket's IP_MTU, which gives a path MTU the kernel may have cached from
// earlier answers. Any thread.
namespace platform {

// The device the routing table sends packets to the destination through
// ("veth0"); nothing when there is no route or no local address names it.
std::optional<std::string> outgoingDevice(const IpAddress &destination);

// The MTU of the device, in bytes; nothing when there is no such device.
std::optional<int> deviceMtu(const std::string &device);

// deviceMtu(outgoingDevice(destination)).
std::optional<int> interfaceMtuTowards(const IpAddress &destination);

} // namespace platform
