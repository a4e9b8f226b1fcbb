#include "ui/WorkspaceStore.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QSettings>

namespace {

const QString WorkspaceGroup = QStringLiteral("Workspace");
const QString RecoveryGroup = QStringLiteral("GUIRecovery");
const QString LayoutKey = QStringLiteral("MainFrameLayout");
const QString LookKey = QStringLiteral("Workspace/ApplicationLook");
const QString VersionKey = QStringLiteral("Version/ProductVersion");

} // namespace

QString WorkspaceStore::layoutKey(Section section)
{
    const QString &group = section == Section::Workspace ? WorkspaceGroup : RecoveryGroup;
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

std::unique_ptr<QSettings> WorkspaceStore::openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       loadString(StringId::CompanyName), loadString(StringId::AppTitle));
}

QByteArray WorkspaceStore::layout(Section section) const
{
    return openSettings()->value(layoutKey(section)).toByteArray();
}

void WorkspaceStore::setLayout(Section section, const QByteArray &layout)
{
    openSettings()->setValue(layoutKey(section), layout);
}

int WorkspaceStore::applicationLook(int fallback) const
{
    bool ok = false;
    const int look = openSettings()->value(LookKey).toInt(&ok);
    return ok ? look : fallback;
}

void WorkspaceStore::setApplicationLook(int look)
{
    // Every start applies the stored look again: writing the same value
    // would rewrite the whole store each time.
    const auto settings = openSettings();
    bool ok = false;
    if (settings->value(LookKey).toInt(&ok) != look || !ok)
        settings->setValue(LookKey, look);
}

bool WorkspaceStore::CheckWorkspaceVersion(const QByteArray &pristine, const QByteArray &current)
{
    if (m_productVersion.isEmpty())
        return false;
    const std::unique_ptr<QSettings> settings = openSettings();
    if (settings->value(VersionKey).toString() == m_productVersion)
        return true;
    settings->remove(WorkspaceGroup);
    settings->remove(RecoveryGroup);
    settings->setValue(VersionKey, m_productVersion);
    settings->setValue(layoutKey(Section::GUIRecovery), pristine);
    settings->setValue(layoutKey(Section::Workspace), current);
    return false;
}
