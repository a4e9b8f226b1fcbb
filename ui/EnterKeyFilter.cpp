#include "ui/EnterKeyFilter.h"

#include "ui/AcceleratorTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

EnterKeyFilter::EnterKeyFilter(QWidget &frame, std::function<QWidget *()> hostBox, std::function<void()> onEnter)
    : m_frame(frame), m_hostBox(std::move(hostBox)), m_onEnter(std::move(onEnter))
{
    qApp->installEventFilter(this);
}

EnterKeyFilter::~EnterKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A held key repeats presses and releases; it goes down and up once.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat())
        return false;

    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::KeyPress) {
        // Travelling: the same press, now at a parent of where it was seen
        // (a new event may well reuse the address of the last one). A new
        // press counts as taken until it arrives at one of the frame's
        // windows, which shows that every widget below let it pass. A
        // dialog or a menu is a window of its own and never counts. A press
        // in the host box is free whatever the box did with it.
        const bool travelling = event == m_lastPress && m_lastReceiver && widget != m_lastReceiver
            && widget->isAncestorOf(m_lastReceiver);
        if (!travelling)
            m_downWasFree = false;
        m_lastPress = event;
        m_lastReceiver = widget;
        if (widget->isWindow() && AcceleratorTable::inWindow(widget, m_frame))
            m_downWasFree = true;
        const QWidget *host = m_hostBox ? m_hostBox() : nullptr;
        if (host && (widget == host || host->isAncestorOf(widget)))
            m_downWasFree = true;
        return false;
    }

    // The release: one Ping for one free press, wherever the focus is now.
    if (m_downWasFree) {
        m_downWasFree = false;
        m_onEnter();
    }
    return false;
}
