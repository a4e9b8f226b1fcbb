#pragma once

#include "platform/UniqueFd.h"

#include <atomic>
#include <memory>

// What wakes a pending wait from another thread at once: a flag (the
// wake-up itself) and an eventfd that rings for poll(). A wake-up with no
// wait pending is kept for the next one. Thread-safe.
namespace platform {

class WakeBell {
public:
    // Null when no eventfd can be had; *error is then its errno.
    static std::unique_ptr<WakeBell> make(int *error);

    // The descriptor to poll for POLLIN.
    int fd() const { return m_fd.get(); }

    void ring();
    // Whether a wake-up was pending; it is used up.
    bool take();
    // After poll() saw the bell: true when it was a wake-up (used up), false
    // for late news of one an earlier take() used up already.
    bool answer();

private:
    explicit WakeBell(UniqueFd fd) : m_fd(std::move(fd)) {}
    void silence();

    const UniqueFd m_fd;
    std::atomic<bool> m_pending{false};
};

} // namespace platform
