#pragma once

#include "ui/ToolBarItemFactory.h"

#include <QList>
#include <QObject>
#include <QString>

class CZtMFCToolBar;
class CommandTable;
class MainMenu;
class QComboBox;
class QMainWindow;
class QWidgetAction;

// The bars of the main window: the dockable menu bar, the Toolkit, Hosts
// and Log toolbars, and up to ten user toolbars; and the one host box, which
// moves between them. Owned by the main frame; UI thread only.
class ToolBars : public QObject, public ToolBarItemFactory {
    Q_OBJECT
public:
    static constexpr int HostBoxWidth = 250;

    ToolBars(QMainWindow &frame, CommandTable &commands, MainMenu &menu);
    ~ToolBars() override;

    CZtMFCToolBar *menuBarToolBar() const { return m_menuBar; }
    CZtMFCToolBar *toolkit() const { return m_toolkit; }
    CZtMFCToolBar *hosts() const { return m_hosts; }
    CZtMFCToolBar *log() const { return m_log; }
    // The four built-in bars, then the user toolbars in creation order.
    QList<CZtMFCToolBar *> allBars() const;
    const QList<CZtMFCToolBar *> &userBars() const { return m_userBars; }

    // A new user toolbar with the Customize... button; null when ten exist.
    // `barId` 0 takes the first free id.
    CZtMFCToolBar *createUserToolBar(const QString &title, int barId = 0);
    void deleteUserToolBar(CZtMFCToolBar *bar);
    void deleteAllUserToolBars();

    // The host box: looked for on the Hosts, Toolkit and Log toolbars and the
    // menu bar, in that order. When it is on none of them (customisation
    // took it away, or left it on a user toolbar) it is put back on the
    // Hosts toolbar after the label, so there always is one.
    QComboBox *FindHostCombo();
    // The host box widget itself, wherever it is, without putting it back
    // on a bar: for reading and filling its list while bars are rebuilt.
    QComboBox *hostBoxWidget() const { return m_hostCombo; }
    // The bar that shows the host box now, if any.
    CZtMFCToolBar *hostComboBar() const;

    // Docks the bars at their default places: each on its own row at the
    // top, in the order menu bar, Toolkit, Hosts, Log; shows them all.
    void dockDefault();
    // Every built-in bar gets its set-up buttons back; user bars are removed.
    void restoreDefaultItems();

    // Puts a unique item (the host box) on `bar` at `index`, taking it off
    // the bar that has it.
    void placeItem(CZtMFCToolBar *bar, int index, int id);

    // ToolBarItemFactory
    QAction *createItem(CZtMFCToolBar &bar, int id) override;
    void releaseItem(QAction *shared) override;
    void setUpButton(CZtMFCToolBar &bar, int id, QAction *action) override;
    QList<int> availableItems() const override;
    QString itemName(int id) const override;
    bool isUnique(int id) const override;

signals:
    // A bar was created, deleted or changed its items.
    void barsChanged();

private:
    CZtMFCToolBar *createBar(int barId, const QString &objectName, const QString &title);
    QString buttonText(int id) const;

    QMainWindow &m_frame;
    CommandTable &m_commands;
    MainMenu &m_menu;
    QComboBox *m_hostCombo = nullptr;
    QWidgetAction *m_hostAction = nullptr;
    CZtMFCToolBar *m_menuBar = nullptr;
    CZtMFCToolBar *m_toolkit = nullptr;
    CZtMFCToolBar *m_hosts = nullptr;
    CZtMFCToolBar *m_log = nullptr;
    QList<CZtMFCToolBar *> m_userBars;
};
