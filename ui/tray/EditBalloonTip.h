#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPainterPath;

// A balloon tip on an edit field: a small frameless popup with the error
// icon, a bold title and a text, whose point touches the edit's lower edge.
// It does not take the focus, so the user can type on at once, and it
// closes on a click on it, after TimeoutMs, when the user types into the
// edit, or when the edit or its window is hidden, moved or resized. One
// balloon per edit: a new one replaces the old. Deletes itself on close.
// UI thread only.
class EditBalloonTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 10000;

    // Shows a balloon on `edit`; null when it cannot be shown (no edit, or
    // the edit is not visible on the screen, e.g. its window is hidden in
    // the tray or minimised), and the caller shows a message box instead.
    static EditBalloonTip *showBalloon(QLineEdit *edit, const QString &title, const QString &text);
    // The balloon now shown on `edit`, or null.
    static EditBalloonTip *balloonOn(const QLineEdit *edit);

    QString title() const;
    QString text() const;
    QLineEdit *edit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    EditBalloonTip(QLineEdit *edit, const QString &title, const QString &text);

    // The body and its point, `inset` pixels inside the widget's edges.
    QPainterPath outline(qreal inset) const;
    void placeAtEdit();

    QPointer<QLineEdit> m_edit;
    QPointer<QWidget> m_window;
    // For telling the filtered objects apart: compared, never used, so
    // that no cast touches an edit or window that is being destroyed.
    const QObject *m_editObject;
    const QObject *m_windowObject;
    QLabel *m_title;
    QLabel *m_text;
    QTimer m_timeout;
};
