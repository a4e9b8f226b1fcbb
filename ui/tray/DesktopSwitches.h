#pragma once

#include <QString>

// Switches of the user's desktop that the program reads but never writes.
//
// Balloon tips: the value "EnableBalloonTips" of the group "Desktop" in the
// program's settings store (QSettings, organisation "Ondrel Software",
// application "ReRuza"; on Linux ~/.config/Ondrel Software/ReRuza.conf, on
// Windows HKCU\Software\Ondrel Software\ReRuza\Desktop). 1 switches balloon
// tips on; 0, any other value, a missing value or an unreadable store
// leaves them off.
namespace DesktopSwitches {

inline const QString BalloonTipsKey = QStringLiteral("Desktop/EnableBalloonTips");

// Read afresh at every call, so a change takes effect at the next use.
bool BalloonTipsEnabled();

} // namespace DesktopSwitches
