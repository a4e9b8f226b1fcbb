#include "ui/FocusRing.h"

#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QWidget>

namespace {

// The style's focus frame, whose shape (a ring of the style's focus-frame
// margins) it keeps, painted in the highlight colour of the look in use, as
// Fusion marks a focused line edit.
class HighlightRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().highlight());
    }
};

} // namespace

void FocusRing::attach(QWidget *view)
{
    new FocusRing(view);
}

FocusRing::FocusRing(QWidget *view)
    : QObject(view), m_view(view), m_ring(new HighlightRing(view))
{
    m_ring->hide();
    view->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    delete m_ring;
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    if (event->type() == QEvent::FocusIn) {
        m_ring->setWidget(m_view);
        m_ring->show();
    } else if (event->type() == QEvent::FocusOut) {
        m_ring->setWidget(nullptr);
        m_ring->hide();
    }
    return false;
}
