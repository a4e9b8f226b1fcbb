#pragma once

#include <QFile>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Files of another user, for the tests of what the program follows and
// removes: the user "nobody" owns them. Only root can give a file away, so
// the tests that need them skip without it.
namespace OtherUser {

inline uid_t uid()
{
    const passwd *entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : uid_t(65534);
}

inline bool available()
{
    return ::geteuid() == 0;
}

// A folder at `path` with `mode` (umask aside), owned by `owner`.
inline bool makeFolder(const QString &path, mode_t mode, uid_t owner)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0
        && ::lchown(name.constData(), owner, gid_t(-1)) == 0;
}

// A symbolic link at `path` to `target`, owned by `owner`.
inline bool plantLink(const QString &path, const QByteArray &target, uid_t owner)
{
    const QByteArray name = QFile::encodeName(path);
    return ::symlink(target.constData(), name.constData()) == 0 && ::lchown(name.constData(), owner, gid_t(-1)) == 0;
}

} // namespace OtherUser

#define SKIP_WITHOUT_OTHER_USER()                                                                  \
    if (!OtherUser::available())                                                                   \
    GTEST_SKIP() << "needs root: only root can give a file to another user"
