#pragma once

#include "platform/ReceiveStamp.h"

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// One packet read from an ICMP socket with recvmsg(), from its receive queue
// or its error queue: the bytes go into the caller's buffer; the sender's
// address (for an error queue entry: the request's destination), the control
// data (receive stamp, TTL or hop limit, error record) and the clocks read
// right after the read stay here. The window's sockets and the probe
// helper's read their answers this way. Not copyable: the message header
// points into the object.
class PacketRead {
public:
    PacketRead() = default;
    PacketRead(const PacketRead &) = delete;
    PacketRead &operator=(const PacketRead &) = delete;

    // Reads one packet without waiting (MSG_DONTWAIT, and `flags`): its
    // size, or -1 with errno set (EAGAIN: the queue is empty).
    ssize_t receive(int fd, std::span<std::uint8_t> buffer, int flags = 0);

    const msghdr &message() const { return m_msg; }
    const sockaddr_storage &sender() const { return m_from; }
    // Longer than the buffer (MSG_TRUNC): never taken for an answer.
    bool truncated() const { return (m_msg.msg_flags & MSG_TRUNC) != 0; }

    // The int of the control record of this level and type (IP_TTL,
    // IPV6_HOPLIMIT), if the packet came with one.
    std::optional<int> controlInt(int level, int type) const;

    // answerRoundTrip() of this packet for a request sent at `sentAt`:
    // nothing when it was stamped before that.
    std::optional<SteadyClock::duration> roundTripSince(SteadyClock::time_point sentAt) const
    {
        return answerRoundTrip(sentAt, receiveStamp(m_msg), m_readAt);
    }

private:
    sockaddr_storage m_from{};
    // Room for a stamp record (64 bytes), the TTL (24) and an error record
    // with its offender (60) with margin: a cut control record would lose
    // what it carries (MSG_CTRUNC).
    alignas(cmsghdr) char m_control[512];
    iovec m_iov{};
    msghdr m_msg{};
    ClockReading m_readAt;
};

} // namespace platform
