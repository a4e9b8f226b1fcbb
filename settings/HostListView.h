#pragma once

#include <QString>
#include <QStringList>

// The host box as the history rules see it: an ordered list of items, the
// selected item and the text shown in the edit field, which need not be an
// item. The main frame's adapter puts it over the toolbar's combo box.
// UI thread only.
class HostListView {
public:
    virtual ~HostListView() = default;

    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    // Inserting or removing an item leaves the shown text as it was, and the
    // selected item selected unless it was the one removed.
    virtual void insertItem(int index, const QString &text) = 0;
    virtual void removeItem(int index) = 0;
    // Removes every item; nothing is selected and the edit field is empty.
    virtual void clear() = 0;
    // Replaces every item with `items`, in one change however many there
    // are; nothing is selected and the edit field is empty.
    virtual void setItems(const QStringList &items) = 0;

    // The selected item, -1 for none.
    virtual int currentIndex() const = 0;
    // Selects the item and shows its text; -1 selects nothing and empties
    // the edit field. Raises no change notification.
    virtual void select(int index) = 0;
    // The text in the edit field.
    virtual QString shownText() const = 0;
};
