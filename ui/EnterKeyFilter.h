#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Issues the Ping command when the Enter key goes up, provided the key went
// down in the main frame's own windows (the frame, its floating bars and
// panes) and no control there took it: the host box and the other one-line
// fields let Enter pass, so they ping. The host box always pings, also when
// its Enter accepted the completion it offered. The key-up belongs to whoever took
// the key-down: an Enter that chose a menu item, pressed a dialog's button,
// closed a message box or made a line break in a text pane issues no Ping
// when it goes up, wherever the focus is by then. Installed on the
// application, so it sees keys before any widget does. UI thread only.
class EnterKeyFilter : public QObject {
    Q_OBJECT
public:
    // `hostBox` finds the host box wherever it is.
    EnterKeyFilter(QWidget &frame, std::function<QWidget *()> hostBox, std::function<void()> onEnter);
    ~EnterKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_frame;
    std::function<QWidget *()> m_hostBox;
    std::function<void()> m_onEnter;
    // The last Enter press and the widget it was last seen at: a press a
    // widget ignores travels on to its parents, and is seen again at each.
    const QEvent *m_lastPress = nullptr;
    QPointer<QWidget> m_lastReceiver;
    // The last Enter went down in the frame and travelled unaccepted up to
    // the frame's window: nothing took it. Cleared by its release.
    bool m_downWasFree = false;
};
