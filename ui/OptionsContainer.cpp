#include "ui/OptionsContainer.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"

#include <QAction>
#include <QChildEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>

namespace {

// The container's height in the default layout, about what PaneHeights
// gives it at the window's default size: the Graph pane above keeps room
// for its chart and eight hops of the per-hop table. A taller window gives
// the container up to its tallest page.
constexpr int DefaultHeight = 160;

// The tab colours RGB(240,128,128), RGB(145,165,211), RGB(190,218,153).
const char *const TabColours = "QTabBar::tab { color: black; border: 1px solid #808080; border-bottom: none;"
                               " padding: 3px 10px; margin-right: 1px; }"
                               "QTabBar::tab:first { background: rgb(240, 128, 128); }"
                               "QTabBar::tab:middle { background: rgb(145, 165, 211); }"
                               "QTabBar::tab:last { background: rgb(190, 218, 153); }"
                               "QTabBar::tab:!selected { margin-top: 3px; }";

} // namespace

OptionsContainer::OptionsContainer(QMainWindow &frame, CommandTable &commands)
    : QObject(&frame), m_frame(frame), m_commands(commands)
{
    m_ping = createPane(BarId::PingOptionsPane, QStringLiteral("PingOptionsPane"),
                        StringId::PingOptionsPaneCaption);
    m_other = createPane(BarId::OtherOptionsPane, QStringLiteral("OtherOptionsPane"),
                         StringId::OtherOptionsPaneCaption);
    m_log = createPane(BarId::LogOptionsPane, QStringLiteral("LogOptionsPane"),
                       StringId::LogOptionsPaneCaption);
    m_frame.setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // The main window makes its tab bars as panes get tabbed together.
    m_frame.installEventFilter(this);
    // Comes after the filter is installed, so that a tab bar created by this first tabbing passes
    // through it.
    dockDefault();

    using namespace CommandId;
    // The pane pointer is copied into the handler and the update, so the panes must exist before
    // this call.
    registerToggle(TogglePingOptions, m_ping, StringId::MenuHidePingOptions, StringId::MenuShowPingOptions);
    registerToggle(ToggleLogOptions, m_log, StringId::MenuHideLogOptions, StringId::MenuShowLogOptions);
    registerToggle(ToggleOtherOptions, m_other, StringId::MenuHideOtherOptions,
                   StringId::MenuShowOtherOptions);

    commands.setHandler(ShowHideAllOptions, [this] { OnShowHideAllOptions(); });
    commands.setUpdate(ShowHideAllOptions, [this](CommandState &state) {
        state.enabled = true;
        // One open pane is enough for the hide text, matching OnShowHideAllOptions, which then
        // hides all three.
        state.text = loadString(anyOpen() ? StringId::MenuHideAllOptions : StringId::MenuShowAllOptions);
    });
    // The Options button keeps its text and is always enabled.
    commands.setHandler(OptionsButton, [this] { OnShowHideAllOptions(); });
    commands.setUpdate(OptionsButton, [](CommandState &state) { state.enabled = true; });
}

QDockWidget *OptionsContainer::createPane(int paneId, const QString &objectName, int captionString)
{
    auto *pane = new QDockWidget(loadString(captionString), &m_frame);
    pane->setObjectName(objectName);
    pane->setProperty("paneId", paneId);
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    auto *page = new QWidget(pane);
    page->setMinimumSize(100, 60);
    pane->setWidget(page);
    connect(pane, &QDockWidget::dockLocationChanged, this, &OptionsContainer::limitHeights);
    connect(pane, &QDockWidget::topLevelChanged, this, &OptionsContainer::limitHeights);
    return pane;
}

bool OptionsContainer::eventFilter(QObject *watched, QEvent *event)
{
    // A new look brings new sizes of the pages' controls.
    if (watched == &m_frame && event->type() == QEvent::StyleChange)
        limitHeights();
    if (watched == &m_frame && event->type() == QEvent::ChildPolished) {
        auto *tabBar = qobject_cast<QTabBar *>(static_cast<QChildEvent *>(event)->child());
        if (tabBar && tabBar->styleSheet().isEmpty())
            tabBar->setStyleSheet(QString::fromLatin1(TabColours));
    }
    return QObject::eventFilter(watched, event);
}

void OptionsContainer::setPaneContent(QDockWidget *pane, QWidget *content)
{
    QWidget *old = pane->widget();
    pane->setWidget(content);
    delete old;
    limitHeights();
}

void OptionsContainer::limitHeights()
{
    // On the pages, not the panes: tabbed together, the panes are as tall
    // as the lowest limit among them, so every page gets the same one.
    int tallest = 0;
    for (const QDockWidget *pane : panes())
        tallest = std::max(tallest, pane->widget()->sizeHint().height());
    for (QDockWidget *pane : panes())
        pane->widget()->setMaximumHeight(dockedAcross(pane) ? tallest : QWIDGETSIZE_MAX);
}

bool OptionsContainer::dockedAcross(const QDockWidget *pane) const
{
    const Qt::DockWidgetArea area = m_frame.dockWidgetArea(const_cast<QDockWidget *>(pane));
    return !pane->isFloating() && (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea);
}

QDockWidget *OptionsContainer::paneShownAcross() const
{
    // A pane tabbed behind another is moved out of the window's sight.
    for (QDockWidget *pane : panes()) {
        if (isOpen(pane) && dockedAcross(pane) && !pane->visibleRegion().isEmpty())
            return pane;
    }
    return nullptr;
}

void OptionsContainer::registerToggle(int command, QDockWidget *pane, int hideString, int showString)
{
    m_commands.setHandler(command, [this, pane] { togglePane(pane); });
    m_commands.setUpdate(command, [pane, hideString, showString](CommandState &state) {
        state.enabled = true;
        state.text = loadString(isOpen(pane) ? hideString : showString);
    });
}

void OptionsContainer::dockDefault()
{
    for (QDockWidget *pane : panes()) {
        pane->setFloating(false);
        m_frame.removeDockWidget(pane);
    }
    m_frame.addDockWidget(Qt::BottomDockWidgetArea, m_ping);
    m_frame.tabifyDockWidget(m_ping, m_log);
    m_frame.tabifyDockWidget(m_log, m_other);
    for (QDockWidget *pane : panes())
        pane->show();
    m_ping->raise();
    m_frame.resizeDocks({m_ping}, {DefaultHeight}, Qt::Vertical);
}

bool OptionsContainer::isOpen(const QDockWidget *pane)
{
    // The dock's own toggle action follows showing and closing, so a pane closed by its title-bar
    // button is noticed too.
    return pane->toggleViewAction()->isChecked();
}

bool OptionsContainer::anyOpen() const
{
    for (const QDockWidget *pane : panes())
        if (isOpen(pane))
            return true;
    return false;
}

void OptionsContainer::OnShowHideAllOptions()
{
    // The three panes are not toggled one by one: with only the log pane open, the first call
    // hides it and the next shows all three.
    if (!anyOpen()) {
        m_ping->show();
        m_ping->raise();
        m_log->show();
        m_other->show();
        // Showing the other two may bring their tab forward; the ping
        // options pane is the active one.
        m_ping->raise();
        return;
    }
    m_other->hide();
    m_log->hide();
    m_ping->hide();
}

void OptionsContainer::togglePane(QDockWidget *pane)
{
    if (isOpen(pane)) {
        pane->hide();
        return;
    }
    pane->show();
    // Without this the pane could reopen as a tab behind its neighbours.
    pane->raise();
}
