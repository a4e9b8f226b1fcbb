#include "ui/KeyedMenu.h"

#include "ui/AcceleratorTable.h"

#include <QAction>
#include <QFontMetrics>
#include <QStyleOptionMenuItem>

namespace {

QString keyText(const QAction *action)
{
    return AcceleratorTable::keyFor(action->data().toInt()).toString(QKeySequence::NativeText);
}

} // namespace

KeyedMenu::KeyedMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
}

QString KeyedMenu::itemText(const QAction *action)
{
    const QString keys = keyText(action);
    return keys.isEmpty() ? action->text() : action->text() + QLatin1Char('\t') + keys;
}

int KeyedMenu::keyColumnWidth() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QAction *action : actions())
        width = qMax(width, metrics.horizontalAdvance(keyText(action)));
    return width;
}

void KeyedMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (option->menuItemType != QStyleOptionMenuItem::Normal || action->text().contains(QLatin1Char('\t'))
        || keyText(action).isEmpty())
        return;
    option->text = itemText(action);
    // The menu sizes its items by this option: room for the widest key, so
    // the key column lines up and never covers an item's text. Items
    // without a key keep the whole width for their text.
    option->reservedShortcutWidth = qMax(option->reservedShortcutWidth, keyColumnWidth());
}
