#pragma once

#include "platform/EchoSocketOptions.h"
#include "platform/IcmpExtensions.h"
#include "platform/IpAddress.h"
#include "platform/ProbeFlow.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

// The values one ICMP echo is asked and answered with.
namespace platform {

// Datagram and Raw: a socket of this process. Helper: the raw sockets of a
// probe helper process (helper/), which this process reaches over a socket
// pair.
enum class EchoSocketKind { Automatic, Datagram, Raw, Helper };

struct EchoRequest {
    IpAddress destination;     // either family; the channel must be of that family
    QByteArray data;           // sent as the echo's payload
    int ttl = -1;              // -1: the system default
    int tos = 0;
    bool dontFragment = false;
    std::chrono::milliseconds timeout{0};
    // ICMP echo: keep the request's checksum the same for every sequence
    // number (flow::stableEchoPayload replaces the first two bytes of
    // data), so that load balancers that hash it keep every probe on one
    // path. UDP and TCP channels keep their flow as they were opened.
    bool stableFlow = false;

    // Above 0: a probe of the path MTU, a packet of this many bytes in all
    // (IP header included), its data cut or zero-padded to fit, sent with
    // don't-fragment in the kernel's probing mode (Fragmentation::ProbeMtu)
    // whatever dontFragment says. A size below the headers sends the
    // headers alone.
    int packetSize = 0;

    // The echo's payload: data, fitted to packetSize where one is asked.
    QByteArray payload() const;
    Fragmentation fragmentation() const;
};

enum class EchoOutcome {
    Answered,    // an echo reply or an ICMP error answering this request
    TimedOut,    // nothing in time
    Interrupted, // woken (EchoChannel::wake: a cancel, a close, a caller's own
                 // reason): nothing was waited out
    SendFailed,  // the request never left (the kernel refused it); see error
    WaitFailed   // sent, but the wait for its answer broke down; see error
};

struct EchoResult {
    EchoOutcome outcome = EchoOutcome::SendFailed;
    // Answered: the IpStatus the answer stands for (Success for an echo
    // reply). SendFailed: the status that names the refusal
    // (statusForSendError). TimedOut, Interrupted, WaitFailed: TimedOut,
    // Interrupted, GeneralFailure.
    quint32 status = 0;
    int error = 0;                    // errno when SendFailed or WaitFailed
    IpAddress address;                // answering host
    quint8 ttl = 0;                   // time-to-live (IPv6: hop limit) of the answer
    // From the send to the kernel's receive stamp of the answer (to its
    // read where the kernel gave none), whenever it was read.
    std::chrono::steady_clock::duration roundTrip{};
    QByteArray data;                  // an echo reply's data, as it came back
    // A "fragmentation needed" or "packet too big" answer: the MTU it names
    // for the router's next hop; 0 where it names none (or it is another answer).
    quint32 mtu = 0;
    // What the router appended to a time-exceeded or unreachable answer
    // (RFC 4884: MPLS labels, interface information); empty where nothing
    // decoded.
    icmp::Extensions extensions;

    // Whole milliseconds, truncated.
    quint32 roundTripMs() const;
    bool answered() const { return outcome == EchoOutcome::Answered; }
    // The one answer a ping counts as received: an echo reply from the
    // destination itself.
    bool isReplyFrom(const IpAddress &destination) const;
    // The answers that say a probe of the protocol reached the destination:
    // ICMP an echo reply (isReplyFrom); UDP the destination's port
    // unreachable; TCP its SYN-ACK (Success) or RST (DestPortUnreachable).
    bool reached(const IpAddress &destination, ProbeProtocol protocol) const;
    // Nothing lies beyond the answering host: the destination's echo reply,
    // or an unreachable answer (from the destination or a router).
    bool endsPath(const IpAddress &destination) const;

    static EchoResult withOutcome(EchoOutcome outcome);
    static EchoResult sendFailed(int error);
};

// The IP status that names a refusal of the kernel to send (errno of
// sendto() or of a local error queued for the request):
//  EMSGSIZE                       PacketTooBig (don't-fragment over the MTU)
//  ENETUNREACH                    DestNetUnreachable (no route)
//  EHOSTUNREACH                   DestHostUnreachable ("unreachable" route)
//  EACCES, EINVAL, EADDRNOTAVAIL  BadDestination (broadcast, blackhole, prohibit)
//  anything else (EPERM, ENOBUFS) GeneralFailure
quint32 statusForSendError(int error);

// A request sent by EchoChannel::sendProbe(), whose answer is still awaited.
struct ProbeTicket {
    IpAddress destination;
    quint16 sequence = 0;
    std::chrono::steady_clock::time_point sentAt;
};

// What EchoChannel::sendProbe() did: the ticket of the request that went
// out, or (no ticket) why it did not: SendFailed or Interrupted.
struct ProbeSent {
    std::optional<ProbeTicket> ticket;
    EchoResult failure;
};

// What EchoChannel::waitProbes() found: an answer to the probe with this
// sequence (result Answered, or SendFailed for a refusal the kernel queued
// after the send), or no answer: TimedOut (the deadline passed),
// Interrupted or WaitFailed.
struct ProbeAnswer {
    quint16 sequence = 0;
    EchoResult result;
};

// One open echo channel: a socket and what wakes its wait. Calls to echo(),
// sendProbe() and waitProbes() run one after the other; wake() and close()
// may come from any thread at any time.
//
// echo() is one request at a time. sendProbe() and waitProbes() keep several
// requests in flight on the same socket, each with its own sequence number
// (and TTL), their answers matched by identifier and sequence from the echo
// reply or from the header an ICMP error quotes.
class EchoChannel {
public:
    virtual ~EchoChannel() = default;
    // Sends one echo request and waits for its answer.
    virtual EchoResult echo(const EchoRequest &request) = 0;
    // Sends one echo request without waiting (request.timeout is unused).
    virtual ProbeSent sendProbe(const EchoRequest &request) = 0;
    // Waits until `until` for the next answer to one of the waiting probes;
    // answers to other requests, and packets that arrived before the
    // request they seem to answer was sent, are dropped.
    virtual ProbeAnswer waitProbes(std::span<const ProbeTicket> waiting,
                                   std::chrono::steady_clock::time_point until) = 0;
    // Makes the pending echo(), sendProbe() or waitProbes() (or the next
    // one) return Interrupted.
    virtual void wake() = 0;
    // Makes the pending and every later echo() return Interrupted.
    virtual void close() = 0;
    // Datagram, Raw or Helper.
    virtual EchoSocketKind kind() const = 0;
    // What the probes are: ICMP echo requests, UDP datagrams or TCP SYNs.
    virtual ProbeProtocol protocol() const { return ProbeProtocol::Icmp; }
    // True where a probe must be answered or given up before the next is
    // sent (a stable TCP flow: one connection per address and port pair);
    // sendProbe() gives up the probe still in flight.
    virtual bool oneProbeAtATime() const { return false; }
};

// Where echo channels come from: the system's ICMP sockets, or a stand-in
// in tests.
class EchoBackend {
public:
    virtual ~EchoBackend() = default;
    // A channel for destinations of the family. Null on failure, with
    // *error set to the errno.
    virtual std::shared_ptr<EchoChannel> open(IpAddress::Family family, int *error) = 0;
    // A channel whose probes travel as the flow says: ICMP echo through
    // open(); UDP and TCP through the unprivileged sockets of this process
    // (TransportChannel), unless a stand-in replaces them.
    virtual std::shared_ptr<EchoChannel> openFlow(IpAddress::Family family, const ProbeFlow &flow, int *error);
};

} // namespace platform
