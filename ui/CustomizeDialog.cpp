/*
 * Lets the user edit the toolbars through three lists: the bars, the items of the selected bar,
 * and the commands that can be added. Button edits go to ToolBars or to the bar itself, and the
 * lists are then filled again from there, so they hold no state of their own to save. Row n of the
 * bar list stands for entry n of allBars(), and both must keep the same order. m_filling is set
 * while the bar list is rebuilt, when its signals must not be taken for user actions. Changes take
 * effect at once, so closing has nothing to apply or undo.
 */
#include "ui/CustomizeDialog.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/ToolBars.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *addButton(QVBoxLayout *column, int textString)
{
    auto *button = new QPushButton(loadString(textString));
    // Push buttons in a dialog are auto-default, so without this Enter could press one of them and
    // change a toolbar.
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

} // namespace

CustomizeDialog::CustomizeDialog(ToolBars &bars, QWidget *parent)
    : QDialog(parent), m_bars(bars), m_barList(new QListWidget), m_itemList(new QListWidget),
      m_commandList(new QListWidget)
{
    setObjectName(QStringLiteral("CustomizeDialog"));
    setWindowTitle(loadString(StringId::CustomizeTitle));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(loadString(StringId::CustomizeToolbars)), 0, 0);
    grid->addWidget(new QLabel(loadString(StringId::CustomizeButtons)), 0, 1);
    grid->addWidget(new QLabel(loadString(StringId::CustomizeCommands)), 0, 2);
    grid->addWidget(m_barList, 1, 0);
    grid->addWidget(m_itemList, 1, 1);
    grid->addWidget(m_commandList, 1, 2);

    auto *barButtons = new QVBoxLayout;
    m_newButton = addButton(barButtons, StringId::CustomizeNewToolbar);
    m_deleteButton = addButton(barButtons, StringId::CustomizeDeleteToolbar);
    QPushButton *resetButton = addButton(barButtons, StringId::CustomizeResetAll);
    barButtons->addStretch();
    grid->addLayout(barButtons, 2, 0);

    auto *itemButtons = new QVBoxLayout;
    m_upButton = addButton(itemButtons, StringId::CustomizeMoveUp);
    m_downButton = addButton(itemButtons, StringId::CustomizeMoveDown);
    m_removeButton = addButton(itemButtons, StringId::CustomizeRemove);
    itemButtons->addStretch();
    grid->addLayout(itemButtons, 2, 1);

    auto *commandButtons = new QVBoxLayout;
    m_addButton = addButton(commandButtons, StringId::CustomizeAdd);
    commandButtons->addStretch();
    grid->addLayout(commandButtons, 2, 2);

    auto *close = new QDialogButtonBox(QDialogButtonBox::Close);
    close->button(QDialogButtonBox::Close)->setText(loadString(StringId::CustomizeClose));
    grid->addWidget(close, 3, 0, 1, 3);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Filled once, here; the later refills touch only the other two lists. The id kept in UserRole
    // is what addSelectedCommand() places.
    for (int id : m_bars.availableItems()) {
        auto *item = new QListWidgetItem(m_bars.itemName(id), m_commandList);
        item->setData(Qt::UserRole, id);
    }

    connect(m_newButton, &QPushButton::clicked, this, [this] {
        // The suggested number is one more than the count of user bars: with two of them it is 3.
        const QString suggested = formatString(loadString(StringId::UserToolbarTitle),
                                               {int(m_bars.userBars().size()) + 1});
        bool ok = false;
        const QString title = QInputDialog::getText(this, loadString(StringId::CustomizeNewToolbarTitle),
                                                    loadString(StringId::CustomizeToolbarName),
                                                    QLineEdit::Normal, suggested, &ok);
        if (ok)
            newToolBar(title.trimmed());
    });
    connect(m_deleteButton, &QPushButton::clicked, this, &CustomizeDialog::deleteToolBar);
    connect(resetButton, &QPushButton::clicked, this, &CustomizeDialog::resetAll);
    connect(m_addButton, &QPushButton::clicked, this, &CustomizeDialog::addSelectedCommand);
    connect(m_removeButton, &QPushButton::clicked, this, &CustomizeDialog::removeSelectedItem);
    connect(m_upButton, &QPushButton::clicked, this, [this] { moveSelectedItem(-1); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { moveSelectedItem(1); });

    connect(m_barList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            fillItems();
    });
    connect(m_barList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        const QList<CZtMFCToolBar *> all = m_bars.allBars();
        if (CZtMFCToolBar *bar = all.value(m_barList->row(item)))
            bar->setVisible(item->checkState() == Qt::Checked);
    });
    connect(m_itemList, &QListWidget::currentRowChanged, this, &CustomizeDialog::updateButtons);
    connect(m_commandList, &QListWidget::currentRowChanged, this, &CustomizeDialog::updateButtons);
    // newToolBar() and deleteToolBar() do not refill the bar list themselves; they rely on this
    // signal for it.
    connect(&m_bars, &ToolBars::barsChanged, this, [this] {
        if (!m_filling)
            fillBars();
    });

    fillBars();
    m_barList->setCurrentRow(0);
    resize(720, 420);
}

void CustomizeDialog::fillBars()
{
    // The old row is looked up in the present allBars(), so once a bar has gone this is whichever
    // bar took its row, or null if none did. Null is not found below and ends on row 0, as does
    // the first fill, when no row is current.
    CZtMFCToolBar *selected = currentBar();
    // A new item counts as unticked, and setFlags() already reports itemChanged. Without this flag
    // the handler would hide each bar before its real state was read.
    m_filling = true;
    m_barList->clear();
    for (CZtMFCToolBar *bar : m_bars.allBars()) {
        auto *item = new QListWidgetItem(bar->windowTitle(), m_barList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden() tells whether the bar itself was hidden; isVisible() would also be false
        // while the main window is not showing.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
    }
    const int row = int(m_bars.allBars().indexOf(selected));
    m_barList->setCurrentRow(row >= 0 ? row : 0);
    m_filling = false;
    // The row changes above were ignored because of m_filling, so the items of the selected bar
    // are filled in here.
    fillItems();
}

void CustomizeDialog::fillItems()
{
    const int row = m_itemList->currentRow();
    m_itemList->clear();
    if (CZtMFCToolBar *bar = currentBar()) {
        for (int id : bar->items()) {
            auto *item = new QListWidgetItem(m_bars.itemName(id), m_itemList);
            item->setData(Qt::UserRole, id);
        }
    }
    // Keeps the selection near its old place: after the last of five items is removed, row 4
    // becomes row 3. An empty list gives -1, no selection.
    m_itemList->setCurrentRow(qMin(row, m_itemList->count() - 1));
    // Called directly too, because setCurrentRow() emits nothing when the row stays the same.
    updateButtons();
}

// Derives every button state from the current rows, so it has to run after each change of
// selection or contents. With three items and row 2 selected, Up is enabled and Down is not, since
// 2 + 1 is not below 3.
void CustomizeDialog::updateButtons()
{
    CZtMFCToolBar *bar = currentBar();
    const int row = m_itemList->currentRow();
    m_newButton->setEnabled(m_bars.userBars().size() < BarId::MaxUserToolBars);
    m_deleteButton->setEnabled(bar && m_bars.userBars().contains(bar));
    m_addButton->setEnabled(canAddSelectedCommand());
    m_removeButton->setEnabled(bar && row >= 0);
    m_upButton->setEnabled(bar && row > 0);
    m_downButton->setEnabled(bar && row >= 0 && row + 1 < m_itemList->count());
}

bool CustomizeDialog::canAddSelectedCommand() const
{
    CZtMFCToolBar *bar = currentBar();
    const QListWidgetItem *command = m_commandList->currentItem();
    if (!bar || !command)
        return false;
    // The host box stays where the program looks for it.
    return command->data(Qt::UserRole).toInt() != CommandId::HostCombo || !m_bars.userBars().contains(bar);
}

CZtMFCToolBar *CustomizeDialog::currentBar() const
{
    // value() gives null for row -1, so callers must expect null when no bar is selected.
    return m_bars.allBars().value(m_barList->currentRow());
}

// Works only for a bar that already has its row, so the list must be refilled first. A bar not in
// allBars() gives -1, which clears the selection.
void CustomizeDialog::selectBar(CZtMFCToolBar *bar)
{
    m_barList->setCurrentRow(int(m_bars.allBars().indexOf(bar)));
}

// Returns null, with the selection left alone, when ToolBars creates no bar.
CZtMFCToolBar *CustomizeDialog::newToolBar(const QString &title)
{
    CZtMFCToolBar *bar = m_bars.createUserToolBar(title);
    if (bar)
        selectBar(bar);
    return bar;
}

void CustomizeDialog::deleteToolBar()
{
    CZtMFCToolBar *bar = currentBar();
    // Checked again here, since only user-defined bars may be deleted, whatever state the button
    // is in.
    if (bar && m_bars.userBars().contains(bar))
        m_bars.deleteUserToolBar(bar);
    m_bars.FindHostCombo();
}

void CustomizeDialog::resetAll()
{
    // The question is put only when user-defined bars exist and a confirmation function is set;
    // otherwise the reset goes ahead unasked.
    if (!m_bars.userBars().isEmpty() && m_confirmReset && !m_confirmReset(this))
        return;
    m_bars.restoreDefaultItems();
    for (CZtMFCToolBar *bar : m_bars.allBars())
        bar->show();
    // The tick boxes are read from the bars, so this refill has to follow the show() calls.
    fillBars();
}

void CustomizeDialog::addSelectedCommand()
{
    if (!canAddSelectedCommand())
        return;
    CZtMFCToolBar *bar = currentBar();
    const QListWidgetItem *command = m_commandList->currentItem();
    // After the selected button, or at the end.
    const int row = m_itemList->currentRow();
    // With row 1 selected the new item goes to index 2; with no selection in a bar of four items
    // it goes to index 4.
    const int index = row >= 0 ? row + 1 : int(bar->items().size());
    m_bars.placeItem(bar, index, command->data(Qt::UserRole).toInt());
    fillItems();
    // fillItems() restored the old row; moving on to the new item lets repeated additions line up
    // one after another. The limit keeps the row valid if the bar did not take the item.
    m_itemList->setCurrentRow(qMin(index, m_itemList->count() - 1));
}

void CustomizeDialog::removeSelectedItem()
{
    CZtMFCToolBar *bar = currentBar();
    if (!bar)
        return;
    // With no item selected the row is -1, which removeItemAt() ignores.
    bar->removeItemAt(m_itemList->currentRow());
    // A host box taken off its bar goes back to the Hosts toolbar at once.
    m_bars.FindHostCombo();
    fillItems();
}

// Moves the selected item by -1 (up) or 1 (down) and keeps it selected. At the ends nothing moves:
// from row 0 with -1, moveItem() rejects the target -1 and the bound below keeps row 0 selected.
void CustomizeDialog::moveSelectedItem(int by)
{
    CZtMFCToolBar *bar = currentBar();
    const int row = m_itemList->currentRow();
    if (!bar || row < 0)
        return;
    bar->moveItem(row, row + by);
    fillItems();
    m_itemList->setCurrentRow(qBound(0, row + by, m_itemList->count() - 1));
}
