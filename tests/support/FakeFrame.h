/*
 * Each call from the engine appends its arguments to a public list, raises a counter or returns a
 * public field. A test sets the fields first, runs the engine, then reads lists that keep call
 * order. Nothing is reset between calls, so counts cover the object's whole life.
 */
#pragma once

#include "engine/FrameInterface.h"
#include "tests/support/QtPrinters.h"

#include <QList>

#include <functional>
#include <QString>

// Stands in for the main window at the engine's seam: records what the
// engine asks of the window and answers from fields the test sets.
class FakeFrame : public FrameInterface {
public:
    struct Message {
        QString caption;
        QString text;
        MessageKind kind;
    };

    QString hostBoxText() const override { return host; }
    void ReturnFocusToHostBox() override { ++focusReturns; }
    void ShowMessage(const QString &caption, const QString &text, MessageKind kind) override
    {
        messages.append({caption, text, kind});
    }
    // The icon is dropped, so a test can compare the text alone.
    void showPlainMessage(const QString &text, PlainBoxIcon) override { plainMessages.append(text); }
    bool BalloonTipsEnabled() const override { return balloonTipsEnabled; }
    bool showHostBoxBalloon(const QString &title, const QString &text) override
    {
        // A refused balloon leaves no entry, so the list holds just those reported as shown.
        // balloonTipsEnabled is not consulted here.
        if (!balloonCanShow)
            return false;
        balloons.append({title, text, MessageKind::Error});
        return true;
    }
    bool showAlertBalloon(const QString &title, const QString &text) override
    {
        if (!balloonCanShow)
            return false;
        // Both balloon calls share one list; Warning marks this one, Error the host box's.
        balloons.append({title, text, MessageKind::Warning});
        return true;
    }
    void RefreshBars() override
    {
        // Counted before the hook runs, so onRefresh already sees 1 during the first refresh.
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    void AddHostOnUse(const QString &text) override { history.append(text); }
    void beep() override { ++beeps; }
    void setMainWindowTitle(const QString &title) override { titles.append(title); }

    QString host;
    std::function<void()> onRefresh; // e.g. to record the status text at every refresh
    bool balloonTipsEnabled = false;
    bool balloonCanShow = true;

    QList<Message> messages;
    QList<Message> balloons;
    QStringList plainMessages;
    QStringList history;
    QStringList titles;
    int focusReturns = 0;
    int refreshes = 0;
    int beeps = 0;
};
