#pragma once

class ProbeController;

// The worker side of the echo handle kept in m_hICMPHandle.
namespace EchoHandle {

// Creates the handle if there is none; on failure shows the warning box and
// returns false.
bool ensure(ProbeController &frame);

// Closes the handle; forgets it only if the close succeeded.
void close(ProbeController &frame);

} // namespace EchoHandle
