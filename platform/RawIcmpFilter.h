#pragma once

#include "platform/IpAddress.h"

#include <cstdint>

// The kernel filters on a raw ICMP or ICMPv6 socket that keep the rest of
// the host's ICMP out of its receive queue. Both are only optimisations:
// matching checks the type, identifier and sequence of every packet
// anyway, so a refused filter (ENOMEM, a kernel without socket filters) is
// harmless and not reported. Shared by the in-process raw sockets and the
// probe helper; no Qt here.
namespace platform::icmp {

// Lets through only the types that can answer an echo request.
void passEchoAnswersOnly(int fd, IpAddress::Family family);

// Drops echo replies with another identifier than ours.
void attachIdentifierFilter(int fd, IpAddress::Family family, std::uint16_t identifier);

} // namespace platform::icmp
