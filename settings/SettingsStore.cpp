#include "settings/SettingsStore.h"

#include "platform/UniqueFd.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/LeftoverFiles.h"

#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Why the store's file cannot be written the way QSettings writes it: the
// file itself must open for writing (through a link, as QSettings opens
// it), and the folder of the file a link leads to (where QSaveFile makes
// its temporary file and renames it over the old one) must take new files
// and have room for them. The errno of the first refusal; 0 when nothing
// refuses now.
int writeRefusal(const QString &fileName)
{
    const QFileInfo file(fileName);
    QString folder = file.absolutePath();
    if (file.exists()) {
        const platform::UniqueFd fd(
            ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd) // EACCES, EPERM (immutable), EROFS, EISDIR
            return errno;
        folder = QFileInfo(file.canonicalFilePath()).absolutePath();
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::access(name.constData(), W_OK | X_OK) != 0) // EACCES, EPERM, EROFS, ENOENT
        return errno;
    struct statvfs space {};
    if (::statvfs(name.constData(), &space) == 0 && space.f_bavail == 0)
        return ENOSPC;
    return 0;
}

} // namespace

std::unique_ptr<QSettings> SettingsStore::open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       loadString(StringId::CompanyName), loadString(StringId::AppTitle));
}

SettingsStore::SettingsStore() : m_settings(open()) {}

SettingsStore::~SettingsStore() = default;

SettingsStore::SaveOutcome SettingsStore::saveAll()
{
    const std::unique_ptr<QSettings> store = open();
    store->sync();
    const QSettings::Status status = store->status();
    if (status == QSettings::NoError)
        return {};
    const int refusal = writeRefusal(store->fileName());
    // Only the first error is kept: after a file that was partly garbage
    // (FormatError), the file and its folder tell whether the write can
    // have gone through.
    if (status == QSettings::FormatError && refusal == 0)
        return {};
    const QString cause =
        refusal != 0 ? QString::fromLocal8Bit(std::strerror(refusal)) : loadString(StringId::SettingsWriteRefused);
    return {false, store->fileName(), cause};
}

void SettingsStore::removeLeftovers()
{
    const QFileInfo file(open()->fileName());
    // The lock QSettings takes around every write of the file; a stale one
    // of a killed ReRuza is taken over.
    QLockFile lock(file.absoluteFilePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(0))
        return;
    removeLeftoverFiles(file.absolutePath(), QFile::encodeName(file.fileName()) + '.');
}

QString SettingsStore::key(const QString &section, const QString &name)
{
    return section + QLatin1Char('/') + name;
}

int SettingsStore::readInt(const QString &section, const QString &name, int fallback) const
{
    const QVariant value = m_settings->value(key(section, name));
    if (!value.isValid())
        return fallback;
    // The native file keeps numbers as text; the registry as DWORDs. Either
    // way a stored 32-bit pattern comes back, wrapped like a DWORD read into
    // an int.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<qint32>::min()
        || number > qlonglong(std::numeric_limits<quint32>::max()))
        return fallback;
    return int(qint32(quint32(number)));
}

QString SettingsStore::readString(const QString &section, const QString &name,
                                  const QString &fallback) const
{
    const QVariant value = m_settings->value(key(section, name));
    if (!value.isValid())
        return fallback;
    // An unquoted text with commas, as a hand-edited file may hold, reads
    // as a list of its parts.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    // A garbled "@Variant(...)" entry reads as a value of another type.
    if (!value.canConvert<QString>())
        return fallback;
    return value.toString();
}

bool SettingsStore::contains(const QString &section, const QString &name) const
{
    return m_settings->contains(key(section, name));
}

void SettingsStore::writeInt(const QString &section, const QString &name, int value)
{
    m_settings->setValue(key(section, name), value);
}

void SettingsStore::writeString(const QString &section, const QString &name, const QString &value)
{
    m_settings->setValue(key(section, name), value);
}

QStringList SettingsStore::valueNames(const QString &section) const
{
    m_settings->beginGroup(section);
    const QStringList names = m_settings->childKeys();
    m_settings->endGroup();
    return names;
}

void SettingsStore::removeValue(const QString &section, const QString &name)
{
    m_settings->remove(key(section, name));
}

void SettingsStore::removeSection(const QString &section)
{
    m_settings->remove(section);
}

void SettingsStore::sync()
{
    m_settings->sync();
}

QSettings::Status SettingsStore::status() const
{
    return m_settings->status();
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
