/*
 * Passes the duty to close an echo handle from object to object: a move leaves the source with
 * null and -1, so its destructor closes nothing.
 */
#include "engine/StableFlowHandle.h"

#include "platform/EchoService.h"

#include <utility>

// Keeps only a pointer to the service, which must outlive the handle held here.
StableFlowHandle::StableFlowHandle(platform::EchoService &echo, int handle, platform::IpAddress::Family family,
                                   const platform::ProbeFlow &flow)
    : m_echo(&echo), m_handle(handle), m_family(family), m_flow(flow)
{
}

StableFlowHandle::StableFlowHandle(StableFlowHandle &&other) noexcept
    : m_echo(std::exchange(other.m_echo, nullptr)), m_handle(std::exchange(other.m_handle, -1)),
      m_family(other.m_family), m_flow(other.m_flow)
{
}

StableFlowHandle &StableFlowHandle::operator=(StableFlowHandle &&other) noexcept
{
    if (this != &other) {
        // The handle held so far is closed before its number is overwritten.
        reset();
        m_echo = std::exchange(other.m_echo, nullptr);
        m_handle = std::exchange(other.m_handle, -1);
        m_family = other.m_family;
        m_flow = other.m_flow;
    }
    return *this;
}

bool StableFlowHandle::fits(platform::IpAddress::Family family, const platform::ProbeFlow &flow) const
{
    // reset() leaves family and flow as they were, so the handle check is what rules out an
    // emptied object.
    return m_handle >= 0 && m_family == family && m_flow == flow;
}

void StableFlowHandle::reset()
{
    if (m_echo && m_handle >= 0)
        m_echo->closeHandle(m_handle);
    m_echo = nullptr;
    m_handle = -1;
}
