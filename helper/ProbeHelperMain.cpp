// reruza-probe: the one file of ReRuza that carries a capability
// (cap_net_raw+p, permitted only). The window starts it, when ICMP datagram
// sockets are closed to the user, with its end of a SOCK_SEQPACKET socket
// pair as descriptor 0; the helper raises CAP_NET_RAW just to open a raw
// ICMP and a raw ICMPv6 socket, drops every capability for good and serves
// the window's probe requests (ProbeServer, platform/ProbeProtocol.h) until
// the window closes the pair or ends. No Qt, no GUI library, nothing read
// from the environment or the command line.

#include "helper/ProbeServer.h"
#include "platform/IcmpPrivilege.h"
#include "platform/RawIcmpFilter.h"
#include "platform/ReceiveStamp.h"

#include <linux/close_range.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace platform;

namespace {

constexpr int Channel = 0;

// Nothing the window's process had open reaches this one but the pair.
void closeInheritedDescriptors()
{
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
    // ENOSYS: a kernel before 5.9.
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
}

bool isSocketPair(int fd)
{
    int type = 0;
    int domain = 0;
    socklen_t size = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) < 0)
        return false;
    size = sizeof domain;
    return ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && type == SOCK_SEQPACKET
        && domain == AF_UNIX;
}

// Whether the process that made the pair is still our parent: one that
// died before PR_SET_PDEATHSIG was set would never send the signal.
// SO_PEERCRED of a socketpair() names the process that made it.
bool parentIsTheWindow(int fd)
{
    ucred window{};
    socklen_t size = sizeof window;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &window, &size) == 0 && window.pid == ::getppid();
}

// Raw: EPERM without CAP_NET_RAW; IPv6: EAFNOSUPPORT on a kernel without it.
ProbeServer::RawSocket openRaw(int domain, int protocol)
{
    ProbeServer::RawSocket raw{UniqueFd(::socket(domain, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol)), 0};
    if (!raw.fd)
        raw.error = errno;
    return raw;
}

void configure(ProbeServer::RawSocket &raw, IpAddress::Family family, std::uint16_t identifier)
{
    if (!raw.fd)
        return;
    // Receive stamps for the round trips (the window's echo service keeps
    // the kernel stamping, see ReceiveStampKeeper); without them the read
    // time serves.
    enableReceiveStamps(raw.fd.get());
    const int on = 1;
    // An ICMPv6 socket never sees the IPv6 header: the hop limit comes as
    // control data.
    if (family == IpAddress::Family::V6
        && ::setsockopt(raw.fd.get(), SOL_IPV6, IPV6_RECVHOPLIMIT, &on, sizeof on) < 0) {
        raw = {UniqueFd(), errno};
        return;
    }
    icmp::passEchoAnswersOnly(raw.fd.get(), family);
    icmp::attachIdentifierFilter(raw.fd.get(), family, identifier);
}

// Random, so that two helpers (two windows) tell their answers apart, and
// from those of other programs.
std::uint16_t randomIdentifier()
{
    std::uint16_t identifier = 0;
    if (::getrandom(&identifier, sizeof identifier, 0) != sizeof identifier)
        identifier = std::uint16_t(::getpid());
    return identifier;
}

} // namespace

int main()
{
    closeInheritedDescriptors();
    // Set after the exec (an exec with file capabilities clears it): the
    // helper ends with the window, even should the pair outlive it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (!isSocketPair(Channel)) {
        std::fprintf(stderr, "reruza-probe: ReRuza starts this program itself, with its socket pair as "
                             "descriptor 0\n");
        return 2;
    }
    if (!parentIsTheWindow(Channel))
        return 0;

    // Raised (where permitted) only to open the two sockets.
    int error = 0;
    const bool raised = IcmpPrivilege::raiseNetRaw(&error);
    ProbeServer::RawSocket raw4 = raised ? openRaw(AF_INET, IPPROTO_ICMP) : ProbeServer::RawSocket{{}, error};
    ProbeServer::RawSocket raw6 = raised ? openRaw(AF_INET6, IPPROTO_ICMPV6) : ProbeServer::RawSocket{{}, error};
    if (!IcmpPrivilege::dropEverything(IcmpPrivilege::LaterExec::GainsNothing, &error)) {
        std::fprintf(stderr, "reruza-probe: cannot drop its capabilities (%s)\n", std::strerror(error));
        return 1;
    }

    const std::uint16_t identifier = randomIdentifier();
    configure(raw4, IpAddress::Family::V4, identifier);
    configure(raw6, IpAddress::Family::V6, identifier);
    return ProbeServer(UniqueFd(Channel), std::move(raw4), std::move(raw6), identifier).run();
}
