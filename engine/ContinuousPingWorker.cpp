#include "engine/ContinuousPingWorker.h"

#include "engine/EchoHandle.h"
#include "engine/PingRequestLoop.h"
#include "engine/ProbeController.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

// The counts go into the run's totals, so row numbers keep counting across
// cycles. Only this worker writes them; the summary reads them while the
// worker waits in its report or after it ended.
class RunTotalsTally : public PingTally {
public:
    explicit RunTotalsTally(OperationState &state) : m_state(state) {}

    quint32 countSent() override { return ++m_state.m_nContSent; }
    void countReply(quint32 roundTripTime) override
    {
        m_state.m_nContTotalRTT += roundTripTime;
        if (roundTripTime > m_state.m_nContMaxRTT)
            m_state.m_nContMaxRTT = roundTripTime;
        if (m_state.m_nContReceived == 0 || roundTripTime < m_state.m_nContMinRTT)
            m_state.m_nContMinRTT = roundTripTime;
        ++m_state.m_nContReceived;
    }

private:
    OperationState &m_state;
};

} // namespace

int ContinuousPingWorker(ProbeController &frame)
{
    OperationState &state = frame.state();
    ProbeSettings &settings = frame.settings();

    frame.stopCountdownTimer();
    state.m_bContWorkerRunning = true;

    RunTotalsTally tally(state);
    PingRequestLoop loop(frame, tally, {/*otherHostStyle*/ 0, /*quietWhenStopping*/ true});
    if (!EchoHandle::ensure(frame)) {
        state.m_bContWorkerRunning = false;
        state.m_bContinuousActive = false;
        frame.setStatus(loadString(StringId::StatusReady));
        frame.sendContinuousDone();
        return 1;
    }

    if (settings.m_bVerbose && state.m_nContSent == 0)
        frame.sendResultText(loadString(StringId::PingHeaderRow), 5);
    loop.run();

    if (settings.m_bBeep == 1)
        frame.requestBeep();
    EchoHandle::close(frame);

    const bool stopping = state.m_bCancel || state.m_bClosing;
    if (!stopping && state.m_bContinuousActive && settings.m_bContinuous)
        frame.scheduleNextCycle();
    if (stopping || !settings.m_bContinuous) {
        state.m_bContinuousActive = false;
        frame.setStatus(loadString(StringId::StatusReady));
        frame.sendContinuousDone();
    }

    state.m_bLookingUp = false;
    state.m_bTracing = false;
    frame.sendStatusRefresh();
    state.m_bContWorkerRunning = false;
    return 0;
}
