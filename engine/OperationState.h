#pragma once

#include "engine/PingStatistics.h"
#include "platform/IpAddress.h"

#include <QString>

#include <QtGlobal>
#include <atomic>
#include <optional>

// Which operation runs and how far it got. Only the controller writes it, on
// the UI thread; the flags are atomics because other threads may read them.
// The strings are guarded by the controller's string lock.
struct OperationState {
    std::atomic<bool> m_bPinging{false};
    std::atomic<bool> m_bPingWorkerRunning{false};
    std::atomic<bool> m_bContinuousActive{false};
    std::atomic<bool> m_bContWorkerRunning{false};
    std::atomic<bool> m_bTracing{false};
    std::atomic<bool> m_bTraceWorkerRunning{false};
    std::atomic<bool> m_bLookingUp{false};
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bClosing{false};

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
