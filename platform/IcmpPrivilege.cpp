#include "platform/IcmpPrivilege.h"

#include <sys/capability.h>
#include <sys/prctl.h>

#include <cerrno>
#include <fstream>

namespace platform::IcmpPrivilege {

bool raiseNetRaw(int *error)
{
    cap_t caps = cap_get_proc();
    if (!caps) {
        *error = errno;
        return false;
    }
    const cap_value_t netRaw = CAP_NET_RAW;
    cap_flag_value_t permitted = CAP_CLEAR;
    cap_get_flag(caps, netRaw, CAP_PERMITTED, &permitted);
    // cap_set_proc() would say EPERM too; asking first spares the call.
    bool raised = permitted == CAP_SET;
    if (!raised)
        *error = EPERM;
    else if (cap_set_flag(caps, CAP_EFFECTIVE, 1, &netRaw, CAP_SET) != 0 || cap_set_proc(caps) != 0) {
        *error = errno;
        raised = false;
    }
    cap_free(caps);
    return raised;
}

bool dropEverything(LaterExec later, int *error)
{
    // KEEPCAPS 0: a later setuid() could not keep a permitted set either.
    if (::prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0) < 0) {
        *error = errno;
        return false;
    }
    cap_t none = cap_init(); // all sets clear
    if (!none) {
        *error = errno;
        return false;
    }
    const bool cleared = cap_set_proc(none) == 0;
    if (!cleared)
        *error = errno;
    cap_free(none);
    if (!cleared)
        return false;
    // The ambient set cannot outlive an empty permitted set; clearing it
    // says so. EINVAL: a kernel before 4.3, which has no ambient set.
    if (cap_reset_ambient() != 0 && errno != EINVAL) {
        *error = errno;
        return false;
    }
    // No exec of a setuid or file-capability binary can hand anything back,
    // not even to uid 0.
    if (later == LaterExec::GainsNothing && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) < 0) {
        *error = errno;
        return false;
    }
    if (holdsAnyCapability()) {
        *error = EPERM;
        return false;
    }
    return true;
}

std::string pingGroupRange()
{
    std::ifstream file("/proc/sys/net/ipv4/ping_group_range");
    std::string low;
    std::string high;
    if (!(file >> low >> high))
        return "?";
    return low + ' ' + high;
}

bool holdsAnyCapability()
{
    cap_t caps = cap_get_proc();
    if (!caps)
        return true; // unknown counts as held: the caller must not go on
    bool held = false;
    for (cap_value_t capability = 0; capability < cap_max_bits() && !held; ++capability) {
        cap_flag_value_t effective = CAP_CLEAR;
        cap_flag_value_t permittedValue = CAP_CLEAR;
        cap_get_flag(caps, capability, CAP_EFFECTIVE, &effective);
        cap_get_flag(caps, capability, CAP_PERMITTED, &permittedValue);
        held = effective == CAP_SET || permittedValue == CAP_SET;
    }
    cap_free(caps);
    return held;
}

} // namespace platform::IcmpPrivilege
