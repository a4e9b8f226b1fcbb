#pragma once

#include <QColor>
#include <QWidgetAction>

// A toolbar label ("Host:"): a text that never reacts to a click. It keeps
// the button-text colour of the moment it was made and draws its text in it
// whatever its state, so the label is never greyed although its command is
// always disabled. Each bar that shows it gets a label of its own.
class CMFCToolBarLabelButton : public QWidgetAction {
    Q_OBJECT
public:
    CMFCToolBarLabelButton(int id, const QString &text, QObject *parent);

    QColor textColor() const { return m_textColor; }

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QColor m_textColor;
};
