#pragma once

#include "platform/IpAddress.h"
#include "platform/ProbeFlow.h"
#include "stats/PingCounts.h"
#include "stats/ProbeEvents.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class RunContext;
namespace platform {
struct EchoResult;
}

// The request loop both ping workers share: the request options and data,
// the status text, the echo and its event. Counts go into `counts`: the
// run's own for a single run, the run's totals for a continuous cycle, so
// sequence numbers keep counting across cycles.
//
// Counting: an echo is sent when it left and was answered, timed out or
// failed; an echo that a cancel or the close cut short is neither sent nor
// lost (and no event). Received is only an echo reply from the destination
// itself.
class PingRequestLoop {
public:
    PingRequestLoop(RunContext &run, int handle, PingCounts &counts);

    // The run's start event, requests 1 .. m_nPackets (re-read every
    // round) until done or until a cancel or the close, and the run's end
    // event with the counts.
    void run();

private:
    void requestAll();
    void sendRequest();
    void setPingingStatus();
    // Follows the answering address in the status text, made again only
    // when it changes.
    void noteAddress(const platform::IpAddress &address);

    RunContext &m_run;
    const int m_handle;
    PingCounts &m_counts;
    const RunTag m_tag;
    const bool m_dontFragment;
    QByteArray m_request;
    platform::IpAddress m_address;
    const platform::ProbeProtocol m_protocol;
    QString m_pingingStatus; // for m_address; empty when to be made again
    bool m_stopped = false;
};
