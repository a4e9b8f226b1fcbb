/*
 * Creates the echo handle on first need and keeps it in the controller's state, where later calls
 * find and reuse it until close() gives it up.
 */
#include "engine/EchoHandle.h"

#include "engine/ProbeController.h"
#include "platform/EchoService.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

using platform::EchoService;

namespace EchoHandle {

bool ensure(ProbeController &frame)
{
    OperationState &state = frame.state();
    if (state.m_hICMPHandle != EchoService::InvalidHandle)
        return true;
    state.m_hICMPHandle = frame.echoService().createHandle();
    if (state.m_hICMPHandle != EchoService::InvalidHandle)
        return true;
    frame.showWorkerWarning(loadString(StringId::MsgEchoHandleFailed));
    return false;
}

void close(ProbeController &frame)
{
    OperationState &state = frame.state();
    const int handle = state.m_hICMPHandle;
    // A handle whose close failed stays stored, so ensure() keeps returning true with it and a
    // later close() can try again.
    if (handle != EchoService::InvalidHandle && frame.echoService().closeHandle(handle))
        state.m_hICMPHandle = EchoService::InvalidHandle;
}

} // namespace EchoHandle
