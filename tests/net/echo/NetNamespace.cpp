#include "NetNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

platform::UniqueFd openCurrent()
{
    return platform::UniqueFd(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
}

} // namespace

std::unique_ptr<NetNamespace> NetNamespace::create(std::string *why)
{
    platform::UniqueFd previous = openCurrent();
    if (!previous) {
        *why = std::string("cannot open /proc/thread-self/ns/net: ") + std::strerror(errno);
        return nullptr;
    }
    // EPERM without CAP_SYS_ADMIN (not root, or a container that forbids it).
    if (::unshare(CLONE_NEWNET) < 0) {
        *why = std::string("cannot create a network namespace: ") + std::strerror(errno);
        return nullptr;
    }
    platform::UniqueFd fd = openCurrent();
    const int openError = errno;
    // Back to where the thread was; failing that, later tests would run in
    // the wrong namespace, so stop here.
    if (::setns(previous.get(), CLONE_NEWNET) < 0)
        throw std::runtime_error("cannot return to the original network namespace");
    if (!fd) {
        *why = std::string("cannot open the new namespace: ") + std::strerror(openError);
        return nullptr;
    }
    return std::unique_ptr<NetNamespace>(new NetNamespace(std::move(fd)));
}

std::string NetNamespace::path() const
{
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(m_fd.get());
}

bool NetNamespace::run(const std::string &script) const
{
    // system() forks from this thread, so the shell starts in the namespace.
    Scope scope(*this);
    const int status = std::system(script.c_str());
    return status == 0;
}

NetNamespace::Scope::Scope(const NetNamespace &ns) : m_previous(openCurrent())
{
    if (!m_previous || ::setns(ns.m_fd.get(), CLONE_NEWNET) < 0)
        throw std::runtime_error("cannot enter the test's network namespace");
}

NetNamespace::Scope::~Scope()
{
    if (::setns(m_previous.get(), CLONE_NEWNET) < 0)
        std::abort(); // the rest of the run would happen in the wrong namespace
}
