/*
 * Turns a list of item ids into a bar's actions: an accepted edit changes the list, and rebuild()
 * then makes the actions afresh through the factory. The index of an id in items() is also the
 * index of its action, which itemAction() relies on. Each rebuild ends with itemsChanged, so a
 * listener sees the list and the buttons already in agreement.
 */
#include "ui/CZtMFCToolBar.h"

#include "res/StringTable.h"
#include "ui/ToolBarItemFactory.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

CZtMFCToolBar::CZtMFCToolBar(int barId, const QString &title, ToolBarItemFactory &factory,
                             QWidget *parent)
    : QToolBar(title, parent), m_barId(barId), m_factory(factory)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// The widget's action is not entered in m_itemActions, so a rebuild leaves it alone and appends
// the new items behind it.
void CZtMFCToolBar::setLeadingWidget(QWidget *widget)
{
    QAction *first = actions().value(0);
    if (first)
        insertWidget(first, widget);
    else
        addWidget(widget);
}

void CZtMFCToolBar::setItems(const QList<int> &items)
{
    m_items = items;
    rebuild();
}

void CZtMFCToolBar::insertItem(int index, int id)
{
    // Positions out of range are clamped: with three items, 9 inserts at 3 and -1 at 0.
    m_items.insert(qBound(0, index, int(m_items.size())), id);
    rebuild();
}

void CZtMFCToolBar::removeItemAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    rebuild();
}

void CZtMFCToolBar::moveItem(int from, int to)
{
    if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size() || from == to)
        return;
    m_items.move(from, to);
    rebuild();
}

void CZtMFCToolBar::clearItemActions()
{
    for (QAction *action : std::as_const(m_itemActions)) {
        removeAction(action);
        // Only an action parented to this bar is deleted here; one with another parent is handed
        // back to the factory.
        if (action->parent() == this)
            delete action;
        else
            m_factory.releaseItem(action);
    }
    m_itemActions.clear();
}

void CZtMFCToolBar::rebuild()
{
    clearItemActions();
    QList<int> shown;
    for (int id : std::as_const(m_items)) {
        QAction *action = m_factory.createItem(*this, id);
        if (!action)
            continue;
        addAction(action);
        // The tool button exists only once addAction() has made it, so its set-up and the event
        // filter come after.
        m_factory.setUpButton(*this, id, action);
        if (QWidget *button = widgetForAction(action))
            button->installEventFilter(this);
        m_itemActions.append(action);
        shown.append(id);
    }
    // Ids the factory cannot show are dropped, so items() and the buttons
    // always agree.
    m_items = shown;
    emit itemsChanged();
}

bool CZtMFCToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *button = qobject_cast<QToolButton *>(watched);
        const int id = button && button->defaultAction() ? button->defaultAction()->data().toInt() : 0;
        const QString text = id != 0 && hasString(id) ? loadString(id) : QString();
        if (m_itemToolTips && !text.trimmed().isEmpty())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, button);
        else
            QToolTip::hideText();
        // Consumed even when no text is shown, otherwise the button would put up Qt's own tip from
        // the action.
        return true;
    }
    return QToolBar::eventFilter(watched, event);
}
