#include "ui/tray/EditWarning.h"

#include "ui/dialogs/MessagePresenter.h"
#include "ui/tray/DesktopSwitches.h"
#include "ui/tray/EditBalloonTip.h"

bool warnAtEdit(QLineEdit *edit, const QString &caption, const QString &text, MessagePresenter &presenter,
                QWidget *parent)
{
    // The switch is tested first, so showBalloon, which would create a popup, never runs when it
    // is off.
    if (DesktopSwitches::BalloonTipsEnabled() && EditBalloonTip::showBalloon(edit, caption, text))
        return true;
    presenter.showMessage(parent, caption, text, MessageKind::Error);
    return false;
}
