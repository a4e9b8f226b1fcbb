#pragma once

#include <QString>

// The text shown when no echo handle can be made: the program's message,
// then why Linux refused the socket (or the probe helper could not be
// started) and, when the refusal is a missing permission, the exact command
// that fixes it. `helperPath` is the probe helper (the one file the
// capability goes on).
QString echoHandleFailureText(int error, const QString &helperPath);
