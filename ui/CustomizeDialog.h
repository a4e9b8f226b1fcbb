#pragma once

#include <QDialog>

#include <functional>

class CZtMFCToolBar;
class QListWidget;
class QPushButton;
class ToolBars;

// The Customize... dialog (CommandId::Customize): shows and hides the bars, creates
// and deletes user toolbars (up to ten, each starting with the Customize...
// button), adds, removes and reorders the buttons of a bar and resets all
// bars to their set-up buttons, after asking when that deletes user
// toolbars. The host box moves between the Hosts, Toolkit and Log toolbars
// and the menu bar, where the program looks for it, never onto a user
// toolbar; removed, it goes back to the Hosts toolbar. Changes take effect
// at once. UI thread only.
class CustomizeDialog : public QDialog {
    Q_OBJECT
public:
    CustomizeDialog(ToolBars &bars, QWidget *parent);

    // Asks whether Reset All may delete the user toolbars; true: go on.
    // Without it Reset All goes on.
    using Confirmation = std::function<bool(QWidget *parent)>;
    void setResetConfirmation(Confirmation confirm) { m_confirmReset = std::move(confirm); }

    // Whether the selected command may go onto the selected bar.
    bool canAddSelectedCommand() const;

    QListWidget *barList() const { return m_barList; }
    QListWidget *itemList() const { return m_itemList; }
    QListWidget *commandList() const { return m_commandList; }

    // The bar selected in the bar list.
    CZtMFCToolBar *currentBar() const;
    void selectBar(CZtMFCToolBar *bar);

    // The dialog's buttons, as functions.
    CZtMFCToolBar *newToolBar(const QString &title);
    void deleteToolBar();
    void resetAll();
    void addSelectedCommand();
    void removeSelectedItem();
    void moveSelectedItem(int by);

private:
    void fillBars();
    void fillItems();
    void updateButtons();

    ToolBars &m_bars;
    QListWidget *m_barList;
    QListWidget *m_itemList;
    QListWidget *m_commandList;
    QPushButton *m_newButton;
    QPushButton *m_deleteButton;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QPushButton *m_upButton;
    QPushButton *m_downButton;
    Confirmation m_confirmReset;
    bool m_filling = false;
};
