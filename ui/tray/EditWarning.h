#pragma once

#include <QString>

class MessagePresenter;
class QLineEdit;
class QWidget;

// Warns about the content of an edit field (an empty log path): a balloon
// tip with `caption` as its title and `text` on the edit when the desktop
// allows balloon tips (DesktopSwitches::BalloonTipsEnabled); otherwise, or
// when the balloon cannot be shown, the program's error message box with
// the same caption and text, modal to `parent`. Returns whether the
// balloon was shown.
bool warnAtEdit(QLineEdit *edit, const QString &caption, const QString &text, MessagePresenter &presenter,
                QWidget *parent);
