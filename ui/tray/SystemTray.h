#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;

// Hides the main window into the desktop's system tray and brings it back.
// While hidden, an icon (the program's icon, the window title as tip) takes
// its place: a left click restores the window, maximised if it was; the
// icon's menu 13000 offers Restore and Exit. Every other window of the
// program that was visible (floating panes and toolbars, the help window)
// is hidden with it and comes back with it; windows that were hidden stay
// hidden. Exit removes the icon and runs
// the window's normal close (close(), so running operations are stopped and
// the settings saved as on any close), then ends the program; a refused
// close shows the window again. Where the desktop has no
// tray the window is not hidden, since nothing would bring it back; the
// reason is reported instead. Owned by the main frame; UI thread only.
class SystemTray : public QObject {
    Q_OBJECT
public:
    // The tray menu (menu 13000) and its commands; the icon's id.
    static constexpr int TrayMenuId = 13000;
    static constexpr int RestoreCommandId = 13001;
    static constexpr int ExitCommandId = 13004;
    static constexpr int TrayIconId = 128;
    // The longest tip the notification area takes.
    static constexpr int MaxTipLength = 127;
    // How often Exit asks for the icon's removal before it closes anyway.
    static constexpr int RemoveAttempts = 3;

    using Availability = std::function<bool()>;

    SystemTray(QWidget *window, const QIcon &icon, QObject *parent = nullptr);
    ~SystemTray() override;

    // Seam: whether the desktop has a system tray. The default asks
    // QSystemTrayIcon::isSystemTrayAvailable().
    void setAvailability(Availability availability);

    // The System Tray command (CommandId::SystemTray, Ctrl+Y). False when the desktop has no
    // tray: the window stays and trayUnavailable() tells why.
    bool OnSystemTray();
    // The icon's events: a click (left button) restores the window; the
    // right button's menu is the icon's context menu.
    void OnTrayNotify(QSystemTrayIcon::ActivationReason reason);
    void OnTrayRestore();
    void OnTrayExit();

    void AddTrayIcon(const QString &tip);
    // Whether the icon is gone afterwards.
    bool RemoveTrayIcon();

    bool isInTray() const { return m_bInTray; }
    bool wasMaximized() const { return m_bWasMaximized; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon.get(); }
    QMenu *trayMenu() const { return m_menu.get(); }
    QAction *restoreAction() const { return m_restore; }
    QAction *exitAction() const { return m_exit; }

    // `title` cut to the tip's 127 UTF-16 units, never inside a character.
    static QString tipText(const QString &title);
    // The status text for a desktop without a tray.
    static QString unavailableText();

signals:
    void trayUnavailable(const QString &reason);
    // The icon was removed: the frame refreshes its bars (RefreshBars).
    void trayIconRemoved();

private:
    // The windows hidden with the main window, to be shown with it again.
    void hideOtherWindows();
    void showOtherWindows();

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_hiddenWindows;
    QIcon m_hTrayIcon;
    bool m_bInTray = false;
    bool m_bWasMaximized = false;
    Availability m_available;
    std::unique_ptr<QMenu> m_menu;
    QAction *m_restore = nullptr;
    QAction *m_exit = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};
