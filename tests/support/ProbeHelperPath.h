#pragma once

#include <cstdlib>
#include <string>

// The probe helper the tests start: $RERUZA_TEST_PROBE_HELPER when set (a
// copy with cap_net_raw+p, for a run as a plain user), otherwise the one
// built here (RERUZA_PROBE_HELPER, set by reruza_test_probe_helper).
inline std::string testProbeHelperPath()
{
    const char *path = std::getenv("RERUZA_TEST_PROBE_HELPER");
    return path && *path ? path : RERUZA_PROBE_HELPER;
}
