#pragma once

#include <QObject>

class QWidget;

// A ring in the highlight colour along the edge of a view while it has the
// keyboard focus, for the views whose style shows no focus of its own:
// Fusion marks a table's focus only on a current cell, which an empty or
// untouched table has not, and a text view's only by its blinking caret.
// The ring is drawn inside the view, by a child that lets the mouse through,
// as a ring outside would be cut off where the view meets its pane's edge.
// It goes with the view. UI thread only.
class FocusRing : public QObject {
public:
    // Gives `view` its ring.
    static void attach(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QWidget *view);

    QWidget *m_view;
    QWidget *m_ring; // a child of the view
};
