/*
 * Opens the settings store and answers true only when it is readable and the value converts to the
 * integer 1.
 */
#include "ui/tray/DesktopSwitches.h"

#include "settings/SettingsStore.h"

#include <QSettings>

namespace DesktopSwitches {

bool BalloonTipsEnabled()
{
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    if (store->status() != QSettings::NoError)
        return false;
    bool isNumber = false;
    const int value = store->value(BalloonTipsKey).toInt(&isNumber);
    return isNumber && value == 1;
}

} // namespace DesktopSwitches
