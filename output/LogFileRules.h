#pragma once

#include <QColor>
#include <QString>

#include <sys/types.h>

// Rules of the log file that need no file: the reserved extensions, the
// links the log follows, the purge limit and what the log size pane shows.
namespace LogFileRules {

// The last four characters of a log path (the whole text when shorter) when
// they are one of the reserved extensions ".sys", ".dll", ".bat", ".reg",
// ".com", ".exe", ".inf", ".cat", ".bin", ".ini", compared exactly, so
// capitals (".INI") are allowed; otherwise an empty text.
QString reservedExtension(const QString &pathText);

// Whether the log follows a symbolic link owned by `linkOwner` in a folder
// owned by `folderOwner` with the mode bits `folderMode`, for the user
// `user`: the rule of the kernel's fs.protected_symlinks, applied whatever
// that setting is. In a folder every user may write into and nobody may
// delete another's entry from (world-writable with the sticky bit, as /tmp),
// only a link of the user's own or of the folder's owner is followed, so
// that no other user of a shared folder can point the log at a file of the
// user's. Anywhere else, whoever could plant the link could as well
// replace the file itself, and every link is followed.
bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user);

// Whether a log of `bytes` is over the purge limit of `purgeMB` megabytes
// of 1,000,000 bytes.
bool overPurgeLimit(quint64 bytes, int purgeMB);

// The log size pane of an open log.
struct SizeDisplay {
    QString text;
    QColor background;
    QString toolTip;
};
SizeDisplay sizeDisplay(quint64 bytes);

} // namespace LogFileRules
