#pragma once

#include "platform/UniqueFd.h"

#include <memory>
#include <string>

// A network namespace made for a test, alive as long as this object (and
// any socket opened inside it). Creating one needs CAP_SYS_ADMIN.
//
// Namespaces are per thread: Scope moves the calling thread in and back
// out, so sockets the thread opens meanwhile belong to the namespace (a
// socket keeps its namespace for life, whichever thread uses it later).
class NetNamespace {
public:
    // Nothing, with the reason in *why, if the namespace cannot be made.
    static std::unique_ptr<NetNamespace> create(std::string *why);

    // A path naming the namespace for `ip ... netns PATH`.
    std::string path() const;

    // Runs a shell script inside the namespace; true if it exited with 0.
    bool run(const std::string &script) const;

    class Scope {
    public:
        explicit Scope(const NetNamespace &ns);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        platform::UniqueFd m_previous;
    };

private:
    explicit NetNamespace(platform::UniqueFd fd) : m_fd(std::move(fd)) {}

    platform::UniqueFd m_fd;
};
