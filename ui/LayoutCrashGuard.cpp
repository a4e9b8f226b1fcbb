#include "ui/LayoutCrashGuard.h"

#include "ui/WorkspaceStore.h"

#include <QSettings>

namespace LayoutCrashGuard {
namespace {

const QString MarkKey = QStringLiteral("LayoutGuard/RestoreInProgress");

} // namespace

void arm()
{
    const auto store = WorkspaceStore::openSettings();
    store->setValue(MarkKey, 1);
    store->sync();
}

void disarm()
{
    const auto store = WorkspaceStore::openSettings();
    store->remove(MarkKey);
    store->sync();
}

bool wasInterrupted()
{
    return WorkspaceStore::openSettings()->contains(MarkKey);
}

} // namespace LayoutCrashGuard
