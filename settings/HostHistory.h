#pragma once

#include <QString>
#include <QStringList>

class HostListView;
class SettingsStore;
struct ProbeSettings;

// The host history: the hosts used before, listed in the host box and kept
// in the settings store (see HostHistoryStore). Holds the rules by which a
// host enters and leaves the list (sorted or appended, letter case ignored
// for duplicates) and the start-up selection; the commands that delete
// hosts are HostHistoryCommands'. Reads m_bAutoSort from the settings
// record. Owned by the main frame; UI thread only.
class HostHistory {
public:
    HostHistory(HostListView &view, SettingsStore &store, const ProbeSettings &settings);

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
    void selectLastHost(const QString &lastHost);

    // The items a load lists for the stored hosts: without the later of
    // two equal without regard to case, in code-unit order with autosort on.
    static QStringList listOrder(const QStringList &storedHosts, bool autoSort);

    // "Listed" means an item equals the shown text exactly.
    bool shownHostListed() const;
    bool hasHosts() const;
    QString shownText() const;
    // The index of the item equal to `host` exactly, or -1.
    int findExact(const QString &host) const;
    QString itemText(int index) const;

    // Takes the item off the list (the next one, or the last, becomes the
    // selection when it was selected) and forgets the shown host text in
    // the store.
    void removeListedHost(int index);
    // Empties the list and the stored hosts with the last host.
    void removeAllHosts();

private:
    int findIgnoringCase(const QString &host) const;
    void insertSorted(const QString &host);
    void append(const QString &host);

    HostListView &m_view;
    SettingsStore &m_store;
    const ProbeSettings &m_settings;
};
