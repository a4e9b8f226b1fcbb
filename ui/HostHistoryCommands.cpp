/*
 * Changes the host history and its two settings on the user's commands. Both ways of deleting pass
 * through confirmDelete(), so the list is touched only after the setting or the user has allowed
 * it. The text functions ask the history afresh at each call, so a label follows the host shown at
 * that moment.
 */
#include "ui/HostHistoryCommands.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/HostHistory.h"
#include "settings/ProbeSettings.h"
#include "ui/dialogs/MessagePresenter.h"

HostHistoryCommands::HostHistoryCommands(HostHistory &history, ProbeSettings &settings, Environment environment)
    : m_history(history), m_settings(settings), m_env(std::move(environment))
{
}

bool HostHistoryCommands::confirmDelete(const QString &text) const
{
    // With the warning off, the deletion counts as confirmed without a box. Otherwise any answer
    // but Ok keeps the hosts.
    if (!m_settings.m_bWarnDelete)
        return true;
    return m_env.presenter().askConfirmation(m_env.window, loadString(StringId::CaptionConfirmDeleteHost), text,
                                             MessageKind::Warning, true)
        == ConfirmAnswer::Ok;
}

void HostHistoryCommands::deleteListedHost(int index)
{
    if (confirmDelete(formatString(loadString(StringId::MsgConfirmDeleteHost), {m_history.itemText(index)})))
        m_history.removeListedHost(index);
}

void HostHistoryCommands::OnDeleteThisHost()
{
    // A negative index means the shown text is not in the list: nothing is asked or deleted.
    const int index = m_history.findExact(m_history.shownText());
    if (index >= 0)
        deleteListedHost(index);
}

void HostHistoryCommands::OnDeleteAllHosts()
{
    if (!m_history.hasHosts())
        return;
    if (!confirmDelete(loadString(StringId::MsgConfirmDeleteAllHosts)))
        return;
    m_history.removeAllHosts();
    // Reached only after the hosts were removed, so a refused box leaves the remembered host text
    // alone.
    if (m_env.allHostsDeleted)
        m_env.allHostsDeleted();
}

void HostHistoryCommands::OnDeleteHostButton()
{
    const int index = m_history.findExact(m_history.shownText());
    if (index >= 0)
        deleteListedHost(index);
    else
        OnDeleteAllHosts();
}

void HostHistoryCommands::OnAutosort()
{
    // Only switching on reloads the list; switching off leaves it as it stands.
    m_settings.m_bAutoSort = !m_settings.m_bAutoSort;
    if (m_settings.m_bAutoSort)
        m_history.LoadHostList();
}

void HostHistoryCommands::OnWarnBeforeDelete()
{
    m_settings.m_bWarnDelete = !m_settings.m_bWarnDelete;
}

QString HostHistoryCommands::deleteThisHostText() const
{
    if (!m_history.shownHostListed())
        return loadString(StringId::MenuDeleteThisHost);
    return formatString(loadString(StringId::MenuDeleteNamedHost), {m_history.shownText()});
}

QString HostHistoryCommands::deleteHostButtonText() const
{
    return loadString(m_history.shownHostListed() ? StringId::ButtonDeleteHost : StringId::DeleteAllHosts);
}
