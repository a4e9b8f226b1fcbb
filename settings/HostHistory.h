#pragma once

#include <QString>
#include <QStringList>

class FrameInterface;
class HostListView;
class QMutex;
class SettingsStore;
struct OperationState;
struct ProbeSettings;

// The host history: the hosts used before, listed in the host box and kept
// in the settings store (see HostHistoryStore). Holds the rules by which a
// host enters the list (sorted or appended, letter case ignored for
// duplicates), the delete commands with their confirmation, the Autosort
// and Warn Before Deleting switches and the start-up selection.
//
// Reads m_bAutoSort and m_bWarnDelete from the settings record, asks the
// frame for confirmations, and empties the controller's m_strHost (under
// the string lock) when every host is deleted. Owned by the main frame;
// UI thread only.
class HostHistory {
public:
    HostHistory(HostListView &view, SettingsStore &store, ProbeSettings &settings, OperationState &state,
                QMutex &stringLock, FrameInterface &frame);

    // Lists the stored hosts again (sorted with autosort on, else in the
    // store's order), keeping the selected item selected when it is still
    // listed, else selecting the first.
    void LoadHostList();
    // A host text an operation has just been started on: unless an item
    // equals it exactly, it is listed (sorted or appended) and stored.
    void AddHostOnUse(const QString &host);
    // The start-up selection of the last host ("MRU"/"Address"): the item
    // equal to it without regard to case is selected; a text not listed is
    // appended and selected without being stored.
    void SelectLastHost(const QString &lastHost);

    // Commands 32865, 32866 and 504, and the two check boxes of the Other
    // Options pane (1050, 1082).
    void OnDeleteThisHost();
    void OnDeleteAllHosts();
    void OnDeleteHostButton();
    void OnAutosort();
    void OnWarnBeforeDelete();

    // The items a load lists for the stored hosts: without the later of
    // two equal without regard to case, in code-unit order with autosort on.
    static QStringList listOrder(const QStringList &storedHosts, bool autoSort);

    // Command states. "Listed" means an item equals the shown text exactly.
    bool shownHostListed() const;
    bool hasHosts() const;
    // 32865: enabled while the shown host is listed.
    QString deleteThisHostText() const;
    // 504: enabled while the list has an item.
    QString deleteHostButtonText() const;

private:
    int findExact(const QString &host) const;
    int findIgnoringCase(const QString &host) const;
    void insertSorted(const QString &host);
    void append(const QString &host);
    bool confirmDelete(const QString &text) const;
    void deleteListedHost(int index);

    HostListView &m_view;
    SettingsStore &m_store;
    ProbeSettings &m_settings;
    OperationState &m_state;
    QMutex &m_stringLock;
    FrameInterface &m_frame;
};
