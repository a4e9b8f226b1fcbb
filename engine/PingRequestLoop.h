#pragma once

#include "engine/PingStatistics.h"
#include "platform/IpAddress.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class RunContext;
namespace platform {
struct EchoResult;
}

// The request loop both ping workers share: the request options and data,
// the status text, the echo, and the reply, failure and cancel rows. Counts
// go into `counts`: the run's own for a single run, the run's totals for a
// continuous cycle, so row numbers keep counting across cycles.
//
// Counting: an echo is sent when it left and was answered, timed out or
// failed; an echo that a cancel or the close cut short is neither sent nor
// lost. Received is only an echo reply from the destination itself.
class PingRequestLoop {
public:
    struct Rules {
        TextStyle otherHostStyle = TextStyle::Failure; // of the "HOST ... RESPONDED" line
        bool quietWhenStopping = false; // no data or failure rows once a stop was asked
    };

    PingRequestLoop(RunContext &run, int handle, PingCounts &counts, Rules rules);

    // Runs requests 1 .. m_nPackets (re-read every round) until done, or
    // until a cancel or the close.
    void run();

private:
    void sendRequest();
    void writeReply(quint64 number, const platform::EchoResult &result);
    void writeFailure(quint64 number, const platform::EchoResult &result);
    void setPingingStatus();
    // The answering address as text, made again only when it changes.
    const QString &addressText(const platform::IpAddress &address);

    RunContext &m_run;
    const int m_handle;
    PingCounts &m_counts;
    const Rules m_rules;
    const bool m_dontFragment;
    QByteArray m_request;
    platform::IpAddress m_address;
    QString m_addressText;
    QString m_pingingStatus; // made from m_addressText, empty when to be made again
};
