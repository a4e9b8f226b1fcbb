#pragma once

#include <string>

// Least privilege for ICMP, as iputils' ping does it, with the raw sockets
// kept out of the window's process (as mtr keeps them in mtr-packet).
//
// An unprivileged ICMP datagram socket needs no privilege, only a group
// inside net.ipv4.ping_group_range. Where that is closed, a raw socket needs
// CAP_NET_RAW, and only the probe helper (helper/) may have it: the
// installed helper carries it as *permitted* only (`setcap cap_net_raw+p`),
// raises it just long enough to open its raw sockets and then drops every
// capability for good. The window's program carries none; should it be
// started with one all the same (by root, or a binary given one by hand),
// it drops them before Qt exists.
//
// No Qt here: the helper links this file.
namespace platform::IcmpPrivilege {

// Makes the permitted CAP_NET_RAW effective. False with *error set when it
// is not permitted (EPERM) or cannot be raised.
bool raiseNetRaw(int *error);

// What an exec after dropEverything() may still gain.
enum class LaterExec {
    // The window: the probe helper it starts gains its file capability.
    MayGainFileCapabilities,
    // The helper: PR_SET_NO_NEW_PRIVS, no exec can hand anything back.
    GainsNothing,
};

// Empties every capability set of the calling thread for good (effective,
// permitted, inheritable, ambient; PR_SET_KEEPCAPS 0) and checks that none
// is left. Call single-threaded: the sets are per thread. False with
// *error set when something is left; the caller must not go on.
bool dropEverything(LaterExec later, int *error);

// The current net.ipv4.ping_group_range ("1 0" admits no group), or "?"
// where it cannot be read.
std::string pingGroupRange();

// Whether the process holds any capability in its effective or permitted
// set (what /proc/self/status shows as CapEff and CapPrm).
bool holdsAnyCapability();

} // namespace platform::IcmpPrivilege
