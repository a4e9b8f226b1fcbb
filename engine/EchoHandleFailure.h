#pragma once

#include <QString>

// The text shown when no echo handle can be made: the program's message,
// then why Linux refused the socket and, when the refusal is a missing
// permission, the exact command that fixes it. `programPath` is the running
// binary (the one the capability would go on).
QString echoHandleFailureText(int error, const QString &programPath);
