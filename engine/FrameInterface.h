#pragma once

#include "res/MessageKind.h"

#include <QString>

// What the probe engine needs from the main window. The main frame implements
// it; tests implement it with a fake. Every call is made on the UI thread.
class FrameInterface {
public:
    virtual ~FrameInterface() = default;

    // The first line of the host box's edit text.
    virtual QString hostBoxText() const = 0;
    // Focus into the host box, caret at the start of its text.
    virtual void ReturnFocusToHostBox() = 0;

    // The program's modal message box (caption, text, kind).
    virtual void ShowMessage(const QString &caption, const QString &text, MessageKind kind) = 0;
    // The platform's plain message box (no HTML page, OK only).
    virtual void showPlainMessage(const QString &text, PlainBoxIcon icon) = 0;

    // Whether the desktop allows balloon tips on edit fields.
    virtual bool BalloonTipsEnabled() const = 0;
    // Balloon tip with the error icon on the host box's edit; false when it
    // could not be shown.
    virtual bool showHostBoxBalloon(const QString &title, const QString &text) = 0;
    // Balloon tip that tells of an alert (a continuous ping's or a repeated
    // trace's loss or round trips over their limits); false when it could
    // not be shown. Asked only where balloon tips are enabled.
    virtual bool showAlertBalloon(const QString &title, const QString &text) = 0;

    // Command states and status panes updated at once.
    virtual void RefreshBars() = 0;
    // Records a host text that was just used in the host history.
    virtual void AddHostOnUse(const QString &host) = 0;
    // The desktop's warning sound.
    virtual void beep() = 0;
    // The main window's title (set once the local host's name is known).
    virtual void setMainWindowTitle(const QString &title) = 0;
};
