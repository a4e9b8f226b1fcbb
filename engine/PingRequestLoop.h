#pragma once

#include "engine/EchoRequestData.h"
#include "platform/EchoService.h"

#include <array>

#include <QtGlobal>

class ProbeController;

// Where a ping loop's counts go: local counters for a single run, the
// frame's run totals for a continuous cycle.
class PingTally {
public:
    virtual ~PingTally() = default;
    // Counts one request; returns the ping number its row shows.
    virtual quint32 countSent() = 0;
    // Counts one valid reply and its round-trip time.
    virtual void countReply(quint32 roundTripTime) = 0;
};

// The request loop both ping workers share: the request options and data,
// the status text, the echo, and the reply, failure and cancel rows.
class PingRequestLoop {
public:
    struct Rules {
        int otherHostStyle = 1;         // style of the "HOST ... RESPONDED" line
        bool quietWhenStopping = false; // no data or failure rows once cancel/closing is set
    };

    PingRequestLoop(ProbeController &frame, PingTally &tally, Rules rules);

    // Runs requests 1 .. m_nPackets (re-read every round) until done, or
    // until cancel or closing is set after an echo.
    void run();

private:
    void sendRequest(quint32 number);
    void setPingingStatus();

    ProbeController &m_frame;
    PingTally &m_tally;
    const Rules m_rules;
    platform::IpOptionInformation m_options;
    QString m_host;
    QString m_addressText;
    EchoRequestData m_request;
    // Zeroed before every request; starts with the reply record.
    alignas(platform::EchoReply) std::array<unsigned char, EchoRequestData::BufferSize> m_reply{};
};
