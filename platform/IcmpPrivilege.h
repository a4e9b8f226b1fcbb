#pragma once

#include "platform/IpAddress.h"
#include "platform/UniqueFd.h"

#include <string>

// Least privilege for ICMP, as iputils' ping does it.
//
// An unprivileged ICMP datagram socket needs no privilege, only a group
// inside net.ipv4.ping_group_range. Where that is closed, a raw socket needs
// CAP_NET_RAW: the installed binary carries it as *permitted* only
// (`setcap cap_net_raw+p`), so it is never effective unless the program
// raises it. settle() runs first thing in main(), before any Qt object
// exists: it raises the capability just long enough to open a few raw
// sockets into a reserve, then drops every capability for good. Qt, its
// plugins and everything the window does later run with none.
//
// The reserve holds raw ICMP and raw ICMPv6 sockets, ReserveSize of each
// family; it is process-wide; EchoSocket takes a raw socket from it when it
// cannot create one and hands it back when it closes. Thread-safe.
namespace platform::IcmpPrivilege {

// How the program reaches ICMP after settle().
enum class Access {
    Datagram,     // datagram sockets are allowed; no privilege was needed
    RawReserve,   // raw sockets were opened with the permitted capability
    None,         // neither: the echo handle will fail and say why
};

struct Outcome {
    Access access = Access::None;
    int reserved = 0;   // raw ICMP sockets put into the reserve
    int reserved6 = 0;  // raw ICMPv6 sockets put into the reserve (none on a host without IPv6)
    int error = 0;      // errno of the last refusal (Access::None) or of the drop
    bool dropped = false; // every capability is gone and no exec can regain one
};

// Only one worker runs at a time and it holds one echo handle; a second
// socket covers the moment a new run starts while the previous run's socket
// is still being handed back by its last owner.
constexpr int ReserveSize = 2;

// Decides the access, fills the reserve and drops every capability
// (effective, permitted, inheritable, ambient; PR_SET_KEEPCAPS 0,
// PR_SET_NO_NEW_PRIVS). Call once, single-threaded, before QApplication.
// When dropped is false the caller must not go on.
Outcome settle();

// A raw ICMP (V4) or ICMPv6 (V6) socket from the reserve, or none when
// that family's part is empty.
UniqueFd takeRawSocket(IpAddress::Family family = IpAddress::Family::V4);
// Returns a socket taken with takeRawSocket() once its user is done with it.
void returnRawSocket(UniqueFd socket, IpAddress::Family family = IpAddress::Family::V4);
// Raw sockets of the family in the reserve right now.
int reservedRawSockets(IpAddress::Family family = IpAddress::Family::V4);

// The current net.ipv4.ping_group_range ("1 0" admits no group), or "?"
// where it cannot be read.
std::string pingGroupRange();

// Whether the process holds any capability in its effective or permitted
// set (what /proc/self/status shows as CapEff and CapPrm).
bool holdsAnyCapability();

} // namespace platform::IcmpPrivilege
