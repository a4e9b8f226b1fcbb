#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// A ring in the highlight colour around a view while it has the keyboard
// focus, for the views whose style shows no focus of its own: Fusion marks a
// table's focus only on a current cell, which an empty or untouched table
// has not, and a text view's only by its blinking caret. The ring is a
// QFocusFrame, a child of the view's parent that draws around the view; it
// goes with the view. UI thread only.
class FocusRing : public QObject {
public:
    // Gives `view` its ring.
    static void attach(QWidget *view);
    ~FocusRing() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QWidget *view);

    QWidget *m_view;
    // A child of the view's parent, deleted with it when that goes first.
    QPointer<QFocusFrame> m_ring;
};
