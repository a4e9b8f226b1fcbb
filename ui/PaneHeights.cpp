#include "ui/PaneHeights.h"

#include "ui/OptionsContainer.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

// Docked at the left or right and in sight (not a tab behind another).
bool shownAtSide(QMainWindow &frame, QDockWidget *pane)
{
    const Qt::DockWidgetArea area = frame.dockWidgetArea(pane);
    return (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && !pane->isFloating()
        && !pane->isHidden() && !pane->visibleRegion().isEmpty();
}

} // namespace

PaneHeights::PaneHeights(QMainWindow &frame, QDockWidget &graph, OptionsContainer &options)
    : QObject(&frame), m_frame(frame), m_graph(graph), m_options(options)
{
    frame.installEventFilter(this);
}

bool PaneHeights::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_frame)
        return false;
    if (event->type() == QEvent::Resize) {
        // The frame's layout has placed the panes for the new size by now
        // (a layout hears of the resize before the widget's filters). A
        // maximised or full-screen window takes the height the desktop gives
        // it, also when a restored layout is shown; Qt's own rule then gives
        // the growth to the container up to its tallest page and the rest to
        // the side panes, which keeps the Graph pane's room and the
        // restored split.
        const auto *resize = static_cast<QResizeEvent *>(event);
        const bool normal = !(m_frame.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        if (normal && resize->oldSize().isValid() && resize->oldSize().height() != resize->size().height())
            share();
    } else if (event->type() == QEvent::Show && std::exchange(m_shareAtFirstShow, false)) {
        // The panes are laid out and shown by then, the window not yet.
        share();
    }
    return false;
}

void PaneHeights::share()
{
    QDockWidget *container = m_options.paneShownAcross();
    if (!container || m_frame.dockWidgetArea(container) != Qt::BottomDockWidgetArea || !shownAtSide(m_frame, &m_graph))
        return;
    // The row of side panes ends where the lowest of them ends; a separator
    // below starts the container's area, its tabs included.
    int rowBottom = m_graph.geometry().bottom();
    for (QDockWidget *pane : m_frame.findChildren<QDockWidget *>()) {
        if (shownAtSide(m_frame, pane))
            rowBottom = std::max(rowBottom, pane->geometry().bottom());
    }
    const int separator = m_frame.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &m_frame);
    const int containerArea = container->geometry().bottom() - rowBottom - separator;
    // The area holds the tabs, the pane's title and its page; it is set as
    // a whole and would leave empty what its page cannot fill.
    const int overPage = containerArea - container->widget()->height();
    const int tallestArea = overPage + container->widget()->maximumHeight();
    const int graphHeight = m_graph.height();
    const int area = std::clamp(containerArea - (m_graph.sizeHint().height() - graphHeight), 0, tallestArea);
    // Both at once, so that the two keep the height they have together and
    // the layout has nothing left to share out by its own rule.
    m_frame.resizeDocks({&m_graph, container}, {graphHeight + containerArea - area, area}, Qt::Vertical);
}
