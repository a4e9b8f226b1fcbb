/*
 * Turns one queued ICMP error into an Answered result, or nothing, from the error record and the
 * control data read with it.
 */
#include "platform/ErrorQueueAnswer.h"

#include "platform/IcmpPacket.h"

#include <netinet/in.h>

namespace platform {

std::optional<EchoResult> errorQueueAnswer(const QueuedError &entry, const PacketRead &read,
                                           SteadyClock::time_point sentAt, IpAddress::Family family)
{
    // A status alone is not enough: the type must also be an ICMP error in this family, so both
    // tests have to pass.
    const auto status = icmp::ipStatusFor(entry.record.ee_type, entry.record.ee_code, family);
    if (!status || !icmp::isError(entry.record.ee_type, family))
        return std::nullopt;
    // The entry keeps the stamp of the ICMP error it came from.
    const auto roundTrip = read.roundTripSince(sentAt);
    if (!roundTrip)
        return std::nullopt;
    const bool v6 = family == IpAddress::Family::V6;
    EchoResult result = EchoResult::withOutcome(EchoOutcome::Answered);
    result.address = entry.offender;
    result.status = *status;
    // The family picks the control message to look for; a ttl of 0 means the read carried none.
    result.ttl = quint8(read.controlInt(v6 ? SOL_IPV6 : SOL_IP, v6 ? IPV6_HOPLIMIT : IP_TTL).value_or(0));
    result.roundTrip = *roundTrip;
    // mtu, data and extensions are not set here.
    return result;
}

} // namespace platform
