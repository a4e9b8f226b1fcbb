#include "platform/ProbeHelperProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

extern char **environ;

namespace platform {

namespace {

// The helper asks for SIGKILL when its parent ends (PR_SET_PDEATHSIG), and
// the kernel sends it when the parent *thread* ends, not the process
// (prctl(2)). A helper spawned by a probe worker would die with that
// worker's thread, while its channel lives on (a stable flow's handle is
// kept for the operation's next round, on the next worker). So every
// helper is spawned by this one thread, which lives until the program
// ends; the caller waits for the spawn only, not for the helper.
class SpawnThread {
public:
    static SpawnThread &instance()
    {
        static SpawnThread thread;
        return thread;
    }

    int run(const std::function<int()> &spawn)
    {
        std::packaged_task<int()> task(spawn);
        std::future<int> result = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_changed.notify_one();
        return result.get();
    }

    ~SpawnThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

private:
    SpawnThread() : m_thread([this] { serve(); }) {}

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            std::packaged_task<int()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::packaged_task<int()>> m_tasks; // guarded by m_mutex
    bool m_ending = false;                         // guarded by m_mutex
    std::thread m_thread;                          // last: starts once the rest is made
};

} // namespace

ProbeHelperProcess::ProbeHelperProcess(UniqueFd channel, pid_t pid, UniqueFd pidFd)
    : m_channel(std::move(channel)), m_pid(pid), m_pidFd(std::move(pidFd))
{
}

std::unique_ptr<ProbeHelperProcess> ProbeHelperProcess::start(const std::string &path, int *error)
{
    int ends[2];
    // CLOEXEC on both: the helper gets its end as descriptor 0 only (dup2
    // clears the flag there), no other program started later gets either.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) < 0) {
        *error = errno;
        return nullptr;
    }
    UniqueFd ours(ends[0]);
    const UniqueFd theirs(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    ::posix_spawnattr_init(&attributes);
    // The window's signal mask and ignored signals (SIGPIPE) are not the
    // helper's business.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char name[] = "reruza-probe";
    char *argv[] = {name, nullptr};
    pid_t pid = -1;
    // posix_spawn() reports a failed exec itself (glibc waits for it).
    const int spawned = SpawnThread::instance().run(
        [&] { return ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ); });
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        *error = spawned;
        return nullptr;
    }
    // ENOSYS (a kernel before 5.3): reap() then waits with waitpid() alone.
    UniqueFd pidFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    return std::unique_ptr<ProbeHelperProcess>(new ProbeHelperProcess(std::move(ours), pid, std::move(pidFd)));
}

ProbeHelperProcess::~ProbeHelperProcess()
{
    if (close())
        return;
    // A helper that does not end once its pair is closed is broken. Until
    // it is reaped its pid cannot be another process's.
    ::kill(m_pid, SIGKILL);
    reap(std::chrono::milliseconds(-1));
}

std::optional<int> ProbeHelperProcess::close(std::chrono::milliseconds limit)
{
    m_channel.reset();
    return reap(limit);
}

std::optional<int> ProbeHelperProcess::reap(std::chrono::milliseconds limit)
{
    if (m_status)
        return m_status;
    if (m_pidFd && limit.count() >= 0) {
        pollfd ended{m_pidFd.get(), POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&ended, 1, int(limit.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return std::nullopt;
    }
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(m_pid, &status, m_pidFd || limit.count() < 0 ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == m_pid)
        m_status = status;
    else if (reaped < 0)
        m_status = 0; // ECHILD: reaped elsewhere already; the pid may be another's now
    return m_status;
}

} // namespace platform
