#pragma once

#include <QMutex>
#include <QString>

#include <atomic>

// Which addresses of a name a ping or trace may use ("IP version" option).
// An address typed as such is used as typed.
enum class IpVersion {
    Automatic = 0, // the first address the name service gives
    V4Only = 1,
    V6Only = 2,
};

// The option values every operation reads, with their defaults. Numbers and
// flags are atomics because running workers read them while the UI thread's
// option handlers change them; the strings are read and written through
// accessors that take the record's own lock.
struct ProbeSettings {
    std::atomic<int> m_nPackets{5};            // 1..5000
    std::atomic<int> m_nTimeout{5};            // seconds, 1..99
    std::atomic<int> m_nHops{30};              // 1..255
    std::atomic<bool> m_bVerbose{true};
    std::atomic<bool> m_bStatistics{true};
    std::atomic<int> m_bBeep{0}; // tested as equal to 1
    std::atomic<bool> m_bDontFragment{false};
    std::atomic<bool> m_bShowReturnedData{false};
    std::atomic<bool> m_bTraceDNS{false};
    std::atomic<bool> m_fastTrace{true}; // several hops in flight at once
    std::atomic<int> m_nIpVersion{int(IpVersion::Automatic)}; // an IpVersion
    std::atomic<bool> m_bAutoSort{true};
    std::atomic<bool> m_bContinuous{false};
    std::atomic<int> m_nContInterval{2}; // seconds, 1..99
    // A trace repeats its rounds, m_nContInterval apart, until cancelled.
    std::atomic<bool> m_bTraceContinuous{false};
    // Minutes of a continuous ping the Graph pane keeps, 1..99.
    std::atomic<int> m_nGraphMinutes{10};
    std::atomic<bool> m_bLogging{false};
    std::atomic<bool> m_bWarnDelete{true};
    std::atomic<int> m_nPurgeResultsMB{1}; // 1..5
    std::atomic<int> m_nPurgeLogMB{4};     // 1..99
    std::atomic<bool> m_bStartTask{false};

    QString pingData() const;
    void setPingData(const QString &data);
    QString logPath() const;
    void setLogPath(const QString &path);

    // The 64-character product banner sent as echo data by default.
    static QString defaultPingData();
    // The log file's name until the user picks another ("ZtPlog.rtf").
    static QString defaultLogPath();

private:
    mutable QMutex m_stringLock;
    QString m_strPingData = defaultPingData();
    QString m_strLogPath = defaultLogPath();
};
