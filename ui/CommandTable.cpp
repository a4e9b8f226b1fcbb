#include "ui/CommandTable.h"

#include <QAction>

CommandTable::CommandTable(QObject *parent)
    : QObject(parent)
{
}

void CommandTable::setHandler(int id, Handler handler)
{
    m_handlers.insert(id, std::move(handler));
}

void CommandTable::setUpdate(int id, Update update)
{
    m_updates.insert(id, std::move(update));
}

QAction *CommandTable::createPlacement(int id, const QString &text, QObject *parent, bool checkable)
{
    auto *action = new QAction(text, parent);
    // Tool buttons show iconText(), which Qt derives from text() with the
    // blanks trimmed; the blanks are the buttons' widths, so set it as is.
    action->setIconText(text);
    action->setData(id);
    action->setCheckable(checkable);
    action->setObjectName(QStringLiteral("command_%1").arg(id));
    connect(action, &QAction::triggered, this, [this, id] { issue(id); });

    auto &list = m_placements[id];
    list.removeAll(nullptr);
    list.append(action);
    if (!m_names.contains(id)) {
        m_order.append(id);
        m_names.insert(id, QString(text).remove(QLatin1Char('&')).simplified());
    }
    applyState(id, state(id));
    return action;
}

QList<QAction *> CommandTable::placements(int id) const
{
    QList<QAction *> result;
    for (const QPointer<QAction> &action : m_placements.value(id))
        if (action)
            result.append(action);
    return result;
}

void CommandTable::issue(int id)
{
    emit commandIssued(id);
    if (!state(id).enabled)
        return;
    // A copy: the handler may replace itself (tests do) while it runs.
    const Handler handler = m_handlers.value(id);
    if (handler)
        handler();
}

CommandState CommandTable::state(int id) const
{
    CommandState state;
    state.enabled = hasHandler(id);
    const auto update = m_updates.constFind(id);
    if (update != m_updates.constEnd() && *update)
        (*update)(state);
    return state;
}

void CommandTable::updateAll()
{
    for (auto it = m_placements.cbegin(); it != m_placements.cend(); ++it)
        applyState(it.key(), state(it.key()));
}

void CommandTable::applyState(int id, const CommandState &state)
{
    const auto placements = m_placements.constFind(id);
    if (placements == m_placements.cend())
        return;
    // Through a const reference: a copy iterated would be detached (and
    // reallocated) at every refresh.
    for (const QPointer<QAction> &action : *placements) {
        if (!action)
            continue;
        // Setters compare before they notify, so an unchanged state costs
        // no relayout of the bars.
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
        if (state.text) {
            action->setText(*state.text);
            action->setIconText(*state.text);
        }
    }
}
