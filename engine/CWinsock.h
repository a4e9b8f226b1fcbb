#pragma once

#include "platform/NetworkInfo.h"

#include <QtGlobal>

// The main frame's start-up of the socket layer: starts it for version 1.1,
// keeps the start-up record for the "About Your Winsock" report and cleans
// the layer up at close. Created by ProbeController::StartNetworking and
// deleted at close; UI thread only.
class CWinsock {
public:
    enum State { Good = 0, Failed = 2 };

    // 1.1: low byte major, high byte minor.
    static constexpr quint16 RequestedVersion = 0x0101;

    explicit CWinsock(quint16 requestedVersion = RequestedVersion);

    // Starts the layer and stores its result and record; returns the state.
    int Startup();
    // Cleans the layer up; returns the state.
    int Cleanup();

    int state() const { return m_state; }
    // 0, or the socket error code of the last failed start-up or clean-up.
    int lastError() const { return m_lastError; }
    const platform::StartupRecord &record() const { return m_record; }
    // The granted version is not the requested one (the caller warns).
    bool grantedOtherVersion() const { return m_record.version != m_requestedVersion; }

private:
    quint16 m_requestedVersion;
    platform::StartupRecord m_record;
    int m_startupResult = 0;
    int m_lastError = 0;
    int m_state = Good;
};
