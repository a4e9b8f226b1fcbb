#include "settings/HostHistory.h"

#include "settings/HostHistoryStore.h"
#include "settings/HostListView.h"
#include "settings/ProbeSettings.h"

#include <QSet>

#include <algorithm>

namespace {

// Plain UTF-16 code-unit order: upper-case letters sort before lower-case.
bool codeUnitLess(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

HostHistory::HostHistory(HostListView &view, SettingsStore &store, const ProbeSettings &settings)
    : m_view(view), m_store(store), m_settings(settings)
{
}

int HostHistory::findExact(const QString &host) const
{
    for (int i = 0; i < m_view.count(); ++i) {
        if (m_view.itemText(i) == host)
            return i;
    }
    return -1;
}

int HostHistory::findIgnoringCase(const QString &host) const
{
    for (int i = 0; i < m_view.count(); ++i) {
        if (m_view.itemText(i).compare(host, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void HostHistory::insertSorted(const QString &host)
{
    int index = findIgnoringCase(host);
    if (index < 0) {
        index = 0;
        // Stops at the first item that sorts after the host, which keeps a sorted list sorted:
        // "Zeta" goes in before "alpha", as 'Z' is 90 and 'a' is 97.
        while (index < m_view.count() && !codeUnitLess(host, m_view.itemText(index)))
            ++index;
        m_view.insertItem(index, host);
    }
    m_view.select(index);
}

void HostHistory::append(const QString &host)
{
    int index = findIgnoringCase(host);
    if (index < 0) {
        index = m_view.count();
        m_view.insertItem(index, host);
    }
    m_view.select(index);
}

QStringList HostHistory::listOrder(const QStringList &storedHosts, bool autoSort)
{
    // The same list as adding the hosts one by one (sorted or appended,
    // the first of those equal without regard to case kept), made in one
    // pass and one sort instead of a search of the list per host.
    QStringList items;
    items.reserve(storedHosts.size());
    QSet<QString> listed;
    listed.reserve(storedHosts.size());
    for (const QString &host : storedHosts) {
        const QString folded = host.toCaseFolded();
        if (listed.contains(folded))
            continue;
        listed.insert(folded);
        items.append(host);
    }
    // Duplicates are gone before the sort, so the spelling that survives is the first in stored
    // order: "b", "B", "a" gives "a", "b".
    if (autoSort)
        std::stable_sort(items.begin(), items.end(), codeUnitLess);
    return items;
}

void HostHistory::LoadHostList()
{
    // Taken before setItems(), which drops the selection.
    const int selected = m_view.currentIndex();
    const QString remembered = selected >= 0 ? m_view.itemText(selected) : QString();
    const QStringList items = listOrder(HostHistoryStore::loadHosts(m_store), m_settings.m_bAutoSort);
    m_view.setItems(items);
    const qsizetype index = items.indexOf(remembered);
    m_view.select(index >= 0 ? int(index) : (items.isEmpty() ? -1 : 0));
}

void HostHistory::AddHostOnUse(const QString &host)
{
    // A host that differs from an item only in case gets past this test: the item is selected with
    // its old spelling, while the store's value is replaced by the new one.
    if (findExact(host) >= 0)
        return;
    if (m_settings.m_bAutoSort)
        insertSorted(host);
    else
        append(host);
    HostHistoryStore::rememberHost(m_store, host);
}

void HostHistory::selectLastHost(const QString &lastHost)
{
    const int index = findIgnoringCase(lastHost);
    if (index >= 0)
        m_view.select(index);
    else if (!lastHost.isEmpty())
        append(lastHost);
}

void HostHistory::removeListedHost(int index)
{
    // Read before select() below puts another item's text in the edit field; the store is to
    // forget the text shown now.
    const QString shown = m_view.shownText();
    const bool wasSelected = m_view.currentIndex() == index;
    m_view.removeItem(index);
    // With three items, removing index 2 selects 1; removing the only item gives min(0, -1), and
    // -1 selects nothing.
    if (wasSelected)
        m_view.select(std::min(index, m_view.count() - 1));
    HostHistoryStore::forgetHost(m_store, shown);
}

void HostHistory::removeAllHosts()
{
    m_view.clear();
    HostHistoryStore::forgetAllHosts(m_store);
}

bool HostHistory::shownHostListed() const
{
    return findExact(m_view.shownText()) >= 0;
}

bool HostHistory::hasHosts() const
{
    return m_view.count() > 0;
}

QString HostHistory::shownText() const
{
    return m_view.shownText();
}

QString HostHistory::itemText(int index) const
{
    return m_view.itemText(index);
}
