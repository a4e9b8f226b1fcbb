/*
 * Keeps window layouts, the look number and the product version in the settings store. The methods
 * open the store anew for each access, so the object itself holds just the version.
 * CheckWorkspaceVersion replaces layouts saved by another version, so it belongs before reads that
 * rely on them.
 */
#include "ui/WorkspaceStore.h"

#include "settings/SettingsStore.h"

#include <QSettings>

namespace {

const QString LayoutKey = QStringLiteral("MainFrameLayout");
const QString LookKey = SettingsSection::Workspace + QStringLiteral("/ApplicationLook");
const QString VersionKey = SettingsSection::Version + QStringLiteral("/ProductVersion");

} // namespace

QString WorkspaceStore::layoutKey(Section section)
{
    const QString &group = section == Section::Workspace ? SettingsSection::Workspace : SettingsSection::GUIRecovery;
    return group + QLatin1Char('/') + LayoutKey;
}

QString WorkspaceStore::applicationLookKey()
{
    return LookKey;
}

QString WorkspaceStore::versionKey()
{
    return VersionKey;
}

WorkspaceStore::WorkspaceStore(QString productVersion)
    : m_productVersion(std::move(productVersion))
{
}

WorkspaceStore::~WorkspaceStore() = default;

QByteArray WorkspaceStore::layout(Section section) const
{
    return SettingsStore::open()->value(layoutKey(section)).toByteArray();
}

void WorkspaceStore::setLayout(Section section, const QByteArray &layout)
{
    SettingsStore::open()->setValue(layoutKey(section), layout);
}

int WorkspaceStore::applicationLook(int fallback) const
{
    bool ok = false;
    const int look = SettingsStore::open()->value(LookKey).toInt(&ok);
    return ok ? look : fallback;
}

void WorkspaceStore::setApplicationLook(int look)
{
    // Every start applies the stored look again: writing the same value
    // would rewrite the whole store each time.
    const auto settings = SettingsStore::open();
    bool ok = false;
    // A missing value reads as 0, so without the !ok test a first look of 0 would seem stored
    // already and not be written.
    if (settings->value(LookKey).toInt(&ok) != look || !ok)
        settings->setValue(LookKey, look);
}

bool WorkspaceStore::CheckWorkspaceVersion(const QByteArray &pristine, const QByteArray &current)
{
    // A missing stored version reads as an empty string, which would match an empty
    // m_productVersion below.
    if (m_productVersion.isEmpty())
        return false;
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    if (settings->value(VersionKey).toString() == m_productVersion)
        return true;
    // Both groups go before the writes, or the new layouts would be removed with them. The stored
    // look goes too, so applicationLook() then gives its fallback.
    settings->remove(SettingsSection::Workspace);
    settings->remove(SettingsSection::GUIRecovery);
    settings->setValue(VersionKey, m_productVersion);
    settings->setValue(layoutKey(Section::GUIRecovery), pristine);
    settings->setValue(layoutKey(Section::Workspace), current);
    return false;
}
