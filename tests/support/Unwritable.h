#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A file or folder this process cannot write, for the length of a test. As
// root, whom permission bits do not stop, it is made immutable (chattr +i),
// which the kernel refuses every write of with EPERM; otherwise its write
// permission is taken away, which the kernel refuses with EACCES. Check
// isValid(): not every file system keeps the immutable flag.
class Unwritable {
public:
    explicit Unwritable(const QString &path) : m_name(QFile::encodeName(path))
    {
        struct stat info {};
        if (::stat(m_name.constData(), &info) != 0)
            return;
        m_mode = info.st_mode & 07777;
        m_valid = ::geteuid() == 0 ? setImmutable(true) : ::chmod(m_name.constData(), m_mode & ~0222) == 0;
    }
    ~Unwritable()
    {
        if (!m_valid)
            return;
        if (::geteuid() == 0)
            setImmutable(false);
        else
            ::chmod(m_name.constData(), m_mode);
    }
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;

    bool isValid() const { return m_valid; }
    // The errno of a write refused by it.
    static int refusal() { return ::geteuid() == 0 ? EPERM : EACCES; }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(m_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_name;
    mode_t m_mode = 0;
    bool m_valid = false;
};
