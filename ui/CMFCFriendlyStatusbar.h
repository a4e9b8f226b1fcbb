#pragma once

#include <QColor>
#include <QHash>
#include <QStatusBar>

class QLabel;

// The main window's status bar: four panes in the order 900 (status text,
// takes the free width), 904 (Results text size), 903 (log indicator) and
// 905 (log size). A double-click on a pane reports the pane's id, which is
// also the command it issues. Panes show plain text only. The panes are permanent widgets, so a menu's
// or button's status tip never hides them. UI thread only.
class CMFCFriendlyStatusbar : public QStatusBar {
    Q_OBJECT
public:
    explicit CMFCFriendlyStatusbar(QWidget *parent = nullptr);

    // The pane ids in their order.
    static const QList<int> &paneIds();

    void setPaneText(int paneId, const QString &text);
    QString paneText(int paneId) const;
    // An invalid colour gives the pane the bar's own background and text
    // colour back. The default text colour is dark, for the bright pane
    // colours whatever the look.
    void setPaneBackground(int paneId, const QColor &color, const QColor &textColor = QColor(Qt::black));
    QColor paneBackground(int paneId) const;
    QColor paneTextColor(int paneId) const;
    void setPaneToolTip(int paneId, const QString &text);
    QLabel *pane(int paneId) const { return m_panes.value(paneId); }

signals:
    void paneDoubleClicked(int paneId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<int, QLabel *> m_panes;
};
