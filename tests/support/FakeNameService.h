#pragma once

#include "platform/HostEntry.h"
#include "platform/HostResolver.h"
#include "platform/SocketError.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Stands in for the system resolver at HostResolver's backend seam, so that
// no test outside the namespace testbed asks a real name server. Answers
// come from the tables below (anything else: "host not found"). While the
// gate is closed every lookup waits until release(), or at most 30 s.
//
// Resolver threads hold the service through the backend's functions, so it
// lives as long as the last of them; use_count() == 1 means they all ended.
class FakeNameService : public std::enable_shared_from_this<FakeNameService> {
public:
    struct Answer {
        int error = platform::SocketError::HostNotFound;
        platform::HostEntry entry; // also handed back with an error, to be dropped
    };

    static std::shared_ptr<FakeNameService> create(bool gated = false)
    {
        auto service = std::shared_ptr<FakeNameService>(new FakeNameService);
        service->m_open = !gated;
        return service;
    }

    platform::HostResolver::Backend backend()
    {
        auto self = shared_from_this();
        return {[self](const QByteArray &name, platform::HostEntry &out) {
                    return self->answer(out, [&] {
                        self->m_names.append(name);
                        return self->byName.value(name, self->fallback);
                    });
                },
                [self](const platform::IpAddress &address, platform::HostEntry &out) {
                    return self->answer(out, [&] {
                        self->m_addresses.append(address);
                        return self->byAddress.value(address, self->fallback);
                    });
                }};
    }

    // Opens the gate for waiting and later lookups.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

    int finishedCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    QList<QByteArray> names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    QList<platform::IpAddress> addresses() const
    {
        std::lock_guard lock(m_mutex);
        return m_addresses;
    }

    // Filled before the first request; read by the resolver threads.
    QMap<QByteArray, Answer> byName;
    QMap<platform::IpAddress, Answer> byAddress;
    Answer fallback;

private:
    FakeNameService() = default;

    template <typename Lookup>
    int answer(platform::HostEntry &out, Lookup &&lookup)
    {
        std::unique_lock lock(m_mutex);
        const Answer found = lookup();
        m_opened.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; });
        out = found.entry;
        ++m_finished;
        return found.error;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = true;             // guarded by m_mutex
    int m_finished = 0;             // guarded by m_mutex: lookups that returned
    QList<QByteArray> m_names;      // guarded by m_mutex: names asked for
    QList<platform::IpAddress> m_addresses; // guarded by m_mutex: addresses asked for
};
