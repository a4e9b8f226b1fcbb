// libFuzzer target: the probe helper's request decoder on any bytes, as a
// window (or anyone who runs the helper) could send them, and the window's
// reply decoder. The first input byte picks the decoder. Besides the
// sanitizers' findings it checks that what decodes is exactly what encodes
// back to the same bytes: every request the helper takes has one form.

#include "platform/ProbeProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace platform::probe;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) {
        const auto decoded = decodeRequest(bytes);
        if (const auto *request = std::get_if<ProbeRequest>(&decoded); request && encodeRequest(*request) != bytes)
            std::abort();
    } else {
        const auto reply = decodeReply(bytes);
        if (reply && encodeReply(*reply) != bytes)
            std::abort();
    }
    return 0;
}
