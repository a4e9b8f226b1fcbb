#pragma once

#include "helper/ProbeTable.h"
#include "helper/SendRate.h"
#include "platform/EchoSocketOptions.h"
#include "platform/PacketRead.h"
#include "platform/ProbeProtocol.h"
#include "platform/UniqueFd.h"

#include <sys/socket.h>

#include <cstdint>
#include <vector>

// The probe helper's work once its raw sockets are open and every
// capability is dropped: it takes requests from the window's end of the
// socket pair, one message at a time, sends the probes they describe on
// its raw sockets and sends back what became of them. It sends nothing a
// request does not describe and hands out nothing but these messages (no
// descriptor ever). Single-threaded.
class ProbeServer {
public:
    using Clock = std::chrono::steady_clock;

    // One family's raw socket, or the errno that kept it from opening.
    struct RawSocket {
        platform::UniqueFd fd;
        int error = 0;
    };

    // Requests taken at once, then one every interval.
    static constexpr int Burst = 64;
    static constexpr Clock::duration Interval = std::chrono::milliseconds(2);

    ProbeServer(platform::UniqueFd channel, RawSocket raw4, RawSocket raw6, std::uint16_t identifier);

    // Serves until the window closes its end (or an empty message, which
    // reads the same). Returns the exit code.
    int run();

private:
    struct Family {
        Family(RawSocket socket, platform::IpAddress::Family family)
            : raw(std::move(socket)), options(family), v6(family == platform::IpAddress::Family::V6)
        {
        }
        RawSocket raw;
        platform::EchoSocketOptions options;
        bool v6;
    };

    Family &familyOf(const platform::IpAddress &address) { return address.isV6() ? m_raw6 : m_raw4; }
    // False once the pair is closed.
    bool takeRequest();
    void serve(const platform::probe::ProbeRequest &request);
    void readAnswers(Family &family);
    std::optional<platform::icmp::Message> parse(const Family &family, std::size_t size,
                                                 const platform::PacketRead &read) const;
    // False once the pair is closed.
    bool reply(const platform::probe::Reply &reply);

    platform::UniqueFd m_channel;
    Family m_raw4;
    Family m_raw6;
    const std::uint16_t m_identifier;
    std::uint16_t m_sequence = 0;
    ProbeTable m_table;
    SendRate m_rate;
    bool m_open = true;
    std::vector<std::uint8_t> m_buffer; // one request or one received packet
    std::vector<std::uint8_t> m_echo;   // the echo request being sent
};
