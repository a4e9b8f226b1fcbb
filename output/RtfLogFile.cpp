#include "output/RtfLogFile.h"

#include "output/LogFileOpener.h"
#include "output/ResultWriter.h"
#include "output/RtfEscape.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray DocumentStart = QByteArrayLiteral("{\\rtf");
// Editors end a saved file with a line end or two; a longer tail of blanks
// is no log of ours.
constexpr qint64 MaxTrailingBlanks = 64 * 1024;
// Never blocks on a pipe or device, never makes a terminal ours; the type is
// checked before anything is written.
constexpr int OpenFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// Reads up to `size` bytes at `offset`; the count read, or -1.
ssize_t readAt(int fd, char *buffer, size_t size, quint64 offset)
{
    ssize_t got;
    do {
        got = ::pread(fd, buffer, size, off_t(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

// The offset of the brace that closes the document in the open file of
// `size` bytes, or nothing when the file is no RTF document ending in one.
std::optional<quint64> findClosingBrace(int fd, quint64 size)
{
    char head[5];
    if (size < quint64(DocumentStart.size()) || readAt(fd, head, sizeof head, 0) != ssize_t(sizeof head)
        || QByteArray::fromRawData(head, sizeof head) != DocumentStart)
        return std::nullopt;
    char buffer[4096];
    quint64 end = size;
    while (end > 0 && size - end <= quint64(MaxTrailingBlanks)) {
        const quint64 start = end - std::min<quint64>(end, sizeof buffer);
        const ssize_t got = readAt(fd, buffer, size_t(end - start), start);
        if (got != ssize_t(end - start))
            return std::nullopt;
        for (quint64 i = end - start; i > 0; --i) {
            const char c = buffer[i - 1];
            if (!isBlank(c))
                return c == '}' ? std::optional<quint64>(start + i - 1) : std::nullopt;
        }
        end = start;
    }
    return std::nullopt;
}

} // namespace

QString RtfLogFile::header()
{
    return loadString(StringId::LogHeader);
}

RtfLogFile::OpenResult RtfLogFile::open(const QString &path)
{
    close();
    m_path = path;
    m_reopenResult = OpenResult::Opened;
    if (path.isEmpty()) {
        errno = ENOENT;
        return OpenResult::Failed;
    }
    LogFileOpener::Result opened = LogFileOpener::open(QFile::encodeName(path), OpenFlags);
    switch (opened.outcome) {
    case LogFileOpener::Outcome::Opened: break;
    case LogFileOpener::Outcome::Failed: return OpenResult::Failed;
    case LogFileOpener::Outcome::NotAFile: return OpenResult::NotAFile;
    case LogFileOpener::Outcome::LinkRefused: return OpenResult::LinkRefused;
    }
    platform::UniqueFd fd = std::move(opened.fd);

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return OpenResult::Failed;
    if (!S_ISREG(info.st_mode))
        return OpenResult::NotAFile;
    // EWOULDBLOCK: another ReRuza (or another log of this one) writes it.
    int locked;
    do {
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return errno == EWOULDBLOCK ? OpenResult::InUse : OpenResult::Failed;
    if (info.st_size != 0 && !findClosingBrace(fd.get(), quint64(info.st_size)))
        return OpenResult::NotALog;
    m_fd = std::move(fd);
    return OpenResult::Opened;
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
    return write(fragment, false);
}

bool RtfLogFile::appendEntries(const QStringList &fragments)
{
    // An entry written over the closing brace keeps what the one before it
    // wrote up to that brace: joined that way, one write leaves the same
    // document. An entry not ending in a brace (blanks aside) is written on
    // its own, so that whatever a lone write would do with it happens.
    if (fragments.isEmpty())
        return true;
    qsizetype characters = 0;
    for (const QString &fragment : fragments)
        characters += fragment.size();
    QByteArray joined;
    joined.reserve(characters + characters / 8); // room for a few escapes and CRs
    for (qsizetype i = 0; i + 1 < fragments.size(); ++i) {
        const QString &entry = fragments[i];
        qsizetype end = entry.size();
        while (end > 0 && entry[end - 1].unicode() < 128 && isBlank(char(entry[end - 1].unicode())))
            --end;
        if (end == 0 || entry[end - 1] != u'}') {
            for (const QString &fragment : fragments) {
                if (!appendEntry(fragment))
                    return false;
            }
            return true;
        }
        joined.append(encode(entry.first(end - 1)));
    }
    joined.append(encode(fragments.constLast()));
    return writeEncoded(joined, false);
}

bool RtfLogFile::writeStartLine(const QDateTime &now)
{
    return write(startLine(now), false);
}

bool RtfLogFile::writeLaunchBreak()
{
    return write(loadString(StringId::LogStampOpen) + QLatin1Char('}'), true);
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
    // Most entries hold no line end: a search for the byte is much cheaper
    // than the pattern search of replace().
    if (bytes.contains('\n'))
        bytes.replace("\n", "\r\n");
    return bytes;
}

bool RtfLogFile::followPath(struct stat &info)
{
    if (!m_fd) {
        errno = EBADF;
        return false;
    }
    // Deleted (no link left) or renamed: the path names another file or
    // none, and the entries would go where nobody looks.
    struct stat named {};
    if (::fstat(m_fd.get(), &info) != 0)
        return false;
    const QByteArray name = QFile::encodeName(m_path);
    if (::stat(name.constData(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
        return true;
    const OpenResult reopened = RtfLogFile::open(QString(m_path));
    m_reopenResult = reopened;
    if (reopened == OpenResult::Opened)
        return ::fstat(m_fd.get(), &info) == 0;
    if (reopened != OpenResult::Failed)
        errno = EBADF;
    return false;
}

bool RtfLogFile::write(const QString &text, bool headerOnlyWhenEmpty)
{
    return writeEncoded(encode(text), headerOnlyWhenEmpty);
}

bool RtfLogFile::writeEncoded(const QByteArray &bytes, bool headerOnlyWhenEmpty)
{
    m_reopenResult = OpenResult::Opened;
    struct stat info {};
    if (!followPath(info))
        return false;
    quint64 size = quint64(info.st_size);
    if (size == 0) {
        const QByteArray start = encode(header());
        if (!writeAt(0, start)) {
            // A header cut short is no document: back to an empty file.
            const int error = errno;
            const int truncated = ::ftruncate(m_fd.get(), 0);
            Q_UNUSED(truncated);
            errno = error;
            return false;
        }
        if (headerOnlyWhenEmpty)
            return true;
        size = quint64(start.size());
    }
    // Checked before every write, not only on open: another program may
    // have rewritten the file meanwhile.
    const std::optional<quint64> brace = findClosingBrace(m_fd.get(), size);
    if (!brace) {
        m_reopenResult = OpenResult::NotALog;
        errno = EBADMSG;
        return false;
    }
    if (writeAt(*brace, bytes)) {
        // Blanks an editor left after the brace, if the entry did not cover
        // them all; left in place when this fails, they are harmless.
        const quint64 end = *brace + quint64(bytes.size());
        if (end < size) {
            const int truncated = ::ftruncate(m_fd.get(), off_t(end));
            Q_UNUSED(truncated);
        }
        return true;
    }
    // A write cut short (a full disk) has already replaced the closing
    // brace: put the document back, which needs no new space.
    const int error = errno;
    if (::ftruncate(m_fd.get(), off_t(*brace + 1)) == 0)
        writeAt(*brace, QByteArrayLiteral("}"));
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
