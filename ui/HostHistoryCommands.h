#pragma once

#include <QString>

#include <functional>

class HostHistory;
class MessagePresenter;
class QWidget;
struct ProbeSettings;

// The commands that change the host history: Delete This Host, Delete All
// Hosts, the Delete Host button, with the confirmation box while Warn
// Before Deleting is on, and the Autosort and Warn Before Deleting check
// boxes of the Other Options pane, with the texts the delete commands show.
// UI thread only.
class HostHistoryCommands {
public:
    struct Environment {
        QWidget *window = nullptr;
        // The window's current message presenter (tests replace it).
        std::function<MessagePresenter &()> presenter;
        // Called when every host was deleted: the host text of the last
        // operation is forgotten too.
        std::function<void()> allHostsDeleted;
    };

    HostHistoryCommands(HostHistory &history, ProbeSettings &settings, Environment environment);

    void OnDeleteThisHost();
    void OnDeleteAllHosts();
    void OnDeleteHostButton();
    void OnAutosort();
    void OnWarnBeforeDelete();

    // Delete This Host: enabled while the shown host is listed, and then
    // names it.
    QString deleteThisHostText() const;
    // The Delete Host button: enabled while the list has an item; deletes
    // the shown host when it is listed, else all.
    QString deleteHostButtonText() const;

private:
    bool confirmDelete(const QString &text) const;
    void deleteListedHost(int index);

    HostHistory &m_history;
    ProbeSettings &m_settings;
    Environment m_env;
};
