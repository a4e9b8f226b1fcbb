#include "ui/tray/SystemTray.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

SystemTray::SystemTray(QWidget *window, const QIcon &icon, QObject *parent)
    : QObject(parent), m_window(window), m_hTrayIcon(icon), m_available(&QSystemTrayIcon::isSystemTrayAvailable),
      m_menu(std::make_unique<QMenu>(loadString(StringId::MenuPopupTaskbar))),
      m_trayIcon(std::make_unique<QSystemTrayIcon>(icon))
{
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_restore = m_menu->addAction(loadString(StringId::MenuTrayRestore));
    m_restore->setData(RestoreCommandId);
    m_menu->addSeparator();
    m_exit = m_menu->addAction(loadString(StringId::MenuExit));
    m_exit->setData(ExitCommandId);
    connect(m_restore, &QAction::triggered, this, &SystemTray::OnTrayRestore);
    connect(m_exit, &QAction::triggered, this, &SystemTray::OnTrayExit);

    // The right button shows the menu at the pointer; Qt does that for the
    // icon's context menu on every kind of tray.
    m_trayIcon->setContextMenu(m_menu.get());
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, &SystemTray::OnTrayNotify);
}

SystemTray::~SystemTray() = default;

void SystemTray::setAvailability(Availability availability)
{
    m_available = std::move(availability);
}

QString SystemTray::tipText(const QString &title)
{
    if (title.size() <= MaxTipLength)
        return title;
    QString tip = title.left(MaxTipLength);
    if (tip.back().isHighSurrogate())
        tip.chop(1);
    return tip;
}

QString SystemTray::unavailableText()
{
    return loadString(StringId::StatusNoSystemTray);
}

bool SystemTray::OnSystemTray()
{
    if (!m_window)
        return false;
    if (!m_available || !m_available()) {
        emit trayUnavailable(unavailableText());
        return false;
    }
    m_bWasMaximized = m_window->isMaximized();
    AddTrayIcon(m_window->windowTitle());
    hideOtherWindows();
    m_window->hide();
    return true;
}

void SystemTray::hideOtherWindows()
{
    m_hiddenWindows.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Popups (menus, lists, tips) close by themselves.
        if (window == m_window || !window->isVisible() || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip)
            continue;
        m_hiddenWindows.append(window);
    }
    for (const QPointer<QWidget> &window : std::as_const(m_hiddenWindows))
        window->hide();
}

void SystemTray::showOtherWindows()
{
    for (const QPointer<QWidget> &window : std::as_const(m_hiddenWindows))
        if (window)
            window->show();
    m_hiddenWindows.clear();
}

void SystemTray::AddTrayIcon(const QString &tip)
{
    m_bInTray = true;
    m_trayIcon->setIcon(m_hTrayIcon);
    m_trayIcon->setToolTip(tipText(tip));
    m_trayIcon->show();
}

bool SystemTray::RemoveTrayIcon()
{
    m_bInTray = false;
    m_trayIcon->hide();
    emit trayIconRemoved();
    return !m_trayIcon->isVisible();
}

void SystemTray::OnTrayNotify(QSystemTrayIcon::ActivationReason reason)
{
    // Trigger is the left button; the context menu needs nothing here, and
    // double clicks and the middle button do nothing.
    if (reason == QSystemTrayIcon::Trigger && m_bInTray)
        OnTrayRestore();
}

void SystemTray::OnTrayRestore()
{
    if (m_window) {
        if (m_bWasMaximized)
            m_window->showMaximized();
        else
            m_window->showNormal();
        showOtherWindows();
        m_window->raise();
        m_window->activateWindow();
    }
    RemoveTrayIcon();
    m_bInTray = false;
}

void SystemTray::OnTrayExit()
{
    // A refused removal is asked for again a few times; the window closes
    // in any case.
    for (int attempt = 1; !RemoveTrayIcon() && attempt < RemoveAttempts; ++attempt)
        continue;
    if (!m_window)
        return;
    // The panes and bars that went into the tray are shown again first, so
    // the layout the close saves has them where the user left them.
    showOtherWindows();
    // The window's normal close: it stops running operations and saves the
    // settings and layout. A hidden window's close does not end the event
    // loop (only the last visible window's does), so quit here.
    if (m_window->close()) {
        QApplication::quit();
        return;
    }
    // The close was refused: the window must not stay hidden without an
    // icon.
    if (m_bWasMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
}
