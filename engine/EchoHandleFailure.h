#pragma once

#include "platform/ProbeFlow.h"

#include <QString>

// The text shown when no echo handle can be made: the program's message,
// then why Linux refused the socket (or the probe helper could not be
// started) and, when the refusal is a missing permission, the exact command
// that fixes it. `helperPath` is the probe helper (the one file the
// capability goes on).
QString echoHandleFailureText(int error, const QString &helperPath);

// The same for a handle of the probe protocol: for ICMP as above; for UDP
// and TCP, which need no privilege, a refusal (EACCES, EPERM) names the
// security policy that forbids the socket instead of a capability or a
// group.
QString echoHandleFailureText(int error, const QString &helperPath, platform::ProbeProtocol protocol);
