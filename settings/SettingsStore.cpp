#include "settings/SettingsStore.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <limits>

std::unique_ptr<QSettings> SettingsStore::open()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       loadString(StringId::CompanyName), loadString(StringId::AppTitle));
}

SettingsStore::SettingsStore() : m_settings(open()) {}

SettingsStore::~SettingsStore() = default;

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
