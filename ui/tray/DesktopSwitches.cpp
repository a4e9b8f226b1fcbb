#include "ui/tray/DesktopSwitches.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QSettings>

namespace DesktopSwitches {

bool BalloonTipsEnabled()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, loadString(StringId::CompanyName),
                          loadString(StringId::AppTitle));
    if (store.status() != QSettings::NoError)
        return false;
    bool isNumber = false;
    const int value = store.value(BalloonTipsKey).toInt(&isNumber);
    return isNumber && value == 1;
}

} // namespace DesktopSwitches
