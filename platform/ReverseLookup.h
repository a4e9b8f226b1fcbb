#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {

// Blocking reverse look-up of an IPv4 address (network byte order) through
// the system resolver; the official name of the answer, or nothing when the
// address has no name. Runs on the calling (worker) thread.
std::optional<QString> reverseLookupName(quint32 address);

} // namespace platform
