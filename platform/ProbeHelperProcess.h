#pragma once

#include "platform/UniqueFd.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// One running probe helper (helper/) and the window's end of its socket
// pair. The helper ends when that end is closed; destroying this closes it
// and reaps the helper, waiting for it a bounded time before killing it.
// No Qt here: the helper's tests start it the same way.
namespace platform {

class ProbeHelperProcess {
public:
    // How long a helper gets to end once its pair is closed.
    static constexpr std::chrono::milliseconds EndLimit{2000};

    // Starts the program at `path` with the other end of a new SOCK_SEQPACKET
    // pair as its descriptor 0, the signals at their defaults, nothing else
    // open. Null on failure, with *error set: the errno of the exec (ENOENT:
    // no helper there; EACCES: not executable), or of the pair.
    static std::unique_ptr<ProbeHelperProcess> start(const std::string &path, int *error);

    ~ProbeHelperProcess();
    ProbeHelperProcess(const ProbeHelperProcess &) = delete;
    ProbeHelperProcess &operator=(const ProbeHelperProcess &) = delete;

    int channel() const { return m_channel.get(); }
    pid_t pid() const { return m_pid; }

    // Closes the pair and waits up to `limit` for the helper to end; its
    // wait status, or nothing when it did not end in time (it keeps running).
    std::optional<int> close(std::chrono::milliseconds limit = EndLimit);

private:
    ProbeHelperProcess(UniqueFd channel, pid_t pid, UniqueFd pidFd);

    // The wait status once the helper has ended within `limit`.
    std::optional<int> reap(std::chrono::milliseconds limit);

    UniqueFd m_channel;
    const pid_t m_pid;
    UniqueFd m_pidFd;
    std::optional<int> m_status;
};

} // namespace platform
