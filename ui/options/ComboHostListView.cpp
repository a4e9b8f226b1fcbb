#include "ui/options/ComboHostListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Runs a change of the box's items that must leave its edit field as it
// was: the box would otherwise show the text of whatever item it makes
// current.
template <typename Change>
void keepingShownText(QComboBox *combo, Change &&change)
{
    const QSignalBlocker blocker(combo);
    const QString shown = combo->currentText();
    change();
    if (combo->isEditable() && combo->lineEdit()->text() != shown)
        combo->lineEdit()->setText(shown);
}

} // namespace

ComboHostListView::ComboHostListView(std::function<QComboBox *()> findCombo)
    : m_findCombo(std::move(findCombo))
{
}

int ComboHostListView::count() const
{
    const QComboBox *combo = m_findCombo();
    return combo ? combo->count() : 0;
}

QString ComboHostListView::itemText(int index) const
{
    const QComboBox *combo = m_findCombo();
    return combo ? combo->itemText(index) : QString();
}

void ComboHostListView::insertItem(int index, const QString &text)
{
    QComboBox *combo = m_findCombo();
    if (!combo)
        return;
    const int selected = combo->currentIndex();
    keepingShownText(combo, [&] {
        combo->insertItem(index, text);
        // An empty box makes its first item current; the selection stays
        // as it was.
        if (selected < 0)
            combo->setCurrentIndex(-1);
    });
}

void ComboHostListView::removeItem(int index)
{
    QComboBox *combo = m_findCombo();
    if (combo)
        keepingShownText(combo, [&] { combo->removeItem(index); });
}

void ComboHostListView::clear()
{
    QComboBox *combo = m_findCombo();
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->clearEditText();
}

void ComboHostListView::setItems(const QStringList &items)
{
    QComboBox *combo = m_findCombo();
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

int ComboHostListView::currentIndex() const
{
    const QComboBox *combo = m_findCombo();
    return combo ? combo->currentIndex() : -1;
}

void ComboHostListView::select(int index)
{
    QComboBox *combo = m_findCombo();
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
    // Selecting the item that is already current leaves a changed edit
    // field alone; the item's text must show.
    combo->setEditText(index >= 0 ? combo->itemText(index) : QString());
}

QString ComboHostListView::shownText() const
{
    const QComboBox *combo = m_findCombo();
    return combo ? combo->currentText().section(QLatin1Char('\n'), 0, 0) : QString();
}
