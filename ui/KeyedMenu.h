#pragma once

#include <QMenu>

// A popup of the main menu that shows, beside each item, the key of the
// accelerator table that reaches the item's command (Ctrl+P beside
// "&Ping"), right-aligned in a column of its own as desktop menus do. The
// keys are only shown: the window's shortcuts run them, so the items carry
// no shortcut of their own (two shortcuts on one key would cancel each
// other out). The items' texts stay as their commands set them.
class KeyedMenu : public QMenu {
    Q_OBJECT
public:
    explicit KeyedMenu(const QString &title, QWidget *parent = nullptr);

    // The text an item is drawn with: its own, then a tab and its key when
    // the table has one for its command.
    static QString itemText(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    int keyColumnWidth() const;
};
