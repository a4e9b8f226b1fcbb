#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Issues the Ping command on every release of the Enter key in a window of
// the main frame: the frame itself, its floating bars and panes, and the
// modal boxes it opens. The key then goes on as usual. Windows that hold
// their own text input (the customisation dialog, the help window) opt out
// with the dynamic property "noEnterPing". Installed on the application, so
// it sees keys before any widget does. UI thread only.
class EnterKeyFilter : public QObject {
    Q_OBJECT
public:
    EnterKeyFilter(QWidget &frame, std::function<void()> onEnter);
    ~EnterKeyFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool belongsToFrame(const QWidget *widget) const;

    QWidget &m_frame;
    std::function<void()> m_onEnter;
    // The key event last acted on and the widget it was seen at: a key a
    // widget ignores travels on to its parents, and the filter sees it again
    // at each of them.
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};
