#include "platform/NetworkInfo.h"

#include "platform/SocketError.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef __GLIBC__
#include <gnu/libc-version.h>
#endif

namespace platform {

namespace {

constexpr int MaxDescription = 256;
constexpr int MaxSystemStatus = 128;

QByteArray cLibraryName()
{
#ifdef __GLIBC__
    return QByteArray("GNU C Library ") + gnu_get_libc_version();
#else
    return QByteArray("C library");
#endif
}

// "Linux 6.1.0-18-amd64 socket layer, GNU C Library 2.36".
QByteArray describeSocketLayer(const utsname &system)
{
    QByteArray text = QByteArray(system.sysname) + ' ' + system.release + " socket layer, "
        + cLibraryName();
    return text.left(MaxDescription);
}

// "Running on x86_64".
QByteArray describeStatus(const utsname &system)
{
    return (QByteArray("Running on ") + system.machine).left(MaxSystemStatus);
}

quint16 maxSocketsPerProcess()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // The record's field is 16 bits wide; RLIM_INFINITY and large soft limits
    // show as its largest value.
    return quint16(std::min<rlim_t>(limit.rlim_cur, 0xFFFF));
}

} // namespace

int startupSocketLayer(quint16 requestedVersion, StartupRecord &record)
{
    const int major = requestedVersion & 0xFF;
    const int minor = requestedVersion >> 8;
    if (major < 1 || (major == 1 && minor < 1))
        return SocketError::VersionNotSupported;

    // uname() fails only for a bad buffer pointer (EFAULT); the zeroed
    // record would then give empty names.
    utsname system{};
    ::uname(&system);
    record.version = SocketLayerVersion;
    record.highVersion = SocketLayerVersion;
    record.description = describeSocketLayer(system);
    record.systemStatus = describeStatus(system);
    record.maxSockets = maxSocketsPerProcess();
    record.maxDatagram = MaxUdpDatagram;
    return SocketError::None;
}

int cleanupSocketLayer()
{
    return SocketError::None;
}

int localHostName(QByteArray &name, int bufferSize)
{
    std::vector<char> buffer(size_t(std::max(bufferSize, 1)), '\0');
    // glibc copies what fits and fails with ENAMETOOLONG when the name and
    // its NUL do not fit; the buffer then may lack the NUL. No other errno
    // arrives for a valid buffer.
    const int rc = ::gethostname(buffer.data(), buffer.size());
    const int error = rc == 0 ? 0 : errno;
    name = QByteArray(buffer.data(), qsizetype(::strnlen(buffer.data(), buffer.size())));
    if (rc == 0)
        return SocketError::None;
    return error == ENAMETOOLONG ? SocketError::BadAddress : SocketError::NetworkDown;
}

} // namespace platform
