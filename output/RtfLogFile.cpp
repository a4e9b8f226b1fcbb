#include "output/RtfLogFile.h"

#include "output/ResultWriter.h"
#include "output/RtfEscape.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString RtfLogFile::header()
{
    return loadString(StringId::LogHeader);
}

bool RtfLogFile::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // A folder opens read-only at best, but refuse anything that is not a
    // plain file: a device or a pipe must not receive the log.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd.reset(fd);
    return true;
}

void RtfLogFile::close()
{
    m_fd.reset();
}

std::optional<quint64> RtfLogFile::length() const
{
    struct stat info {};
    if (!m_fd || ::fstat(m_fd.get(), &info) != 0)
        return std::nullopt;
    return static_cast<quint64>(info.st_size);
}

bool RtfLogFile::appendEntry(const QString &fragment)
{
    return writeHeaderIfEmpty() && writeOverLastByte(fragment);
}

bool RtfLogFile::writeStartLine(const QDateTime &now)
{
    return writeHeaderIfEmpty() && writeOverLastByte(startLine(now));
}

bool RtfLogFile::writeLaunchBreak()
{
    const std::optional<quint64> size = length();
    if (!size)
        return false;
    if (*size == 0)
        return writeAt(0, encode(header()));
    return writeOverLastByte(loadString(StringId::LogStampOpen) + QLatin1Char('}'));
}

int RtfLogFile::clear()
{
    if (!m_fd)
        return EBADF;
    int result;
    do {
        result = ::ftruncate(m_fd.get(), 0);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

QString RtfLogFile::startLine(const QDateTime &now)
{
    // " \par " + "{Dec 14, 2026  10:46:54}" + " \par }": the stamp's
    // strftime format, written by the locale-independent stamp of the
    // Results pane's start lines.
    const QString open = loadString(StringId::LogStampOpen);
    return open + QLatin1Char('{') + ResultWriter::stampText(now) + QLatin1Char('}') + open + QLatin1Char('}');
}

QByteArray RtfLogFile::encode(const QString &text)
{
    QByteArray bytes = rtfTo8Bit(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

bool RtfLogFile::writeHeaderIfEmpty()
{
    const std::optional<quint64> size = length();
    if (!size)
        return false;
    if (*size != 0 || writeAt(0, encode(header())))
        return true;
    // A header cut short is no document: back to an empty file.
    const int error = errno;
    const int truncated = ::ftruncate(m_fd.get(), 0);
    Q_UNUSED(truncated);
    errno = error;
    return false;
}

bool RtfLogFile::writeOverLastByte(const QString &text)
{
    const std::optional<quint64> size = length();
    if (!size || *size == 0)
        return false;
    if (writeAt(*size - 1, encode(text)))
        return true;
    // A write cut short (a full disk) has already replaced the closing
    // brace: put the document back as it was, which needs no new space.
    const int error = errno;
    if (::ftruncate(m_fd.get(), off_t(*size)) == 0)
        writeAt(*size - 1, QByteArrayLiteral("}"));
    errno = error;
    return false;
}

bool RtfLogFile::writeAt(quint64 offset, const QByteArray &bytes)
{
    // The whole piece in one call (more only after a short write), so the
    // document is complete again as soon as the call returns.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done),
                                         off_t(offset + quint64(done)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return true;
}
