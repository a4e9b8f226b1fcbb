#pragma once

#include <QString>

// Dialog ids of the three option panes and the ids of their controls. A
// control's id is also its object name (controlName), so it can be found
// with findChild.
namespace DialogId {
constexpr int PingOptions = 314;
constexpr int OtherOptions = 316;
constexpr int LogOptions = 319;
} // namespace DialogId

namespace ControlId {
// What the option table names for an option no control shows.
constexpr int None = 0;

// Ping/TraceRoute Options (dialog 314). A number edit and the spin button
// attached to it form one widget, named after the edit; the spin's id is in
// its "spinControlId" property.
constexpr int PacketsLabel = 1028;
constexpr int Packets = 1088;
constexpr int PacketsSpin = 1007;
constexpr int Timeout = 1010;
constexpr int TimeoutSpin = 1011;
constexpr int PacketData = 1048;
constexpr int PacketDataSize = 1000;
constexpr int Verbose = 1033;
constexpr int Statistics = 1077;
constexpr int Beep = 1078;
constexpr int ShowReturnedData = 1080;
constexpr int DontFragment = 1038;
constexpr int IpVersion = 1093;
constexpr int Hops = 1079;
constexpr int HopsSpin = 1058;
constexpr int TraceDns = 1040;
constexpr int FastTrace = 1041;
constexpr int FindPathMtu = 1101;
constexpr int ContinuousEnable = 1004;
constexpr int ContinuousInterval = 1005;
constexpr int ContinuousIntervalSpin = 1012;
constexpr int TraceContinuous = 1090;
constexpr int GraphHistory = 1091;
constexpr int GraphHistorySpin = 1092;
constexpr int ProbeProtocol = 1110;
constexpr int ProbePort = 1111;
constexpr int ProbePortSpin = 1112;
constexpr int StableFlows = 1113;

// Other Options (dialog 316).
constexpr int PurgeResults = 1002;
constexpr int PurgeResultsSpin = 1019;
constexpr int PurgeLog = 1020;
constexpr int PurgeLogSpin = 1021;
constexpr int ExportSettings = 473;
constexpr int ImportSettings = 474;
constexpr int ResetGui = 1003;
constexpr int Autosort = 1050;
constexpr int WarnBeforeDelete = 1082;
constexpr int AlertCheck = 1094;
constexpr int AlertLoss = 1095;
constexpr int AlertLossSpin = 1096;
constexpr int AlertRtt = 1097;
constexpr int AlertRttSpin = 1098;
constexpr int AlertProbes = 1099;
constexpr int AlertProbesSpin = 1100;

// Log Options (dialog 319).
constexpr int LogToggle = 1044;
constexpr int LogPath = 1027;
} // namespace ControlId

// "control_1088" for 1088.
inline QString controlName(int id)
{
    return QStringLiteral("control_%1").arg(id);
}

// The browse button inside the log path edit has no id of its own.
inline QString logBrowseButtonName()
{
    return controlName(ControlId::LogPath) + QStringLiteral("_browse");
}
