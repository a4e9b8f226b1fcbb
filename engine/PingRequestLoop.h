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

// The parts of a ping run both ping workers share: the echo handle, the
// request options and data, and the request loop with its rows.
class PingRequestLoop {
public:
    struct Rules {
        int otherHostStyle = 1;         // style of the "HOST ... RESPONDED" line
        bool quietWhenStopping = false; // no data or failure rows once cancel/closing is set
    };

    PingRequestLoop(ProbeController &frame, PingTally &tally, Rules rules);

    // Creates the echo handle if there is none; on failure shows the warning
    // box and returns false.
    bool ensureEchoHandle();
    // Closes the echo handle; forgets it only if the close succeeded.
    void closeEchoHandle();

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
