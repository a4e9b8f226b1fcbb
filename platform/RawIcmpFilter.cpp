#include "platform/RawIcmpFilter.h"

#include "platform/IcmpPacket.h"

#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform::icmp {

namespace {

void attachIdentifierFilter4(int fd, std::uint16_t identifier)
{
    // A raw socket gets a copy of every echo reply the host receives. Under a
    // concurrent flood ping those copies fill the receive queue and our own
    // reply can be dropped before we read it, so the kernel discards echo
    // replies with another identifier up front. Errors (unreachable, time
    // exceeded ...) pass: they are few, and matching checks what they quote.
    // Packets start with the IP header; X = its length.
    sock_filter code[] = {
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),                  // X = 4 * (ip[0] & 0xf)
        BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),                   // A = icmp type
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TypeEchoReply, 1, 0), // echo reply?
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),                  // no: keep whole
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),                   // A = identifier
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),   // ours?
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),                  // yes: keep whole
        BPF_STMT(BPF_RET | BPF_K, 0),                            // no: drop
    };
    const sock_fprog program{std::uint16_t(sizeof code / sizeof code[0]), code};
    ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

void attachIdentifierFilter6(int fd, std::uint16_t identifier)
{
    // As attachIdentifierFilter4(), for ICMPv6: a raw ICMPv6 socket's packets
    // start with the ICMPv6 header itself.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 0),                    // A = icmpv6 type
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Type6EchoReply, 1, 0), // echo reply?
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),                   // no: keep whole
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 4),                    // A = identifier
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),    // ours?
        BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu),                   // yes: keep whole
        BPF_STMT(BPF_RET | BPF_K, 0),                             // no: drop
    };
    const sock_fprog program{std::uint16_t(sizeof code / sizeof code[0]), code};
    ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

} // namespace

void passEchoAnswersOnly(int fd, IpAddress::Family family)
{
    if (family == IpAddress::Family::V6) {
        // The errors come as packets too. The kernel computes the checksum
        // of what a raw ICMPv6 socket sends and verifies that of what it
        // receives.
        icmp6_filter filter{};
        ICMP6_FILTER_SETBLOCKALL(&filter);
        for (const std::uint8_t type : {Type6EchoReply, Type6DestUnreachable, Type6PacketTooBig,
                                        Type6TimeExceeded, Type6ParameterProblem})
            ICMP6_FILTER_SETPASS(type, &filter);
        ::setsockopt(fd, SOL_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
        return;
    }
    // The rest of the host's ICMP (our own requests on loopback among them)
    // is dropped by the kernel.
    icmp_filter filter{};
    filter.data = ~((1u << TypeEchoReply) | (1u << TypeDestUnreachable) | (1u << TypeSourceQuench)
                    | (1u << TypeTimeExceeded) | (1u << TypeParameterProblem));
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
}

void attachIdentifierFilter(int fd, IpAddress::Family family, std::uint16_t identifier)
{
    if (family == IpAddress::Family::V6)
        attachIdentifierFilter6(fd, identifier);
    else
        attachIdentifierFilter4(fd, identifier);
}

} // namespace platform::icmp
