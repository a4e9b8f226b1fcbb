#include "engine/PingWorker.h"

#include "engine/EchoHandle.h"
#include "engine/PingRequestLoop.h"
#include "engine/ProbeController.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <algorithm>

namespace {

// The counts of one single run.
class SingleRunTally : public PingTally {
public:
    quint32 countSent() override { return ++sent; }
    void countReply(quint32 roundTripTime) override
    {
        ++received;
        total += roundTripTime;
        maximum = std::max(maximum, roundTripTime);
        if (received == 1 || roundTripTime < minimum)
            minimum = roundTripTime;
    }

    quint32 sent = 0;
    quint32 received = 0;
    quint32 total = 0;
    quint32 maximum = 0;
    quint32 minimum = 0;
};

} // namespace

int PingWorker(ProbeController &frame)
{
    OperationState &state = frame.state();
    ProbeSettings &settings = frame.settings();
    state.m_bPingWorkerRunning = true;

    SingleRunTally tally;
    PingRequestLoop loop(frame, tally, {/*otherHostStyle*/ 1, /*quietWhenStopping*/ false});
    if (!EchoHandle::ensure(frame)) {
        state.m_bPinging = false;
        state.m_bPingWorkerRunning = false;
        frame.setStatus(loadString(StringId::StatusReady));
        frame.sendStatusRefresh();
        return 1;
    }

    if (settings.m_bVerbose)
        frame.sendResultText(loadString(StringId::PingHeaderRow), 5);
    loop.run();

    if (tally.received > 0)
        frame.sendResultText(loadString(StringId::RtfPingSuccessful), 2);
    else
        frame.sendResultText(loadString(StringId::RtfPingUnsuccessful), 3);

    if (settings.m_bStatistics && !state.m_bClosing) {
        if (tally.sent > 0) {
            const double loss = (100.0 / tally.sent) * (tally.sent - tally.received);
            frame.sendResultText(formatString(loadString(StringId::PingLossLine),
                                              {tally.received, tally.sent, loss, QStringLiteral("%")}),
                                 0);
        }
        if (tally.received > 0) {
            const qint32 average = qint32(tally.total) / qint32(tally.received);
            frame.sendResultText(formatString(loadString(StringId::PingRttLine),
                                              {qint32(tally.maximum), qint32(tally.minimum), average}),
                                 0);
        }
    }
    if (settings.m_bBeep == 1)
        frame.requestBeep();

    EchoHandle::close(frame);

    state.m_bLookingUp = false;
    state.m_bTracing = false;
    state.m_bPinging = false;
    if (!state.m_bClosing) {
        frame.setStatus(loadString(StringId::StatusReady));
        frame.sendStatusRefresh();
    }

    state.m_bPingWorkerRunning = false;
    // Switched on during the run: a continuous run starts right away.
    if (settings.m_bContinuous)
        frame.sendRestartPing();
    return 0;
}
