#pragma once

#include "platform/HostEntry.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace platform {

// Asynchronous host lookups: a request returns a handle at once, and the
// answer arrives later, on the thread that owns the resolver (the UI thread),
// as hostResolved(handle, error, entry) through a queued invocation.
//
// Each request runs its blocking lookup on a resolver thread of its own: a
// lookup inside the system resolver cannot be interrupted, so a request that
// was withdrawn while its name server stays silent must not hold up the next
// one. cancel() withdraws a request; its answer is dropped whenever it comes,
// also when it is already queued. Destroying the resolver drops every answer;
// resolver threads still waiting in the name service end on their own
// (bounded by resolv.conf's timeout and attempts) and discard theirs.
//
// Threads: every member is called on the owning thread.
class HostResolver : public QObject {
    Q_OBJECT
public:
    using Handle = quintptr; // 0: no request

    // The blocking lookups the resolver threads run: the system resolver
    // (HostLookup.h), or a stand-in a test installs with setBackend().
    struct Backend {
        std::function<int(const QByteArray &name, HostEntry &entry)> byName;
        std::function<int(const IpAddress &address, HostEntry &entry)> byAddress;
    };
    static Backend systemBackend();
    // The backend that resolvers made afterwards start with: for test
    // programs whose resolvers are built deep inside a window, so that no
    // test asks a real name server. An empty Backend restores the system's.
    static void setDefaultBackend(Backend backend);

    // Resolver threads alive at one time, withdrawn requests included until
    // their lookup returns; a request beyond that is refused.
    static constexpr int MaxRunningLookups = 16;

    explicit HostResolver(QObject *parent = nullptr);
    ~HostResolver() override;
    HostResolver(const HostResolver &) = delete;
    HostResolver &operator=(const HostResolver &) = delete;

    // Applies to requests made afterwards.
    void setBackend(Backend backend);

    // Start a lookup of an 8-bit name, or of an address of either family. Return the request's handle, or 0 when the request cannot be
    // made; lastError() then holds the socket error code.
    Handle requestByName(const QByteArray &name);
    Handle requestByAddress(const IpAddress &address);

    // Withdraws a pending request: its answer will not be delivered. False
    // when the handle is not pending (answered, withdrawn or never given);
    // lastError() is then SocketError::InvalidArgument.
    bool cancel(Handle handle);

    int lastError() const { return m_lastError; }
    bool isPending(Handle handle) const { return m_pending.contains(handle); }
    // Resolver threads whose lookup has not returned yet. Once it is 0 every
    // answer, dropped or not, is queued to the owning thread.
    int runningLookups() const;

signals:
    // error: 0 with at least one address in the entry, or a SocketError
    // code with an empty entry.
    void hostResolved(quintptr handle, int error, const platform::HostEntry &entry);

private:
    struct Shared;

    Handle start(std::function<int(HostEntry &)> lookup);
    void deliver(Handle handle, int error, const HostEntry &entry);

    std::shared_ptr<Shared> m_shared; // also held by every resolver thread
    Backend m_backend;
    QSet<Handle> m_pending;
    Handle m_nextHandle = 1;
    int m_lastError = 0;
};

} // namespace platform
