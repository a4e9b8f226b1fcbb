#include "ui/LayoutCrashGuard.h"

#include "settings/SettingsStore.h"
#include "ui/WorkspaceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace LayoutCrashGuard {
namespace {

// Where earlier versions kept the mark: inside the settings store.
const QString StoreMarkKey = QStringLiteral("LayoutGuard/RestoreInProgress");

QString markPath()
{
    const QFileInfo store(SettingsStore::open()->fileName());
    return store.dir().filePath(store.completeBaseName() + QStringLiteral(".layout-guard"));
}

} // namespace

void arm()
{
    // A file of its own, not a key of the store: writing the store rewrites
    // all of it (every stored host), twice per start. A crash of the
    // program keeps what was written, without a sync.
    QDir().mkpath(QFileInfo(markPath()).path());
    QFile mark(markPath());
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write("1\n");
}

void disarm()
{
    QFile::remove(markPath());
    const auto store = SettingsStore::open();
    if (store->contains(StoreMarkKey)) {
        store->remove(StoreMarkKey);
        store->sync();
    }
}

bool wasInterrupted()
{
    return QFile::exists(markPath()) || SettingsStore::open()->contains(StoreMarkKey);
}

} // namespace LayoutCrashGuard
