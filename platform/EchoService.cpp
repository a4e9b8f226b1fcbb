#include "platform/EchoService.h"

#include "platform/EchoSocket.h"
#include "platform/IpStatus.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// The reply buffer is plain bytes with no alignment promised, so the record
// is copied in rather than written through a cast pointer.
void writeRecord(void *replyBuffer, const EchoReply &record)
{
    std::memcpy(replyBuffer, &record, sizeof record);
}

quint32 milliseconds(std::chrono::steady_clock::duration duration)
{
    // Whole milliseconds, truncated, as the record has always carried them.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return ms <= 0 ? 0 : ms >= qint64(UINT_MAX) ? UINT_MAX : quint32(ms);
}

} // namespace

EchoService::EchoService(EchoSocketKind kind) : m_kind(kind) {}

EchoService::~EchoService()
{
    std::map<int, std::shared_ptr<EchoSocket>> sockets;
    {
        std::lock_guard lock(m_mutex);
        sockets.swap(m_sockets);
    }
    for (const auto &entry : sockets)
        entry.second->close();
}

int EchoService::createHandle()
{
    int error = 0;
    auto socket = EchoSocket::open(m_kind, &error);
    if (!socket) {
        m_lastError.store(error);
        return InvalidHandle;
    }
    std::lock_guard lock(m_mutex);
    // Handles count up and come round again only after INT_MAX handles, so a
    // stale handle kept by mistake finds nothing rather than a new socket.
    const auto advance = [this] { m_nextHandle = m_nextHandle == INT_MAX ? 1 : m_nextHandle + 1; };
    while (m_sockets.contains(m_nextHandle))
        advance();
    const int handle = m_nextHandle;
    advance();
    m_sockets.emplace(handle, std::move(socket));
    return handle;
}

bool EchoService::closeHandle(int handle)
{
    std::shared_ptr<EchoSocket> socket;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sockets.find(handle);
        if (it == m_sockets.end())
            return false;
        socket = std::move(it->second);
        m_sockets.erase(it);
    }
    // A send in progress holds its own reference; it wakes up and returns,
    // and the descriptors close when it lets go.
    socket->close();
    return true;
}

void EchoService::interrupt(int handle)
{
    if (const auto socket = find(handle))
        socket->wake();
}

EchoSocketKind EchoService::handleSocketKind(int handle) const
{
    const auto socket = find(handle);
    return socket ? socket->kind() : EchoSocketKind::Automatic;
}

std::shared_ptr<EchoSocket> EchoService::find(int handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sockets.find(handle);
    return it == m_sockets.end() ? nullptr : it->second;
}

quint32 EchoService::sendEcho(int handle, quint32 destAddr, const void *requestData,
                              quint16 requestSize, const IpOptionInformation *options,
                              void *replyBuffer, quint32 replySize, quint32 timeoutMs)
{
    // EINVAL: no room for the reply record, or data announced but missing.
    if (!replyBuffer || replySize < sizeof(EchoReply) || (!requestData && requestSize > 0)) {
        m_lastError.store(EINVAL);
        return 0;
    }
    const auto socket = find(handle);
    if (!socket) {
        m_lastError.store(EBADF);
        return 0;
    }

    EchoSocket::Request request;
    request.destination = destAddr;
    request.payload = {static_cast<const quint8 *>(requestData), requestSize};
    request.timeout = std::chrono::milliseconds(timeoutMs);
    // Without options the system's default TTL, TOS 0, fragmentation
    // allowed. IP options (optionsSize/optionsData) are not sent.
    if (options) {
        request.ttl = options->ttl;
        request.tos = options->tos;
        request.dontFragment = (options->flags & IpFlagDontFragment) != 0;
    }

    auto *const bytes = static_cast<quint8 *>(replyBuffer);
    const std::span<quint8> dataOut(bytes + sizeof(EchoReply), replySize - sizeof(EchoReply));
    const EchoSocket::Result result = socket->echo(request, dataOut);

    EchoReply record;
    switch (result.outcome) {
    case EchoSocket::Outcome::Failed:
        // Nothing went out: the caller's record stays as it was (zeroed).
        m_lastError.store(result.error);
        return 0;
    case EchoSocket::Outcome::WaitFailed:
        m_lastError.store(result.error);
        record.status = IpStatus::GeneralFailure;
        writeRecord(replyBuffer, record);
        return 0;
    case EchoSocket::Outcome::TimedOut:
        record.status = IpStatus::TimedOut;
        writeRecord(replyBuffer, record);
        return 0;
    case EchoSocket::Outcome::Interrupted:
        record.status = IpStatus::Interrupted;
        writeRecord(replyBuffer, record);
        return 0;
    case EchoSocket::Outcome::Answered:
        break;
    }

    record.address = result.address;
    record.status = result.status;
    record.roundTripTime = milliseconds(result.roundTrip);
    record.dataSize = quint16(result.dataSize);
    record.data = dataOut.data();
    record.options.ttl = result.ttl;
    writeRecord(replyBuffer, record);
    return 1;
}

} // namespace platform
