#pragma once

#include <QString>

class SettingsStore;
struct ProbeSettings;

// Value names of the "Options" and "MRU" sections.
namespace SettingsValue {
inline const QString PingString = QStringLiteral("Ping String");
inline const QString Packets = QStringLiteral("Packets");
inline const QString Timeout = QStringLiteral("Timeout");
inline const QString Hops = QStringLiteral("Hops");
inline const QString Verbose = QStringLiteral("Verbose");
inline const QString Statistics = QStringLiteral("Statistics");
inline const QString Beep = QStringLiteral("Beep");
inline const QString Fragment = QStringLiteral("Fragment");
inline const QString RetData = QStringLiteral("RetData");
inline const QString TraceDNS = QStringLiteral("TraceDNS");
inline const QString FastTrace = QStringLiteral("FastTrace");
inline const QString TraceContinuous = QStringLiteral("TraceContinuous");
inline const QString GraphMinutes = QStringLiteral("GraphMinutes");
inline const QString AutoSort = QStringLiteral("AutoSort");
inline const QString ContPing = QStringLiteral("ContPing");
inline const QString ContPingInterval = QStringLiteral("ContPingInterval");
inline const QString LogCheck = QStringLiteral("Log Check");
inline const QString LogString = QStringLiteral("Log String");
inline const QString WarnCurrent = QStringLiteral("Warn Current");
inline const QString PurgeStatus = QStringLiteral("PurgeStatus");
inline const QString PurgeLog = QStringLiteral("PurgeLog");
inline const QString StartTask = QStringLiteral("StartTask");
inline const QString IpVersionValue = QStringLiteral("IpVersion");
// "MRU": the host box text at the last close, and the start-up host text.
inline const QString Address = QStringLiteral("Address");
inline const QString HostName = QStringLiteral("HostName");
} // namespace SettingsValue

// Upper bounds of the settings kept in range by the option panes' edits
// (the lower bound is 1 for all of them).
namespace SettingsRange {
constexpr int MaxPackets = 5000;
constexpr int MaxTimeout = 99;
constexpr int MaxHops = 255;
constexpr int MaxContInterval = 99;
constexpr int MaxPurgeResultsMB = 5;
constexpr int MaxPurgeLogMB = 99;
constexpr int MaxGraphMinutes = 99;
} // namespace SettingsRange

// Reads every value of the "Options" section into the settings record, in
// the order the values are listed in the section; a missing or unreadable
// value gives the record's default. A stored number outside its range is
// settled as its option edit would settle it (9000 packets become 5000, a
// time-out of 0 becomes 1, an interval of 150 keeps its last two digits);
// a stored flag counts as on when it is not 0; a ping data text longer than
// the edit's typing limit is used whole. Runs at frame creation, before the option panes show the record, and
// again after a settings import.
void LoadSettings(ProbeSettings &settings, const SettingsStore &store);

// Writes every value of the "Options" section from the settings record,
// numbers as integers, flags as 0 or 1, texts as strings, then syncs the
// store. "StartTask" is always written as 0: no control shows it. Runs once
// at close, after the running operations have ended.
void SaveSettings(const ProbeSettings &settings, SettingsStore &store);

// "MRU"/"HostName": the host text the controller starts with (m_strHost),
// read at frame creation; empty when not stored. Nothing writes it.
QString loadStartHostName(const SettingsStore &store);

// "MRU"/"Address": the host box text of the last close (m_strLastHost).
QString loadLastHost(const SettingsStore &store);
// Stores the host box text at close: its first line, exactly as typed,
// blanks included.
void saveLastHost(SettingsStore &store, const QString &hostBoxText);
