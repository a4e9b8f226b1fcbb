#pragma once

#include "platform/EchoSocketOptions.h"
#include "platform/EchoTypes.h"
#include "platform/IcmpPacket.h"
#include "platform/UniqueFd.h"

#include <QtGlobal>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

class PacketRead;

// One open echo handle: an ICMP or ICMPv6 socket (datagram or raw) and an
// eventfd that
// wakes a pending wait. Owned through shared_ptr by EchoService's handle
// map and, for the duration of a send, by the sending thread, so closing
// the handle never pulls the descriptors from under a wait.
//
// echo(), sendProbe() and waitProbes() may be called from any thread; calls
// on one socket run one after the other. wake() and close() may be called
// from any thread at any time.
class EchoSocket : public EchoChannel {
public:
    // Opens a socket of the given kind (Datagram or Raw) for destinations
    // of the family. Null on failure, with *error set to errno.
    static std::shared_ptr<EchoSocket> open(EchoSocketKind kind, IpAddress::Family family, int *error);

    ~EchoSocket() override;
    EchoSocket(const EchoSocket &) = delete;
    EchoSocket &operator=(const EchoSocket &) = delete;

    EchoSocketKind kind() const override { return m_kind; }
    EchoResult echo(const EchoRequest &request) override;
    ProbeSent sendProbe(const EchoRequest &request) override;
    ProbeAnswer waitProbes(std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point until) override;
    void wake() override;
    // Marks the socket closed and wakes a pending echo(); later calls of
    // echo() return Interrupted. The descriptors close with the last owner.
    void close() override;

private:
    EchoSocket(EchoSocketKind kind, IpAddress::Family family, UniqueFd socket, UniqueFd wakeFd,
               quint16 identifier);

    static UniqueFd openSocket(EchoSocketKind kind, IpAddress::Family family, int *error);
    static bool configureSocket(EchoSocketKind kind, IpAddress::Family family, int fd, int *error);
    static bool configureSocket6(EchoSocketKind kind, int fd, int *error);
    static void discardQueuedPackets(int fd);

    bool isV6() const { return m_family == IpAddress::Family::V6; }
    std::optional<icmp::Message> parseDatagram(std::span<const quint8> bytes, const PacketRead &read) const;

    bool consumeWake();
    void silenceBell();
    ProbeSent sendLocked(const EchoRequest &request);
    ProbeAnswer waitLocked(std::span<const ProbeTicket> waiting,
                           std::chrono::steady_clock::time_point deadline);
    const ProbeTicket *answeredTicket(const icmp::Message &answer,
                                      std::span<const ProbeTicket> waiting) const;
    std::optional<ProbeAnswer> readAnswers(std::span<const ProbeTicket> waiting);
    std::optional<ProbeAnswer> readErrorQueue(std::span<const ProbeTicket> waiting);
    void discardErrorQueue();

    const EchoSocketKind m_kind;
    const IpAddress::Family m_family;
    const UniqueFd m_socket;
    const UniqueFd m_wakeFd;
    const quint16 m_identifier;            // raw sockets; datagram sockets get theirs from the kernel
    std::atomic<bool> m_closed{false};     // atomic: set by close() on any thread
    std::atomic<bool> m_wakePending{false}; // atomic: set by wake(), used up by the next call

    std::mutex m_sendMutex;                // serialises echo(), sendProbe(), waitProbes()
    quint16 m_sequence = 0;                // guarded by m_sendMutex
    EchoSocketOptions m_options;           // guarded by m_sendMutex
    std::vector<quint8> m_request;         // guarded by m_sendMutex
    std::vector<quint8> m_receiveBuffer;   // guarded by m_sendMutex
};

} // namespace platform
