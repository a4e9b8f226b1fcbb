#include "output/LogFileOpener.h"

#include "output/LogFileRules.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace LogFileOpener {
namespace {

// Links followed and names looked at again after a swap, together: the
// kernel's own limit of links in one walk (MAXSYMLINKS). A walk longer than
// that is a loop, or someone swapping names without end.
constexpr int MaxSteps = 40;

// A path cut into the folder it names and the last part, the name in that
// folder: "a/b/log.rtf" is "a/b" and "log.rtf", "log.rtf" is "." and
// "log.rtf", "/log.rtf" is "/" and "log.rtf".
struct PathParts {
    QByteArray folder;
    QByteArray name;
};

PathParts split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// "folder/", "folder/." and "folder/..": the path names a folder.
bool namesFolder(const QByteArray &name)
{
    return name.isEmpty() || name == "." || name == "..";
}

int openAt(int folder, const QByteArray &name, int flags)
{
    int fd;
    do {
        fd = ::openat(folder, name.constData(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The text of the link open at `link` (an O_PATH descriptor of the link
// itself), or nothing with errno set.
std::optional<QByteArray> linkText(int link)
{
    std::array<char, 4096> buffer; // PATH_MAX: no link text is longer
    const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (length < 0)
        return std::nullopt;
    if (size_t(length) >= buffer.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return QByteArray(buffer.data(), length);
}

Result outcome(Outcome what)
{
    return {platform::UniqueFd(), what};
}

bool isProcFolder(int folder)
{
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// A link of /proc (/proc/self/fd/5, reached from /dev/fd/5 too) names a
// file a process holds open, not a path: it is opened as the kernel opens
// it, when it leads to a regular file.
Result openProcLink(int folder, const QByteArray &name, int flags)
{
    struct stat target {};
    if (::fstatat(folder, name.constData(), &target, 0) != 0)
        return outcome(errno == ENOENT ? Outcome::NotAFile : Outcome::Failed);
    if (!S_ISREG(target.st_mode))
        return outcome(Outcome::NotAFile);
    platform::UniqueFd fd(openAt(folder, name, flags));
    const Outcome opened = fd ? Outcome::Opened : Outcome::Failed;
    return {std::move(fd), opened};
}

// What looking at a link came to: the walk goes on where it leads, looks
// at the same name again (the link was removed or replaced meanwhile), or
// ends.
enum class LinkStep { Followed, Changed, Ended };

// The link `parts.name` in `folder`: checked against the rule and, when it
// may be followed, `folder` and `parts` set to where its text leads; with
// Ended, `ended` is the result of the walk.
LinkStep followLink(platform::UniqueFd &folder, PathParts &parts, int flags, Result &ended)
{
    // The link itself, so its owner and its text are of one link.
    const platform::UniqueFd link(openAt(folder.get(), parts.name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!link && errno == ENOENT)
        return LinkStep::Changed;
    struct stat linkInfo {};
    struct stat folderInfo {};
    if (!link || ::fstat(link.get(), &linkInfo) != 0 || ::fstat(folder.get(), &folderInfo) != 0) {
        ended = outcome(Outcome::Failed);
        return LinkStep::Ended;
    }
    if (!S_ISLNK(linkInfo.st_mode))
        return LinkStep::Changed;
    if (!LogFileRules::mayFollowLink(linkInfo.st_uid, folderInfo.st_uid, folderInfo.st_mode, ::geteuid())) {
        ended = outcome(Outcome::LinkRefused);
        return LinkStep::Ended;
    }
    if (isProcFolder(folder.get())) {
        ended = openProcLink(folder.get(), parts.name, flags);
        return LinkStep::Ended;
    }
    const std::optional<QByteArray> target = linkText(link.get());
    if (!target) {
        ended = outcome(Outcome::Failed);
        return LinkStep::Ended;
    }
    // A relative link text starts from the folder the link is in; a folder
    // that cannot be opened ends the walk at the next step.
    parts = split(*target);
    const int from = target->startsWith('/') ? AT_FDCWD : folder.get();
    folder.reset(openAt(from, parts.folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return LinkStep::Followed;
}

} // namespace

Result open(const QByteArray &path, int flags)
{
    const int existing = flags | O_NOFOLLOW;
    PathParts parts = split(path);
    platform::UniqueFd folder(openAt(AT_FDCWD, parts.folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    bool throughLink = false;
    for (int step = 0; step < MaxSteps; ++step) {
        if (!folder) // ENOENT: no such folder; EACCES, ENOTDIR, ELOOP
            return outcome(Outcome::Failed);
        if (namesFolder(parts.name))
            return outcome(Outcome::NotAFile);

        struct stat entry {};
        if (::fstatat(folder.get(), parts.name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return outcome(Outcome::Failed);
            // Nothing at the end of a link: no file is made where a link
            // points, only where the user's own path names one.
            if (throughLink)
                return outcome(Outcome::NotAFile);
            platform::UniqueFd created(openAt(folder.get(), parts.name, existing | O_CREAT | O_EXCL));
            if (created)
                return {std::move(created), Outcome::Opened};
            if (errno != EEXIST) // EACCES, EROFS, ENOSPC
                return outcome(Outcome::Failed);
            continue; // made meanwhile: looked at again
        }

        if (S_ISLNK(entry.st_mode)) {
            Result ended;
            const LinkStep looked = followLink(folder, parts, flags, ended);
            if (looked == LinkStep::Ended)
                return ended;
            throughLink = throughLink || looked == LinkStep::Followed;
            continue;
        }

        // A pipe or a device is not opened at all.
        if (!S_ISREG(entry.st_mode))
            return outcome(Outcome::NotAFile);
        platform::UniqueFd fd(openAt(folder.get(), parts.name, existing));
        if (fd)
            return {std::move(fd), Outcome::Opened};
        // ELOOP: the name is a link now; ENOENT: removed; either way it is
        // looked at again.
        if (errno != ELOOP && errno != ENOENT)
            return outcome(Outcome::Failed);
    }
    errno = ELOOP;
    return outcome(Outcome::Failed);
}

} // namespace LogFileOpener
