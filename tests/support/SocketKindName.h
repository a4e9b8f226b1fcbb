#pragma once

#include "platform/EchoTypes.h"

#include <string>

// The socket kind as test names show it ("Datagram", "Raw", "Helper").
inline std::string socketKindName(platform::EchoSocketKind kind)
{
    switch (kind) {
    case platform::EchoSocketKind::Datagram:
        return "Datagram";
    case platform::EchoSocketKind::Raw:
        return "Raw";
    case platform::EchoSocketKind::Helper:
        return "Helper";
    case platform::EchoSocketKind::Automatic:
        break;
    }
    return "Automatic";
}
