#include "settings/LeftoverFiles.h"

#include "platform/UniqueFd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype UniqueLength = 6;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isTemporaryName(const QByteArray &name, const QByteArray &prefix)
{
    return name.size() == prefix.size() + UniqueLength && name.startsWith(prefix)
        && std::all_of(name.cbegin() + prefix.size(), name.cend(), isLetterOrDigit);
}

struct DirectoryCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Whether the entry `name` of the open folder is a temporary file of this
// user that nobody holds locked; `held` keeps it open and locked until it
// is removed.
bool isUnheldFileOfUser(int folder, const char *name, platform::UniqueFd &held)
{
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)
        || entry.st_uid != ::geteuid())
        return false;
    // O_NOFOLLOW: a name swapped for a link since the look is not opened.
    held.reset(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!held || ::fstat(held.get(), &opened) != 0 || opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino)
        return false;
    // EWOULDBLOCK: a write of another ReRuza holds it now.
    return ::flock(held.get(), LOCK_EX | LOCK_NB) == 0;
}

} // namespace

int removeLeftoverFiles(const QString &folder, const QByteArray &prefix)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::unique_ptr<DIR, DirectoryCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name, prefix))
            continue;
        platform::UniqueFd held;
        if (isUnheldFileOfUser(::dirfd(dir.get()), entry->d_name, held)
            && ::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}
