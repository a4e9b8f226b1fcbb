#pragma once

#include "platform/IpAddress.h"
#include "platform/ProbeFlow.h"

namespace platform {
class EchoService;
}

// The echo handle of a stable flow, owned by one place at a time: the
// run that probes on it (RunContext), or the run host between two rounds
// of a repeated trace or two cycles of a continuous ping. Each new handle
// is a new socket with a new source port (UDP, TCP) or ICMP identifier,
// which load balancers hash: only one handle kept for the whole operation
// keeps all its probes on one path. Closes the handle when it goes.
//
// Not thread-safe: its owner hands it on (the worker to the UI thread at
// the run's last report, which the worker waits for).
class StableFlowHandle {
public:
    StableFlowHandle() = default;
    StableFlowHandle(platform::EchoService &echo, int handle, platform::IpAddress::Family family,
                     const platform::ProbeFlow &flow);
    ~StableFlowHandle() { reset(); }
    StableFlowHandle(StableFlowHandle &&other) noexcept;
    StableFlowHandle &operator=(StableFlowHandle &&other) noexcept;
    StableFlowHandle(const StableFlowHandle &) = delete;
    StableFlowHandle &operator=(const StableFlowHandle &) = delete;

    // An open handle for probes of this family that travel as `flow` says.
    bool fits(platform::IpAddress::Family family, const platform::ProbeFlow &flow) const;
    int get() const { return m_handle; }
    // Closes the handle, if one is held.
    void reset();

private:
    platform::EchoService *m_echo = nullptr;
    int m_handle = -1;
    platform::IpAddress::Family m_family = platform::IpAddress::Family::V4;
    platform::ProbeFlow m_flow;
};
