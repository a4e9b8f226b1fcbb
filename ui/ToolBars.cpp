/*
 * Creates the window's bars, fills them from lists of item ids and keeps a single host box moving
 * between them. Each bar receives this object as its item factory: createItem turns an id into an
 * action, setUpButton finishes the button made for it, and releaseItem takes the shared box back.
 * The host button must exist before a bar is filled, because createItem reads it without a null
 * check. Changes to a bar's items, and the creation or deletion of user bars, reach listeners
 * through barsChanged.
 */
#include "ui/ToolBars.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CMFCFriendlyTBComboBoxButton.h"
#include "ui/CMFCToolBarLabelButton.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

using namespace CommandId;
constexpr int Sep = ToolBarItemFactory::Separator;

// The buttons of each bar after set-up.
const QList<int> ToolkitItems = {Ping, Lookup, Trace, Sep, OptionsButton, Sep, AppExit};
// FindHostCombo relies on this order: it looks for the label at index 0 and, when it is there,
// puts the box back at index 1.
const QList<int> HostsItems = {HostLabel, HostCombo, DeleteHost};
const QList<int> LogItems = {StartLogging, ShowLog, ClearLog};
const QList<int> UserItems = {Customize};

// The texts of the text buttons; the blanks are the buttons' widths.
int buttonString(int id)
{
    // The result 0 means that the id has no text here; buttonText then asks the command table for
    // a name.
    switch (id) {
    case Ping: return StringId::ButtonPing;
    case Lookup: return StringId::ButtonLookup;
    case Trace: return StringId::ButtonTrace;
    case OptionsButton: return StringId::ButtonOptions;
    case AppExit: return StringId::ButtonExit;
    case DeleteHost: return StringId::ButtonDeleteHost;
    case StartLogging: return StringId::ButtonStartLogging;
    case ShowLog: return StringId::ButtonShowLog;
    case ClearLog: return StringId::ButtonClearLog;
    case HostLabel: return StringId::HostLabel;
    case HostCombo: return StringId::HostComboName;
    case Customize: return StringId::CustomizeLabel;
    default: return 0;
    }
}

// Numbers start at 1, so the first user bar id gives UserToolBar1. Saved layouts find a bar by
// this name, so the same id must keep giving the same name.
QString userBarName(int barId)
{
    return QStringLiteral("UserToolBar%1").arg(barId - BarId::FirstUserToolBar + 1);
}

} // namespace

ToolBars::ToolBars(QMainWindow &frame, CommandTable &commands, MainMenu &menu)
    : QObject(&frame), m_frame(frame), m_commands(commands), m_menu(menu)
{
    auto *hostButton = new CMFCFriendlyTBComboBoxButton(
        HostCombo, loadString(StringId::HostComboName), HostBoxWidth, this);
    m_hostAction = hostButton;
    m_hostCombo = hostButton->comboBox();
    hostButton->takeBack(&m_frame);

    m_menuBar = createBar(BarId::MainMenu, QStringLiteral("MenuBar"), loadString(StringId::MenuBarTitle));
    m_menuBar->setLeadingWidget(m_menu.menuBar());
    // A horizontal menu bar does not fit a side dock.
    m_menuBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    m_toolkit = createBar(BarId::ToolkitToolBar, QStringLiteral("ToolkitToolBar"),
                          loadString(StringId::ToolkitToolbarTitle));
    m_toolkit->setDefaultItems(ToolkitItems);

    m_hosts = createBar(BarId::HostsToolBar, QStringLiteral("HostsToolBar"),
                        loadString(StringId::HostsToolbarTitle));
    m_hosts->setDefaultItems(HostsItems);
    m_hosts->setItemToolTips(true);

    m_log = createBar(BarId::LogToolBar, QStringLiteral("LogToolBar"), loadString(StringId::LogToolbarTitle));
    m_log->setDefaultItems(LogItems);
    m_log->setItemToolTips(true);

    for (CZtMFCToolBar *bar : {m_toolkit, m_hosts, m_log})
        bar->restoreDefaultItems();
    dockDefault();
}

ToolBars::~ToolBars()
{
    // The host button deletes the box; take it off its bar first, so the bar
    // does not hold a released widget.
    if (CZtMFCToolBar *bar = hostComboBar())
        bar->removeAction(m_hostAction);
}

// The object name is set before the bar is docked because QMainWindow's saved state identifies
// toolbars by it.
CZtMFCToolBar *ToolBars::createBar(int barId, const QString &objectName, const QString &title)
{
    auto *bar = new CZtMFCToolBar(barId, title, *this, &m_frame);
    bar->setObjectName(objectName);
    bar->setMovable(true);
    bar->setFloatable(true);
    connect(bar, &CZtMFCToolBar::itemsChanged, this, &ToolBars::barsChanged);
    return bar;
}

QList<CZtMFCToolBar *> ToolBars::allBars() const
{
    QList<CZtMFCToolBar *> bars{m_menuBar, m_toolkit, m_hosts, m_log};
    bars.append(m_userBars);
    return bars;
}

CZtMFCToolBar *ToolBars::createUserToolBar(const QString &title, int barId)
{
    if (m_userBars.size() >= BarId::MaxUserToolBars)
        return nullptr;
    // Ids must be unique among the user bars, since the object name is derived from the id.
    auto taken = [this](int id) {
        for (const CZtMFCToolBar *bar : std::as_const(m_userBars))
            if (bar->barId() == id)
                return true;
        return false;
    };
    if (barId == 0) {
        barId = BarId::FirstUserToolBar;
        // The search stays in range: the size test above leaves fewer bars than there are ids, so
        // at least one is free. With the first and third ids taken, it stops at the second.
        while (taken(barId))
            ++barId;
    }
    // A given id, such as one from a saved layout, is refused when it is out of range or already
    // in use; it is not replaced by another.
    if (barId < BarId::FirstUserToolBar || barId >= BarId::FirstUserToolBar + BarId::MaxUserToolBars
        || taken(barId))
        return nullptr;

    const QString name = title.isEmpty()
        ? formatString(loadString(StringId::UserToolbarTitle), {barId - BarId::FirstUserToolBar + 1})
        : title;
    CZtMFCToolBar *bar = createBar(barId, userBarName(barId), name);
    bar->setDefaultItems(UserItems);
    bar->restoreDefaultItems();
    m_frame.addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    m_userBars.append(bar);
    emit barsChanged();
    return bar;
}

void ToolBars::deleteUserToolBar(CZtMFCToolBar *bar)
{
    // A built-in bar or null is not in this list, so the call then does nothing. Taking the bar
    // out first also keeps it out of allBars() for listeners that react while its items are
    // dropped.
    if (!m_userBars.removeOne(bar))
        return;
    // Dropping the items first gives a host box on this bar back to us.
    bar->setItems({});
    // QMainWindow only hides the bar and takes it out of the layout here, so it still has to be
    // deleted.
    m_frame.removeToolBar(bar);
    delete bar;
    emit barsChanged();
}

void ToolBars::deleteAllUserToolBars()
{
    while (!m_userBars.isEmpty())
        deleteUserToolBar(m_userBars.constLast());
}

CZtMFCToolBar *ToolBars::hostComboBar() const
{
    for (CZtMFCToolBar *bar : allBars())
        if (bar->containsItem(HostCombo))
            return bar;
    return nullptr;
}

QComboBox *ToolBars::FindHostCombo()
{
    // User bars are left out on purpose: a box found only there counts as missing, and placeItem
    // below moves it to the Hosts bar.
    for (CZtMFCToolBar *bar : {m_hosts, m_toolkit, m_log, m_menuBar})
        if (bar->containsItem(HostCombo))
            return m_hostCombo;
    // With the label first, {HostLabel, DeleteHost} becomes {HostLabel, HostCombo, DeleteHost}. On
    // an empty bar value(0) yields 0, the separator id, so the box goes to index 0.
    const QList<int> items = m_hosts->items();
    placeItem(m_hosts, items.value(0) == HostLabel ? 1 : 0, HostCombo);
    return m_hostCombo;
}

void ToolBars::placeItem(CZtMFCToolBar *bar, int index, int id)
{
    // The old place must be cleared before the insertion, because createItem returns null for the
    // box while another toolbar still shows it.
    if (isUnique(id)) {
        for (CZtMFCToolBar *other : allBars()) {
            const int at = other->items().indexOf(id);
            if (at < 0)
                continue;
            // The index counts positions before the removal. Moving the box in {HostCombo, Ping,
            // Trace} to index 2 becomes index 1 once it is gone, which still puts it between Ping
            // and Trace.
            if (other == bar && at < index)
                --index;
            other->removeItemAt(at);
        }
    }
    bar->insertItem(index, id);
}

void ToolBars::dockDefault()
{
    const QList<CZtMFCToolBar *> builtIn{m_menuBar, m_toolkit, m_hosts, m_log};
    // All four bars come out before one goes back, so the order of the list decides their order
    // among themselves.
    for (CZtMFCToolBar *bar : builtIn)
        m_frame.removeToolBar(bar);
    for (CZtMFCToolBar *bar : builtIn) {
        if (bar != m_menuBar)
            m_frame.addToolBarBreak(Qt::TopToolBarArea);
        m_frame.addToolBar(Qt::TopToolBarArea, bar);
        // removeToolBar hid the bar, and adding it again does not show it.
        bar->show();
    }
}

void ToolBars::restoreDefaultItems()
{
    // User bars go first, so a host box on one of them is free again when the Hosts bar is
    // refilled.
    deleteAllUserToolBars();
    for (CZtMFCToolBar *bar : {m_toolkit, m_hosts, m_log})
        bar->restoreDefaultItems();
    // Set-up gives the menu bar no items; a host box left there moves home.
    m_menuBar->setItems({});
    FindHostCombo();
}

QString ToolBars::buttonText(int id) const
{
    if (const int string = buttonString(id))
        return loadString(string);
    return m_commands.displayName(id);
}

QAction *ToolBars::createItem(CZtMFCToolBar &bar, int id)
{
    if (id == Separator) {
        auto *separator = new QAction(&bar);
        separator->setSeparator(true);
        return separator;
    }
    // The box may be requested again by the bar that already has it, so a bar can rebuild its own
    // items.
    if (id == HostCombo) {
        // One box for all bars: while another bar shows it, asking gets nothing.
        for (QObject *shownOn : m_hostAction->associatedObjects())
            if (shownOn != &bar && qobject_cast<QToolBar *>(shownOn))
                return nullptr;
        return m_hostAction;
    }
    if (id == HostLabel)
        return new CMFCToolBarLabelButton(id, buttonText(id), &bar);
    // An id with no text in either table, for example an unknown one from a saved layout, gives no
    // button.
    if (buttonText(id).isEmpty())
        return nullptr;
    QAction *action = m_commands.createPlacement(id, buttonText(id), &bar);
    // setMenu does not take ownership, so deleting this action with its bar leaves the popup menu
    // alone.
    if (id == OptionsButton)
        action->setMenu(m_menu.optionsPopup());
    else if (id == DeleteHost)
        action->setMenu(m_menu.deleteHostPopup());
    return action;
}

void ToolBars::releaseItem(QAction *shared)
{
    if (shared == m_hostAction)
        static_cast<CMFCFriendlyTBComboBoxButton *>(m_hostAction)->takeBack(&m_frame);
}

void ToolBars::setUpButton(CZtMFCToolBar &bar, int id, QAction *action)
{
    // The action must already be on the bar, otherwise there is no widget to find. Separators and
    // the host box have no QToolButton and are left as they are.
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action));
    if (!button)
        return;
    if (id == OptionsButton)
        // A click runs the command; the arrow opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    else if (id == DeleteHost)
        // Every click opens the menu.
        button->setPopupMode(QToolButton::InstantPopup);
}

QList<int> ToolBars::availableItems() const
{
    QList<int> items{Separator, HostLabel, HostCombo};
    // The test keeps an id that is already in the list from being offered twice.
    for (int id : m_commands.commandIds())
        if (!items.contains(id))
            items.append(id);
    return items;
}

QString ToolBars::itemName(int id) const
{
    if (id == Separator)
        return loadString(StringId::CustomizeSeparator);
    // Button texts carry blanks for width and an ampersand for the shortcut key: "  &Ping  " would
    // be listed as "Ping".
    return buttonText(id).simplified().remove(QLatin1Char('&'));
}

bool ToolBars::isUnique(int id) const
{
    return id == HostCombo;
}
