#pragma once

#include "stats/PingCounts.h"
#include "platform/IpAddress.h"

#include <QString>

#include <QtGlobal>
#include <atomic>
#include <optional>

class OperationPhases;

// One operation flag: anyone reads it, on any thread; only OperationPhases
// writes it, from the phases it keeps.
class OperationFlag {
public:
    operator bool() const { return m_value.load(); }
    bool load() const { return m_value.load(); }

private:
    friend class OperationPhases;
    void store(bool value) { m_value.store(value); }

    std::atomic<bool> m_value{false};
};

// Which operation runs and how far it got, as the commands' states, the
// panes and the tests read it. The flags are published by the controller's
// OperationPhases on the UI thread. The other members are the controller's,
// on the UI thread, except where a comment names another writer; the
// strings are guarded by the controller's string lock.
struct OperationState {
    OperationFlag m_bPinging;
    OperationFlag m_bPingWorkerRunning;
    OperationFlag m_bContinuousActive;
    OperationFlag m_bContWorkerRunning;
    OperationFlag m_bTracing;
    OperationFlag m_bTraceWorkerRunning;
    OperationFlag m_bLookingUp;
    OperationFlag m_bCancel;
    OperationFlag m_bClosing;

    QString m_strHost;   // guarded by the string lock
    QString m_strStatus; // guarded by the string lock

    // The addresses of either family, on the UI thread only (a worker gets
    // them in its RunContext).
    std::optional<platform::IpAddress> m_destination; // none: the host text is no address
    platform::IpAddress m_currentAddress;
    std::atomic<int> m_bResolvedFromName{0};

    std::atomic<quintptr> m_hAsyncLookup{0}; // pending name resolution, 0 = none
    std::atomic<int> m_bLocalLookup{0};

    // The continuous run's totals (sent, received, total, largest and
    // smallest round trip): reset by the Ping command that starts the run,
    // written only by the running cycle's worker, read by the summary after
    // that cycle's last report or during the wait between cycles.
    PingCounts m_contTotals;
    std::atomic<int> m_nCountdown{0};

    void setDestination(const std::optional<platform::IpAddress> &address) { m_destination = address; }
    void setCurrentAddress(const platform::IpAddress &address) { m_currentAddress = address; }

    // Any operation in progress, for the commands' enabled states.
    bool anyOperation() const
    {
        return m_bPinging || m_bContinuousActive || m_bTracing || m_bLookingUp;
    }
};
