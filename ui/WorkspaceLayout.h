#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMainWindow;
class ToolBars;

// The main window's layout as one stored value: window placement, the
// positions and visibility of bars and panes (QMainWindow's state), the
// buttons of every bar, the user toolbars and the status bar's visibility,
// in a LayoutEnvelope. A stored value is applied only when its envelope
// verifies and its payload parses completely; otherwise nothing changes.
// UI thread only.
class WorkspaceLayout {
public:
    // `defaultDocks` puts the docking panes at their default places.
    WorkspaceLayout(QMainWindow &frame, ToolBars &bars, std::function<void()> defaultDocks);

    // The current layout, wrapped for storing.
    QByteArray save() const;

    // Applies a stored layout; with `withPlacement` false the window keeps
    // its position, size and state. False (and nothing changed) when the
    // value does not verify. Applied under the LayoutCrashGuard mark.
    bool restore(const QByteArray &stored, bool withPlacement);

    // Whether a stored value is one restore() would apply: its envelope
    // verifies, its payload parses completely, and the window state in it
    // carries QMainWindow's marker and our version.
    static bool isUsable(const QByteArray &stored);
    // Far above any real layout (a few kilobytes).
    static constexpr qsizetype MaxStoredSize = 1024 * 1024;

    // The layout the frame is created with: set-up buttons, no user bars,
    // every bar and pane at its default place, the status bar shown.
    void applyDefault();

private:
    struct UserBar {
        int id;
        QString title;
    };
    struct BarItems {
        QString name;
        QList<int> items;
    };
    struct Snapshot {
        QByteArray geometry;
        QByteArray state;
        bool statusBarVisible = true;
        QList<UserBar> userBars;
        QList<BarItems> bars;
    };
    static std::optional<Snapshot> parse(const QByteArray &payload);
    void apply(const Snapshot &snapshot, bool withPlacement);
    void applyItems(const QList<BarItems> &bars);

    QMainWindow &m_frame;
    ToolBars &m_bars;
    std::function<void()> m_defaultDocks;
};
