#pragma once

#include <QtGlobal>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// ICMP echo service: create a handle, send one echo and wait for its answer,
// close the handle. This is the program's only way to send echo requests.
//
// Handles are small integers (-1 = none) so that a worker and the UI thread
// can exchange them atomically. Every call is thread-safe. sendEcho() blocks
// the calling thread until a reply, the time-out, or a wake-up from
// interrupt()/closeHandle() on another thread.
//
// Socket kinds: an unprivileged ICMP datagram socket (allowed by
// net.ipv4.ping_group_range) is tried first, then a raw socket (CAP_NET_RAW).
// Tests can force either kind.

namespace platform {

// Options sent with a request. flags: IpFlagDontFragment or 0.
struct IpOptionInformation {
    quint8 ttl = 0;
    quint8 tos = 0;
    quint8 flags = 0;
    quint8 optionsSize = 0;
    quint8 *optionsData = nullptr;
};
constexpr quint8 IpFlagDontFragment = 2;

// The reply record written at the start of the reply buffer; the returned
// data follows the record in the same buffer and `data` points at it.
struct EchoReply {
    quint32 address = 0;       // answering host, network byte order
    quint32 status = 0;        // an IpStatus value
    quint32 roundTripTime = 0; // milliseconds, steady clock
    quint16 dataSize = 0;      // bytes of returned data (echo replies only)
    quint16 reserved = 0;
    void *data = nullptr;
    IpOptionInformation options; // options.ttl: the reply's time-to-live
};

enum class EchoSocketKind { Automatic, Datagram, Raw };

class EchoSocket;

class EchoService {
public:
    static constexpr int InvalidHandle = -1;

    explicit EchoService(EchoSocketKind kind = EchoSocketKind::Automatic);
    ~EchoService();
    EchoService(const EchoService &) = delete;
    EchoService &operator=(const EchoService &) = delete;

    // Reply buffer size that holds one reply record and the echoed copy of
    // a request of requestSize bytes.
    static constexpr quint32 replyBufferSizeFor(quint16 requestSize)
    {
        return quint32(sizeof(EchoReply)) + requestSize + 8;
    }

    // Returns a handle or InvalidHandle; lastError() then holds the errno.
    int createHandle();

    // Closes the handle; a send pending on it returns at once with
    // IpStatus::Interrupted. False for a handle that is not open.
    bool closeHandle(int handle);

    // Sends one echo request of requestSize bytes to destAddr (network byte
    // order) and waits up to timeoutMs for the answer. Returns the number of
    // reply records (0 or 1):
    //  - an echo reply from destAddr, or any ICMP error answering this request
    //    (time exceeded, unreachable, fragmentation needed ...), fills the
    //    record with the answering address and its status and returns 1;
    //  - nothing in time: returns 0, status IpStatus::TimedOut;
    //  - woken by interrupt()/closeHandle(): returns 0, IpStatus::Interrupted;
    //  - failure before anything was sent (bad handle, send refused, e.g.
    //    EMSGSIZE with don't-fragment): returns 0, record left zeroed;
    //    lastError() holds the errno (EBADF: handle not open; EINVAL: reply
    //    buffer too small or no request data; otherwise the kernel's).
    //  - the wait itself failed after sending (poll() out of memory):
    //    returns 0, IpStatus::GeneralFailure, lastError() holds the errno.
    // The reply buffer must hold at least sizeof(EchoReply); returned data
    // beyond replySize is cut off.
    quint32 sendEcho(int handle, quint32 destAddr, const void *requestData, quint16 requestSize,
                     const IpOptionInformation *options, void *replyBuffer, quint32 replySize,
                     quint32 timeoutMs);

    // Wakes a send pending on the handle (or the next one, if none is
    // pending yet); it returns 0 with IpStatus::Interrupted.
    void interrupt(int handle);

    EchoSocketKind socketKind() const { return m_kind; }

    // The kind of socket behind an open handle (Datagram or Raw; what
    // Automatic chose); Automatic for a handle that is not open.
    EchoSocketKind handleSocketKind(int handle) const;

    int lastError() const { return m_lastError.load(); }

private:
    std::shared_ptr<EchoSocket> find(int handle) const;

    const EchoSocketKind m_kind;
    std::atomic<int> m_lastError{0};
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<EchoSocket>> m_sockets; // guarded by m_mutex
    int m_nextHandle = 1;                                 // guarded by m_mutex
};

} // namespace platform
