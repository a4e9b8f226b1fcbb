#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>

// Opens the file a log path names, following a symbolic link in its last
// part only where LogFileRules::mayFollowLink allows it, every link of a
// chain of them checked in turn. The parts before the last are walked by the
// kernel, as for any open: the rule is about a link in a shared folder, and
// a folder on the way is the user's choice (whoever owns it owns every link
// in it too).
//
// No check and open are apart: each link is opened itself (O_PATH,
// O_NOFOLLOW), its owner read from that descriptor and its text too, and the
// folder it is in stays open while it is looked at, so nothing swapped in
// between check and use can turn the walk elsewhere. Only a regular file is
// opened, and with O_NOFOLLOW: a name that became a link meanwhile is
// looked at again. A pipe or device is never opened (no open of one can
// hang or act on it). A missing file is created only where the path itself
// names it, never at the end of a link. A link of /proc names a file a
// process holds open rather than a path, and is opened as the kernel opens
// it (when the rule allows it, and only a regular file).
namespace LogFileOpener {

enum class Outcome {
    Opened,
    Failed,      // the system refused (errno tells why)
    NotAFile,    // a folder, device, pipe or a link to nothing
    LinkRefused, // a link another user put into a shared folder
};

struct Result {
    platform::UniqueFd fd;
    Outcome outcome = Outcome::Failed;
};

// `flags`: the open(2) flags of the log (access mode and O_CLOEXEC, O_NONBLOCK,
// O_NOCTTY as wanted); O_NOFOLLOW, and O_CREAT | O_EXCL for a new file, are
// added here. A new file gets the mode 0644 (less the umask).
Result open(const QByteArray &path, int flags);

} // namespace LogFileOpener
