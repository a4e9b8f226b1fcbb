#pragma once

#include <QWidgetAction>

class QComboBox;

// The host box's toolbar button: one editable drop-down (an edit field with
// a list) that exists once and moves between the bars. Only one bar can
// show it at a time; the button owns the box while no bar does.
class CMFCFriendlyTBComboBoxButton : public QWidgetAction {
    Q_OBJECT
public:
    CMFCFriendlyTBComboBoxButton(int id, const QString &name, int width, QObject *parent);
    ~CMFCFriendlyTBComboBoxButton() override;

    QComboBox *comboBox() const { return m_combo; }

    // Takes the box back after a bar let it go, so deleting that bar cannot
    // delete the box.
    void takeBack(QWidget *keeper);

private:
    QComboBox *m_combo;
};
