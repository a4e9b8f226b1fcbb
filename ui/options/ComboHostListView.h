#pragma once

#include "settings/HostListView.h"

#include <functional>

class QComboBox;

// The host history's view of the toolbar's host box. The box is looked up
// through `findCombo` at every call (the user may move it between bars; the
// frame passes its FindHostCombo); while there is none, the list reads as
// empty and changes go nowhere. Changes raise no notifications of the box.
// UI thread only.
class ComboHostListView : public HostListView {
public:
    explicit ComboHostListView(std::function<QComboBox *()> findCombo);

    int count() const override;
    QString itemText(int index) const override;
    void insertItem(int index, const QString &text) override;
    void removeItem(int index) override;
    void clear() override;
    void setItems(const QStringList &items) override;
    int currentIndex() const override;
    void select(int index) override;
    QString shownText() const override;

private:
    std::function<QComboBox *()> m_findCombo;
};
