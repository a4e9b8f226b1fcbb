#pragma once

#include <QList>
#include <QObject>

class CommandTable;
class QDockWidget;
class QMainWindow;
class QWidget;

// The tabbed options container: the Ping/TraceRoute, Log and Other Options
// panes as dock widgets tabbed together at the bottom of the main window,
// each detachable. Their contents come from the options panes; until then
// each holds an empty page. Handles the commands that show and hide them
// (CommandId::TogglePingOptions, ToggleLogOptions, ToggleOtherOptions,
// ShowHideAllOptions and the Options button, OptionsButton). The tabs of every
// group of tabbed panes are coloured, the first, middle and last each in a
// colour of its own, and stand at the top of the group. UI thread only.
class OptionsContainer : public QObject {
    Q_OBJECT
public:
    OptionsContainer(QMainWindow &frame, CommandTable &commands);

    QDockWidget *pingOptions() const { return m_ping; }
    QDockWidget *logOptions() const { return m_log; }
    QDockWidget *otherOptions() const { return m_other; }
    // In tab order: ping, log, other.
    QList<QDockWidget *> panes() const { return {m_ping, m_log, m_other}; }

    // Puts a pane's content in place of its empty page.
    void setPaneContent(QDockWidget *pane, QWidget *content);

    // Bottom of the window, tabbed in order, ping options active, all shown.
    void dockDefault();

    // Whether the pane is open (shown, also as a tab behind another).
    static bool isOpen(const QDockWidget *pane);
    // The pane shown in the top or bottom area, the front one of its tabs;
    // null when none is shown there.
    QDockWidget *paneShownAcross() const;
    bool anyOpen() const;

    void OnShowHideAllOptions();
    void togglePane(QDockWidget *pane);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDockWidget *createPane(int paneId, const QString &objectName, int captionString);
    void registerToggle(int command, QDockWidget *pane, int hideString, int showString);
    // In the top or bottom area no pane is taller than the tallest page, so
    // a taller window gives its height to the panes beside the container,
    // not to empty space under a page; at a side or floating any height.
    void limitHeights();
    bool dockedAcross(const QDockWidget *pane) const;

    QMainWindow &m_frame;
    CommandTable &m_commands;
    QDockWidget *m_ping;
    QDockWidget *m_log;
    QDockWidget *m_other;
};
