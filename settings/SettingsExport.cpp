#include "settings/SettingsExport.h"

#include "platform/UniqueFd.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

namespace Format = SettingsExportFormat;

const QByteArray Magic("\x89RZS\r\n\x1a\n", Format::MagicSize);
constexpr int VersionOffset = 8;
constexpr int LengthOffset = 12;
constexpr int HashOffset = 20;
constexpr int HashSize = 32;
static_assert(HashOffset + HashSize == Format::HeaderSize);
// Fixed, so a later Qt writes and reads the same bytes.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

SettingsFileResult systemError(int error)
{
    return {error, QString::fromLocal8Bit(std::strerror(error))};
}

SettingsFileResult badFile(int stringId)
{
    return {EBADMSG, loadString(stringId)};
}

QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A key QSettings stores exactly as given: setValue() would fold "a//b" or
// "/a" into another key, and asserts on an empty one.
bool isPlainKey(const QString &key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
        && !key.contains(QLatin1String("//"));
}

// The store's contents from a payload, or nothing when the payload is not
// exactly one map of plain keys.
std::optional<QVariantMap> decodePayload(const QByteArray &payload)
{
    QDataStream stream(payload);
    stream.setVersion(StreamVersion);
    QVariantMap map;
    stream >> map;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isPlainKey(it.key()))
            return std::nullopt;
    }
    return map;
}

// The checks in the order a damaged file meets them, so each fault gets its
// own text: what is not ours at all, what is cut short, what is ours but
// newer, what is damaged.
SettingsFileResult decodeFile(const QByteArray &file, QVariantMap &map)
{
    if (file.isEmpty())
        return badFile(StringId::SettingsFileEmpty);
    if (file.size() < Format::MagicSize)
        return badFile(Magic.startsWith(file) ? StringId::SettingsFileTruncated : StringId::SettingsFileForeign);
    if (!file.startsWith(Magic))
        return badFile(StringId::SettingsFileForeign);
    if (file.size() < Format::HeaderSize)
        return badFile(StringId::SettingsFileTruncated);

    const quint32 version = qFromBigEndian<quint32>(file.constData() + VersionOffset);
    if (version > Format::Version)
        return badFile(StringId::SettingsFileNewerVersion);
    if (version != Format::Version)
        return badFile(StringId::SettingsFileUnreadable);

    const quint64 length = qFromBigEndian<quint64>(file.constData() + LengthOffset);
    const quint64 available = quint64(file.size() - Format::HeaderSize);
    if (length > Format::MaxPayloadSize)
        return badFile(StringId::SettingsFileUnreadable);
    if (length > available)
        return badFile(StringId::SettingsFileTruncated);
    if (length < available)
        return badFile(StringId::SettingsFileUnreadable);

    const QByteArray payload = file.sliced(Format::HeaderSize);
    if (hashOf(payload) != file.sliced(HashOffset, HashSize))
        return badFile(StringId::SettingsFileChecksumMismatch);
    std::optional<QVariantMap> decoded = decodePayload(payload);
    if (!decoded)
        return badFile(StringId::SettingsFileUnreadable);
    map = std::move(*decoded);
    return {};
}

SettingsFileResult encodeFile(const QVariantMap &map, QByteArray &file)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream.setVersion(StreamVersion);
        stream << map;
        if (stream.status() != QDataStream::Ok)
            return systemError(EINVAL);
    }
    if (quint64(payload.size()) > Format::MaxPayloadSize)
        return systemError(EFBIG);
    // QVariant::save() only warns about a type it cannot write and leaves a
    // value without its data, so whether the payload reads back is the test.
    if (!decodePayload(payload))
        return {EINVAL, loadString(StringId::SettingsValueNotWritable)};

    file = Magic;
    file.resize(Format::HeaderSize);
    qToBigEndian<quint32>(Format::Version, file.data() + VersionOffset);
    qToBigEndian<quint64>(quint64(payload.size()), file.data() + LengthOffset);
    file.replace(HashOffset, HashSize, hashOf(payload));
    file += payload;
    return {};
}

// Reads at most `limit` bytes of the file; 0 or the errno of the failing
// call (ENOENT: no such file; EACCES: not readable; EISDIR: a folder).
int readFile(const QString &path, qsizetype limit, QByteArray &bytes)
{
    const platform::UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno;
    bytes.clear();
    char buffer[64 * 1024];
    while (bytes.size() < limit) {
        const size_t wanted = size_t(std::min<qsizetype>(sizeof buffer, limit - bytes.size()));
        const ssize_t got = ::read(fd.get(), buffer, wanted);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return 0;
}

int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno; // ENOSPC, EDQUOT, EIO
        }
        data += written;
        left -= written;
    }
    return 0;
}

// The temporary file of an export: removed again unless it was renamed into
// place.
class TemporaryFileName {
public:
    explicit TemporaryFileName(QByteArray name) : m_name(std::move(name)) {}
    ~TemporaryFileName()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TemporaryFileName(const TemporaryFileName &) = delete;
    TemporaryFileName &operator=(const TemporaryFileName &) = delete;

    const char *get() const { return m_name.constData(); }
    void keep() { m_name.clear(); }

private:
    QByteArray m_name;
};

// Makes the rename itself durable. Best effort: the new file is in place by
// then, and a failure here (a file system that cannot sync folders) is no
// reason to report an export that is readable as failed.
void syncFolder(const QByteArray &folder)
{
    const platform::UniqueFd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

int writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray pattern = folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
    // EACCES or EROFS: the folder may not be written; ENOENT: no such folder.
    const platform::UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd)
        return errno;
    TemporaryFileName temporary(pattern);

    if (const int error = writeAll(fd.get(), bytes))
        return error;
    // fsync before the rename, or a crash soon after could leave `path`
    // empty: the rename on disk, the data not. Its error also covers delayed
    // write errors (EIO, ENOSPC on NFS), so the close needs no check.
    if (::fsync(fd.get()) != 0)
        return errno;
    if (::rename(temporary.get(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return errno; // EISDIR: the target is a folder
    temporary.keep();
    syncFolder(folder);
    return 0;
}

} // namespace

SettingsFileResult exportSettingsStore(QSettings &store, const QString &path)
{
    store.sync();
    // A QSettings of its own on the same file: it sees the same in-memory
    // copy, has no group open and no fallbacks (system-wide defaults, the
    // organisation's file), so exactly the user's own keys are exported.
    const QSettings own(store.fileName(), store.format());
    QVariantMap map;
    for (const QString &key : own.allKeys())
        map.insert(key, own.value(key));

    QByteArray file;
    if (SettingsFileResult result = encodeFile(map, file); !result.ok())
        return result;
    if (const int error = writeFileAtomically(path, file))
        return systemError(error);
    return {};
}

SettingsFileResult importSettingsStore(QSettings &store, const QString &path)
{
    QByteArray file;
    if (const int error = readFile(path, Format::HeaderSize + qsizetype(Format::MaxPayloadSize) + 1, file))
        return systemError(error);
    QVariantMap map;
    if (SettingsFileResult result = decodeFile(file, map); !result.ok())
        return result;

    // QSettings keeps the first error it meets for the object's lifetime, so
    // `store`, which may have met a read error on a damaged file before,
    // could not tell whether this write failed. A fresh object on the same
    // file can; syncing `store` first means the fresh one finds the file
    // read already and starts without an error of its own.
    store.sync();
    QSettings own(store.fileName(), store.format());
    own.clear();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        own.setValue(it.key(), it.value());
    own.sync();
    // FormatError would mean the file changed on disk since it was read and
    // is garbled; the write happens all the same.
    if (own.status() == QSettings::AccessError)
        return systemError(EIO);
    return {};
}
