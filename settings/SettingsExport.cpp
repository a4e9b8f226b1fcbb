#include "settings/SettingsExport.h"

#include "platform/UniqueFd.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/LeftoverFiles.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
constexpr qsizetype MaxKeySize = 0xffff;

using Type = SettingsSchema::Type;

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

// Reads the payload front to back. Every read checks the bytes left first,
// so a length in the file never makes it allocate or read more than the
// file holds.
class PayloadReader {
public:
    explicit PayloadReader(const QByteArray &payload) : m_data(payload) {}

    bool atEnd() const { return m_at == m_data.size(); }

    template <typename T>
    bool number(T &value)
    {
        if (m_data.size() - m_at < qsizetype(sizeof(T)))
            return false;
        value = qFromBigEndian<T>(m_data.constData() + m_at);
        m_at += qsizetype(sizeof(T));
        return true;
    }

    bool bytes(qsizetype size, QByteArray &out)
    {
        if (size < 0 || m_data.size() - m_at < size)
            return false;
        out = m_data.sliced(m_at, size);
        m_at += size;
        return true;
    }

private:
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

// UTF-8 that decodes without a replacement.
bool decodeUtf8(const QByteArray &bytes, QString &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

SettingsFileResult decodePayload(const QByteArray &payload, const SettingsSchema &schema, QVariantMap &values)
{
    PayloadReader in(payload);
    QVariantMap decoded;
    while (!in.atEnd()) {
        quint8 type = 0;
        quint16 keySize = 0;
        QByteArray keyBytes;
        QString key;
        if (!in.number(type) || !in.number(keySize) || !in.bytes(keySize, keyBytes) || !decodeUtf8(keyBytes, key))
            return badFile(StringId::SettingsFileUnreadable);
        const SettingsSchema::Rule *rule = isPlainKey(key) ? schema.ruleFor(key) : nullptr;
        if (!rule)
            return badFile(StringId::SettingsFileUnknownSetting);
        if (type != quint8(rule->type) || decoded.contains(key))
            return badFile(StringId::SettingsFileBadValue);

        QVariant value;
        if (rule->type == Type::Integer) {
            qint32 number = 0;
            if (!in.number(number))
                return badFile(StringId::SettingsFileUnreadable);
            value = int(number);
        } else {
            quint32 size = 0;
            QByteArray bytes;
            if (!in.number(size))
                return badFile(StringId::SettingsFileUnreadable);
            if (size > quint64(rule->maxSize))
                return badFile(StringId::SettingsFileBadValue);
            if (!in.bytes(qsizetype(size), bytes))
                return badFile(StringId::SettingsFileUnreadable);
            if (rule->type == Type::Bytes) {
                value = bytes;
            } else {
                QString text;
                if (!decodeUtf8(bytes, text))
                    return badFile(StringId::SettingsFileBadValue);
                value = text;
            }
        }
        if (!SettingsSchema::fits(*rule, value))
            return badFile(rule->type == Type::Bytes ? StringId::SettingsFileBadLayout : StringId::SettingsFileBadValue);
        decoded.insert(key, value);
    }
    values = std::move(decoded);
    return {};
}

void appendNumber(QByteArray &out, auto value)
{
    char bytes[sizeof value];
    qToBigEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof value));
}

// A stored value in the form its rule asks for, or nothing. QSettings gives
// numbers back as words once it has read them from its file.
std::optional<QVariant> valueForRule(const SettingsSchema::Rule &rule, const QVariant &stored)
{
    QVariant value;
    switch (rule.type) {
    case Type::Integer: {
        bool ok = false;
        const int number = stored.toInt(&ok);
        if (!ok)
            return std::nullopt;
        value = number;
        break;
    }
    case Type::Text:
        if (stored.typeId() != QMetaType::QString)
            return std::nullopt;
        value = stored;
        break;
    case Type::Bytes:
        if (stored.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        value = stored;
        break;
    }
    if (!SettingsSchema::fits(rule, value))
        return std::nullopt;
    return value;
}

QByteArray encodePayload(const QVariantMap &values, const SettingsSchema &schema)
{
    QByteArray payload;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SettingsSchema::Rule *rule = schema.ruleFor(it.key());
        const QByteArray key = it.key().toUtf8();
        if (!rule || key.size() > MaxKeySize)
            continue;
        appendNumber(payload, quint8(rule->type));
        appendNumber(payload, quint16(key.size()));
        payload += key;
        if (rule->type == Type::Integer) {
            appendNumber(payload, qint32(it.value().toInt()));
            continue;
        }
        const QByteArray data = rule->type == Type::Text ? it.value().toString().toUtf8() : it.value().toByteArray();
        appendNumber(payload, quint32(data.size()));
        payload += data;
    }
    return payload;
}

SettingsFileResult encodeFile(const QVariantMap &values, const SettingsSchema &schema, QByteArray &file)
{
    const QByteArray payload = encodePayload(values, schema);
    if (quint64(payload.size()) > Format::MaxPayloadSize)
        return systemError(EFBIG);
    file = Magic;
    file.resize(Format::HeaderSize);
    qToBigEndian<quint32>(Format::Version, file.data() + VersionOffset);
    qToBigEndian<quint64>(quint64(payload.size()), file.data() + LengthOffset);
    file.replace(HashOffset, HashSize, hashOf(payload));
    file += payload;
    return {};
}

// Reads at most `limit` bytes of a regular file; 0 or the errno of the
// failing call (ENOENT: no such file; EACCES: not readable; EISDIR: a
// folder), EINVAL for a pipe, device or socket. O_NONBLOCK: opening a pipe
// with no writer, or a device, must not wait.
int readFile(const QString &path, qsizetype limit, QByteArray &bytes)
{
    const platform::UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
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

// The name of the temporary file of a write of `target` without its last six
// characters: "." + the file's name + ".", as in ".ReRuzaExport.ztp.XXXXXX".
QByteArray temporaryPrefix(const QFileInfo &target)
{
    return "." + QFile::encodeName(target.fileName()) + ".";
}

int writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray pattern = folder + "/" + temporaryPrefix(target) + "XXXXXX";
    // EACCES or EROFS: the folder may not be written; ENOENT: no such folder.
    const platform::UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd)
        return errno;
    TemporaryFileName temporary(pattern);
    // Held while it is written, so that a ReRuza starting meanwhile does not
    // take it for one a killed export left (removeLeftoverExportFiles).
    ::flock(fd.get(), LOCK_EX | LOCK_NB);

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

SettingsFileResult decodeSettingsFile(const QByteArray &file, const SettingsSchema &schema, QVariantMap &values)
{
    // The checks in the order a damaged file meets them, so each fault gets
    // its own text: what is not ours at all, what is cut short, what is ours
    // but newer, what is damaged.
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
    return decodePayload(payload, schema, values);
}

void removeLeftoverExportFiles(const QString &path)
{
    const QFileInfo target(path);
    removeLeftoverFiles(target.absolutePath(), temporaryPrefix(target));
}

SettingsFileResult exportSettingsStore(QSettings &store, const QString &path, const SettingsSchema &schema)
{
    store.sync();
    // A QSettings of its own on the same file: it sees the same in-memory
    // copy, has no group open and no fallbacks (system-wide defaults, the
    // organisation's file), so exactly the user's own keys are exported.
    const QSettings own(store.fileName(), store.format());
    QVariantMap values;
    for (const QString &key : own.allKeys()) {
        const SettingsSchema::Rule *rule = schema.ruleFor(key);
        if (!rule)
            continue;
        if (const std::optional<QVariant> value = valueForRule(*rule, own.value(key)))
            values.insert(key, *value);
    }

    QByteArray file;
    if (SettingsFileResult result = encodeFile(values, schema, file); !result.ok())
        return result;
    if (const int error = writeFileAtomically(path, file))
        return systemError(error);
    return {};
}

namespace {

// The values of the schema's groups as the store holds them now.
QVariantMap groupContents(const QSettings &settings, const QStringList &groups)
{
    QVariantMap values;
    for (const QString &key : settings.allKeys()) {
        for (const QString &group : groups) {
            if (key.startsWith(group + QLatin1Char('/'))) {
                values.insert(key, settings.value(key));
                break;
            }
        }
    }
    return values;
}

void replaceGroups(QSettings &settings, const QStringList &groups, const QVariantMap &values)
{
    for (const QString &group : groups)
        settings.remove(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

} // namespace

SettingsFileResult importSettingsStore(QSettings &store, const QString &path, const SettingsSchema &schema)
{
    QByteArray file;
    if (const int error = readFile(path, Format::HeaderSize + qsizetype(Format::MaxPayloadSize) + 1, file)) {
        if (error == EINVAL)
            return {EINVAL, loadString(StringId::SettingsFileNotRegular)};
        return systemError(error);
    }
    QVariantMap values;
    if (SettingsFileResult result = decodeSettingsFile(file, schema, values); !result.ok())
        return result;

    // QSettings keeps the first error it meets for the object's lifetime, so
    // `store`, which may have met a read error on a damaged file before,
    // could not tell whether this write failed. A fresh object on the same
    // file can; syncing `store` first means the fresh one finds the file
    // read already and starts without an error of its own.
    store.sync();
    QSettings own(store.fileName(), store.format());
    const QStringList groups = schema.groups();
    const QVariantMap previous = groupContents(own, groups);
    replaceGroups(own, groups, values);
    own.sync();
    // FormatError would mean the file changed on disk since it was read and
    // is garbled; the write happens all the same.
    if (own.status() == QSettings::AccessError) {
        // Every QSettings on this file in the process shares the unwritten
        // changes: put the old values back, so that whichever writes next
        // writes what the file already holds.
        replaceGroups(own, groups, previous);
        return systemError(EIO);
    }
    return {};
}
