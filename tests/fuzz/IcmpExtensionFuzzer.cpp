// libFuzzer target: the ICMP extension decoder (RFC 4884 multi-part
// answers) on any bytes, as an extension structure alone (what the error
// queue of a datagram socket and the probe helper's Answer carry) or as a
// whole ICMP or ICMPv6 message whose length field locates it. The first
// input byte picks the form:
//   0 extension structure, 1 ICMP message, 2 ICMPv6 message.
// A random structure almost never sums to its checksum, so the target
// writes the right one in: the object checks behind it are what is fuzzed.
// Besides the sanitizers' findings it checks what every decoded value must
// be: labels of 20 bits, names without NUL within their sub-object, and the
// parsed message's structure inside the input.

#include "platform/IcmpExtensions.h"
#include "platform/IcmpPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace platform::icmp;
using platform::IpAddress;

void fixChecksum(std::vector<std::uint8_t> &bytes, std::size_t offset)
{
    if (bytes.size() < offset + 4)
        return;
    bytes[offset + 2] = 0;
    bytes[offset + 3] = 0;
    const std::uint16_t sum = checksum(std::span<const std::uint8_t>(bytes).subspan(offset));
    bytes[offset + 2] = std::uint8_t(sum >> 8);
    bytes[offset + 3] = std::uint8_t(sum);
}

void checkValues(const Extensions &extensions)
{
    for (const MplsLabel &label : extensions.mplsLabels) {
        if (label.label >= (1u << 20) || label.trafficClass > 7)
            std::abort();
    }
    for (const InterfaceInfo &info : extensions.interfaces) {
        if (info.name.size() > 63 || info.name.find('\0') != std::string::npos || std::uint8_t(info.role) > 3)
            std::abort();
    }
}

void checkMessage(const std::optional<Message> &message, const std::vector<std::uint8_t> &bytes)
{
    if (!message)
        return;
    checkValues(message->extensions);
    const auto &structure = message->extensionStructure;
    if (structure.empty() != message->extensions.empty())
        std::abort();
    if (!structure.empty()
        && (structure.data() < bytes.data() || structure.data() + structure.size() > bytes.data() + bytes.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (mode == 0) {
        fixChecksum(bytes, 0);
        checkValues(decodeExtensionStructure(bytes));
        return 0;
    }
    const IpAddress::Family family = mode == 2 ? IpAddress::Family::V6 : IpAddress::Family::V4;
    if (const auto offset = extensionOffset(bytes, family))
        fixChecksum(bytes, *offset);
    if (family == IpAddress::Family::V4) {
        fixChecksum(bytes, 0);
        checkMessage(parseIcmpMessage(bytes), bytes);
    } else {
        checkMessage(parseIcmp6Message(bytes), bytes);
    }
    return 0;
}
