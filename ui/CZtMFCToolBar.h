#pragma once

#include <QList>
#include <QToolBar>

class ToolBarItemFactory;

// A toolbar of the main window, kept as a list of item ids (command ids, 0
// for a separator) from which its buttons are made. Its one difference from
// a plain bar: it is never put back to the image buttons of a toolbar
// resource. Whatever resets it (an unreadable saved layout, the
// customisation dialog's reset) gives it its set-up text buttons, and
// restoring a saved layout gives it exactly the saved items.
//
// Tool tips: off, or (setItemToolTips) the string whose id is the button's
// command id, when the table has a non-blank one. UI thread only.
class CZtMFCToolBar : public QToolBar {
    Q_OBJECT
public:
    CZtMFCToolBar(int barId, const QString &title, ToolBarItemFactory &factory, QWidget *parent);

    int barId() const { return m_barId; }

    QList<int> items() const { return m_items; }
    void setItems(const QList<int> &items);
    void insertItem(int index, int id);
    void removeItemAt(int index);
    void moveItem(int from, int to);
    bool containsItem(int id) const { return m_items.contains(id); }

    // The set-up buttons a reset brings back.
    void setDefaultItems(const QList<int> &items) { m_defaultItems = items; }
    QList<int> defaultItems() const { return m_defaultItems; }
    void restoreDefaultItems() { setItems(m_defaultItems); }

    // A widget kept before the items and never removed (the menu bar).
    void setLeadingWidget(QWidget *widget);

    void setItemToolTips(bool on) { m_itemToolTips = on; }

    // The action showing the item at `index`.
    QAction *itemAction(int index) const { return m_itemActions.value(index); }

signals:
    void itemsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearItemActions();
    void rebuild();

    int m_barId;
    ToolBarItemFactory &m_factory;
    QList<int> m_items;
    QList<int> m_defaultItems;
    QList<QAction *> m_itemActions;
    bool m_itemToolTips = false;
};
