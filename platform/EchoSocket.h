#pragma once

#include "platform/EchoService.h"
#include "platform/IcmpPacket.h"
#include "platform/UniqueFd.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// One open echo handle: an ICMP socket (datagram or raw) and an eventfd that
// wakes a pending wait. Owned through shared_ptr by EchoService's handle
// map and, for the duration of a send, by the sending thread, so closing
// the handle never pulls the descriptors from under a wait.
//
// echo() may be called from any thread; calls on one socket run one after
// the other. wake() and close() may be called from any thread at any time.
class EchoSocket {
public:
    struct Request {
        quint32 destination = 0;          // network byte order
        std::span<const quint8> payload;
        int ttl = -1;                     // -1: the system default
        int tos = 0;
        bool dontFragment = false;
        std::chrono::milliseconds timeout{0};
    };

    enum class Outcome {
        Answered,    // an echo reply or an ICMP error answering the request
        TimedOut,
        Interrupted, // wake() or close()
        Failed,      // nothing was sent (or the kernel refused it); see error
        WaitFailed   // sent, but the wait broke down (poll() failed); see error
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        int error = 0;                    // errno when Failed or WaitFailed
        quint32 address = 0;              // answering host, network byte order
        quint32 status = 0;               // IpStatus of the answer
        quint8 ttl = 0;                   // time-to-live of the answer
        std::chrono::steady_clock::duration roundTrip{};
        std::size_t dataSize = 0;         // bytes of echoed data copied out
    };

    // Opens a socket of the given kind; Automatic tries a datagram socket
    // first, then a raw one. Null on failure, with *error set to errno.
    static std::shared_ptr<EchoSocket> open(EchoSocketKind kind, int *error);

    EchoSocket(const EchoSocket &) = delete;
    EchoSocket &operator=(const EchoSocket &) = delete;

    // Datagram or Raw.
    EchoSocketKind kind() const { return m_kind; }

    // Sends one echo request and waits for its answer; an echo reply's data
    // is copied into dataOut (cut to its size).
    Result echo(const Request &request, std::span<quint8> dataOut);

    // Makes the pending echo() (or the next one) return Interrupted.
    void wake();

    // Marks the socket closed and wakes a pending echo(); later calls of
    // echo() return Interrupted. The descriptors close with the last owner.
    void close();

private:
    EchoSocket(EchoSocketKind kind, UniqueFd socket, UniqueFd wakeFd, quint16 identifier);

    static UniqueFd openSocket(EchoSocketKind kind, int *error);
    static void attachIdentifierFilter(int fd, quint16 identifier);

    bool consumeWake();
    void silenceBell();
    int applyOptions(const Request &request);
    Result waitForAnswer(const icmp::EchoRequestKey &key,
                         std::chrono::steady_clock::time_point sentAt,
                         std::chrono::milliseconds timeout, std::span<quint8> dataOut);
    std::optional<Result> readAnswers(const icmp::EchoRequestKey &key,
                                      std::chrono::steady_clock::time_point sentAt,
                                      std::span<quint8> dataOut);
    std::optional<Result> readErrorQueue(const icmp::EchoRequestKey &key,
                                         std::chrono::steady_clock::time_point sentAt);
    void discardErrorQueue();

    const EchoSocketKind m_kind;
    const UniqueFd m_socket;
    const UniqueFd m_wakeFd;
    const quint16 m_identifier;            // raw sockets; datagram sockets get theirs from the kernel
    std::atomic<bool> m_closed{false};     // atomic: set by close() on any thread
    std::atomic<bool> m_wakePending{false}; // atomic: set by wake(), used up by echo()

    std::mutex m_sendMutex;                // serialises echo()
    quint16 m_sequence = 0;                // guarded by m_sendMutex
    int m_ttl = -2;                        // guarded by m_sendMutex; last value set, -2 = unknown
    int m_tos = -1;                        // guarded by m_sendMutex; -1 = unknown
    int m_pmtuDiscovery = -1;              // guarded by m_sendMutex; -1 = unknown
    std::vector<quint8> m_request;         // guarded by m_sendMutex
    std::vector<quint8> m_receiveBuffer;   // guarded by m_sendMutex
};

} // namespace platform
