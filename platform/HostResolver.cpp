#include "platform/HostResolver.h"

#include "platform/HostLookup.h"
#include "platform/SocketError.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

// What the resolver threads share with the resolver, and outlive it with.
struct HostResolver::Shared {
    std::mutex mutex;
    HostResolver *owner = nullptr; // guarded by mutex; null once the resolver is gone
    std::atomic<int> running{0};   // atomic: resolver threads whose lookup has not returned
};

namespace {

std::mutex defaultBackendMutex;
HostResolver::Backend defaultBackend; // guarded by defaultBackendMutex; empty: the system's

HostResolver::Backend initialBackend()
{
    std::lock_guard lock(defaultBackendMutex);
    if (defaultBackend.byName && defaultBackend.byAddress)
        return defaultBackend;
    return HostResolver::systemBackend();
}

} // namespace

HostResolver::Backend HostResolver::systemBackend()
{
    return {&lookupHostByName, &lookupHostByAddress};
}

void HostResolver::setDefaultBackend(Backend backend)
{
    std::lock_guard lock(defaultBackendMutex);
    defaultBackend = std::move(backend);
}

HostResolver::HostResolver(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()), m_backend(initialBackend())
{
    m_shared->owner = this;
}

HostResolver::~HostResolver()
{
    // No thread posts to this object after this point; answers already
    // posted are removed with the object's pending events.
    std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

void HostResolver::setBackend(Backend backend)
{
    m_backend = std::move(backend);
}

HostResolver::Handle HostResolver::requestByName(const QByteArray &name)
{
    return start([byName = m_backend.byName, name](HostEntry &entry) { return byName(name, entry); });
}

HostResolver::Handle HostResolver::requestByAddress(const IpAddress &address)
{
    return start([byAddress = m_backend.byAddress, address](HostEntry &entry) {
        return byAddress(address, entry);
    });
}

bool HostResolver::cancel(Handle handle)
{
    if (m_pending.remove(handle))
        return true;
    m_lastError = SocketError::InvalidArgument;
    return false;
}

int HostResolver::runningLookups() const
{
    return m_shared->running.load();
}

HostResolver::Handle HostResolver::start(std::function<int(HostEntry &)> lookup)
{
    if (m_shared->running.load() >= MaxRunningLookups) {
        m_lastError = SocketError::WouldBlock;
        return 0;
    }
    const Handle handle = m_nextHandle++;
    ++m_shared->running;
    try {
        std::thread([shared = m_shared, handle, lookup = std::move(lookup)] {
            HostEntry entry;
            int error = lookup(entry);
            // Callers came for an address: a name without one is "no data".
            if (error == SocketError::None && entry.addresses.isEmpty())
                error = SocketError::NoData;
            if (error != SocketError::None)
                entry = HostEntry();
            std::lock_guard lock(shared->mutex);
            if (HostResolver *owner = shared->owner) {
                QMetaObject::invokeMethod(
                    owner, [owner, handle, error, entry] { owner->deliver(handle, error, entry); },
                    Qt::QueuedConnection);
            }
            // Counted down after posting, so that a count of 0 means every
            // answer is queued.
            --shared->running;
        }).detach();
    } catch (const std::system_error &) {
        // No thread could be started (EAGAIN: a process or memory limit).
        --m_shared->running;
        m_lastError = SocketError::WouldBlock;
        return 0;
    }
    m_pending.insert(handle);
    return handle;
}

void HostResolver::deliver(Handle handle, int error, const HostEntry &entry)
{
    // A withdrawn request's answer ends here.
    if (!m_pending.remove(handle))
        return;
    emit hostResolved(handle, error, entry);
}

} // namespace platform
