#include "ui/EnterKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EnterKeyFilter::EnterKeyFilter(QWidget &frame, std::function<void()> onEnter)
    : m_frame(frame), m_onEnter(std::move(onEnter))
{
    qApp->installEventFilter(this);
}

EnterKeyFilter::~EnterKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool EnterKeyFilter::belongsToFrame(const QWidget *widget) const
{
    // parentWidget() crosses window borders: floating docks and dialogs have
    // the frame as parent.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property("noEnterPing").toBool())
            return false;
        if (w == &m_frame)
            return true;
    }
    return false;
}

bool EnterKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A held key repeats presses and releases; the key goes up only once.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat())
        return false;

    auto *widget = static_cast<QWidget *>(watched);
    // Travelling: the same event, now at a parent of where it was seen (a
    // new event may well reuse the address of the last one).
    const bool travelling = event == m_lastEvent && m_lastReceiver && widget != m_lastReceiver
        && widget->isAncestorOf(m_lastReceiver);
    m_lastEvent = event;
    m_lastReceiver = widget;
    if (travelling || !belongsToFrame(widget))
        return false;
    m_onEnter();
    return false;
}
