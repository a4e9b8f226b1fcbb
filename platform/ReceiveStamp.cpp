#include "platform/ReceiveStamp.h"

#include <linux/errqueue.h>
#include <linux/net_tstamp.h>
#include <netinet/in.h>
#include <poll.h>

#include <cstring>
#include <ctime>
#include <thread>

namespace platform {

namespace {

// The keeper's look for a stamped datagram: tries, and the pause before
// each further one (the kernel's work item that switches stamps on has
// usually run before the first).
constexpr int KeeperAttempts = 20;
constexpr std::chrono::milliseconds KeeperPause{1};

WallClock::time_point wallTime(const timespec &stamp)
{
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(
        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

bool isSet(const timespec &stamp)
{
    return stamp.tv_sec != 0 || stamp.tv_nsec != 0;
}

} // namespace

ClockReading ClockReading::now()
{
    ClockReading reading;
    reading.wall = WallClock::now();
    reading.steady = SteadyClock::now();
    return reading;
}

void enableReceiveStamps(int fd)
{
    // SOFTWARE: report software stamps; RX_SOFTWARE: take them on receipt.
    const int flags = SOF_TIMESTAMPING_RX_SOFTWARE | SOF_TIMESTAMPING_SOFTWARE;
    if (::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPING, &flags, sizeof flags) == 0)
        return;
    // EINVAL, ENOPROTOOPT: a kernel without it (before 2.6.30).
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

std::optional<WallClock::time_point> receiveStamp(const msghdr &msg)
{
    auto &message = const_cast<msghdr &>(msg); // CMSG_NXTHDR takes a non-const header
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET)
            continue;
        if (c->cmsg_type == SCM_TIMESTAMPING && c->cmsg_len >= CMSG_LEN(sizeof(scm_timestamping))) {
            // ts[0]: the software stamp; ts[2]: a hardware one, never asked for.
            scm_timestamping stamps{};
            std::memcpy(&stamps, CMSG_DATA(c), sizeof stamps);
            if (isSet(stamps.ts[0]))
                return wallTime(stamps.ts[0]);
        } else if (c->cmsg_type == SCM_TIMESTAMPNS && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            if (isSet(stamp))
                return wallTime(stamp);
        }
    }
    return std::nullopt;
}

std::optional<SteadyClock::duration> answerRoundTrip(SteadyClock::time_point sentAt,
                                                     std::optional<WallClock::time_point> stamp,
                                                     const ClockReading &read)
{
    SteadyClock::time_point arrival = read.steady;
    if (stamp && *stamp <= read.wall)
        arrival -= std::chrono::duration_cast<SteadyClock::duration>(read.wall - *stamp);
    if (arrival < sentAt)
        return std::nullopt;
    return arrival - sentAt;
}

ReceiveStampKeeper::ReceiveStampKeeper()
    : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (!m_socket)
        return; // EMFILE, ENFILE, ENOBUFS: answers are timed by their read
    const int fd = m_socket.get();
    enableReceiveStamps(fd);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof self;
    // EADDRNOTAVAIL: no loopback address in this namespace; the keeper still
    // wants stamps, it just cannot see when they start.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&self), sizeof self) < 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&self), &size) < 0)
        return;
    for (int attempt = 0; attempt < KeeperAttempts && !m_stamping; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(KeeperPause);
        const char byte = 0;
        // ENETUNREACH: loopback is down; nothing can come back.
        if (::sendto(fd, &byte, sizeof byte, 0, reinterpret_cast<const sockaddr *>(&self), sizeof self) < 0)
            return;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(KeeperPause.count())) <= 0)
            continue;
        char data = 0;
        alignas(cmsghdr) char control[256];
        iovec iov{&data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (::recvmsg(fd, &msg, MSG_DONTWAIT) >= 0)
            m_stamping = receiveStamp(msg).has_value();
    }
}

} // namespace platform
