#pragma once

#include <QObject>

class OptionsContainer;
class QDockWidget;
class QMainWindow;

// How a change of the window's height is shared between the panes at its
// sides and the options container across it. The window has no central
// widget, and Qt's dock layout then gives a growing window's height to the
// container first, up to its tallest page. Here the Graph pane gets its
// preferred height first (its chart and eight hops of the per-hop table),
// the container what is left up to its tallest page, and the Graph pane's
// row whatever the container cannot take. The window's first show shares
// so too, unless a stored layout was applied; after that a change of the
// height of the window in its normal state: a restored layout and a split
// the user dragged stay as they are until then. Belongs to the frame; UI
// thread only.
class PaneHeights : public QObject {
public:
    PaneHeights(QMainWindow &frame, QDockWidget &graph, OptionsContainer &options);

    // A stored layout was applied: the first show keeps its heights.
    void keepHeightsAtFirstShow() { m_shareAtFirstShow = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void share();

    QMainWindow &m_frame;
    QDockWidget &m_graph;
    OptionsContainer &m_options;
    bool m_shareAtFirstShow = true;
};
