#pragma once

#include <QColor>
#include <QWidgetAction>

// A toolbar label ("Host:"): a text that never reacts to a click. It draws
// its text in the look's button-text colour whatever its state, so the
// label is never greyed although its command is always disabled, and it
// follows a change of look. Each bar that shows it gets a label of its own.
class CMFCToolBarLabelButton : public QWidgetAction {
    Q_OBJECT
public:
    CMFCToolBarLabelButton(int id, const QString &text, QObject *parent);

    // The colour the label's text is drawn in: the button-text colour of
    // the look in use.
    static QColor textColor();

protected:
    QWidget *createWidget(QWidget *parent) override;
};
