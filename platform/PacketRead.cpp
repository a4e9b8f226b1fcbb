#include "platform/PacketRead.h"

#include <cstring>

namespace platform {

ssize_t PacketRead::receive(int fd, std::span<std::uint8_t> buffer, int flags)
{
    m_from = {};
    m_iov = {buffer.data(), buffer.size()};
    m_msg = {};
    m_msg.msg_name = &m_from;
    m_msg.msg_namelen = sizeof m_from;
    m_msg.msg_iov = &m_iov;
    m_msg.msg_iovlen = 1;
    m_msg.msg_control = m_control;
    m_msg.msg_controllen = sizeof m_control;
    const ssize_t received = ::recvmsg(fd, &m_msg, flags | MSG_DONTWAIT);
    // At once after the read: the receive stamp is carried over to the
    // steady clock by the time between the two.
    m_readAt = ClockReading::now();
    return received;
}

std::optional<int> PacketRead::controlInt(int level, int type) const
{
    auto &message = const_cast<msghdr &>(m_msg); // CMSG_NXTHDR takes a non-const header
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == level && c->cmsg_type == type && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
            int value = 0;
            std::memcpy(&value, CMSG_DATA(c), sizeof value);
            return value;
        }
    }
    return std::nullopt;
}

} // namespace platform
