#pragma once

#include <QList>
#include <QString>

class CZtMFCToolBar;
class QAction;

// Makes the buttons of the toolbars from item ids: a command id, 0 for a
// separator. The toolbars keep only the ids, so a saved layout, the
// customisation dialog and a reset all rebuild bars the same way.
class ToolBarItemFactory {
public:
    static constexpr int Separator = 0;

    virtual ~ToolBarItemFactory() = default;

    // A new action that shows item `id` on `bar` (owned by the bar), or the
    // one shared action of a widget that exists once (the host box, not
    // owned). Null for an id that cannot be shown.
    virtual QAction *createItem(CZtMFCToolBar &bar, int id) = 0;
    // Gives the shared action's widget back after `bar` dropped it, so it
    // outlives the bar.
    virtual void releaseItem(QAction *shared) = 0;
    // Sets up the button Qt made for item `id` (menu buttons, widths).
    virtual void setUpButton(CZtMFCToolBar &bar, int id, QAction *action) = 0;

    // Every item the customisation dialog offers, and its name there.
    virtual QList<int> availableItems() const = 0;
    virtual QString itemName(int id) const = 0;
    // Items that exist once: adding one to a bar takes it off the others.
    virtual bool isUnique(int id) const = 0;
};
