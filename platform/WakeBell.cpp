#include "platform/WakeBell.h"

#include <sys/eventfd.h>

#include <cerrno>

namespace platform {

std::unique_ptr<WakeBell> WakeBell::make(int *error)
{
    UniqueFd fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!fd) {
        *error = errno;
        return nullptr;
    }
    return std::unique_ptr<WakeBell>(new WakeBell(std::move(fd)));
}

void WakeBell::ring()
{
    // The flag is the wake-up; the eventfd only rings the bell for a poll().
    m_pending.store(true);
    // EAGAIN would need the counter to reach 2^64 - 1.
    while (::eventfd_write(m_fd.get(), 1) < 0 && errno == EINTR) {
    }
}

bool WakeBell::take()
{
    // No system call unless a wake-up is pending.
    if (!m_pending.exchange(false))
        return false;
    silence();
    return true;
}

bool WakeBell::answer()
{
    silence();
    return m_pending.exchange(false);
}

void WakeBell::silence()
{
    eventfd_t value = 0;
    // EAGAIN: the bell is silent already (or its ring() has not rung it yet).
    while (::eventfd_read(m_fd.get(), &value) < 0 && errno == EINTR) {
    }
}

} // namespace platform
