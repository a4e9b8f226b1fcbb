#pragma once

#include "platform/IcmpPacket.h"

#include <QtGlobal>

#include <cstddef>
#include <initializer_list>
#include <vector>

// Byte fixtures of the ICMP parser tests and the changes the rows make to
// them.
namespace icmptest {

using Bytes = std::vector<quint8>;

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes withByte(Bytes bytes, std::size_t index, quint8 value)
{
    bytes.at(index) = value;
    return bytes;
}

inline Bytes truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Recomputes the checksum of an ICMP message changed by a test, so that it
// fails for the change and not for its checksum.
inline Bytes withChecksum(Bytes message)
{
    message.at(2) = message.at(3) = 0;
    const quint16 sum = platform::icmp::checksum(message);
    message[2] = quint8(sum >> 8);
    message[3] = quint8(sum);
    return message;
}

// Our echo request to 2001:db8:1::2 as a router quotes it.
inline const Bytes Quoted6EchoRequest = {
    0x60, 0x00, 0x00, 0x00, // version 6, traffic class 0, flow label 0
    0x00, 0x0d, 0x3a, 0x01, // payload length 13; next header 58 (ICMPv6); hop limit 1
    0x20, 0x01, 0x0d, 0xb8, 0x00, 0x00, 0x00, 0x00, // source 2001:db8::2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x20, 0x01, 0x0d, 0xb8, 0x00, 0x01, 0x00, 0x00, // destination 2001:db8:1::2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x80, 0x00, 0x00, 0x00, // type 128 echo request, code 0, checksum
    0x12, 0x34, 0x00, 0x09, // identifier 0x1234, sequence 9
};

} // namespace icmptest
