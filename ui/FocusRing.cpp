/*
 * Lays a child widget over a view and drives it from the view's own events: gaining focus fits,
 * raises and shows it, losing focus hides it, and a resize keeps it fitted even while hidden. The
 * filter object is a child of the view as well, so attach() need not keep the pointer it creates.
 * Events are only watched and go on to the view.
 */
#include "ui/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

// As wide as Fusion's mark of a focused line edit, and in its colour.
constexpr int RingWidth = 2;

class Ring : public QWidget {
public:
    explicit Ring(QWidget *view)
        : QWidget(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A 100 x 50 view gives an inner rectangle from (2, 2) to (97, 47). right() and bottom()
        // are its last pixels, hence the + 1.
        const QRect inner = rect().adjusted(RingWidth, RingWidth, -RingWidth, -RingWidth);
        const QBrush highlight = palette().highlight();
        painter.fillRect(QRect(0, 0, width(), RingWidth), highlight);
        painter.fillRect(QRect(0, inner.bottom() + 1, width(), RingWidth), highlight);
        painter.fillRect(QRect(0, RingWidth, RingWidth, inner.height()), highlight);
        painter.fillRect(QRect(inner.right() + 1, RingWidth, RingWidth, inner.height()), highlight);
    }
};

} // namespace

void FocusRing::attach(QWidget *view)
{
    new FocusRing(view);
}

FocusRing::FocusRing(QWidget *view)
    : QObject(view), m_view(view), m_ring(new Ring(view))
{
    view->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        m_ring->setGeometry(m_view->rect());
        // Above the view's scroll bars and viewport.
        m_ring->raise();
        m_ring->show();
        break;
    case QEvent::FocusOut: m_ring->hide(); break;
    case QEvent::Resize: m_ring->setGeometry(m_view->rect()); break;
    default: break;
    }
    return false;
}
