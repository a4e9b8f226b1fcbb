#include "ui/CMFCToolBarLabelButton.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

constexpr QPalette::ColorGroup Groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The label's widget: its text colour is set for every state, so it must
// be set anew when the look changes the palette (a colour set on a widget
// no longer follows the application's). The other roles still follow, so
// a change of look reaches the label as a palette change.
class LabelText : public QLabel {
public:
    LabelText(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        applyTextColor();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            applyTextColor();
        QLabel::changeEvent(event);
    }

private:
    void applyTextColor()
    {
        const QColor color = CMFCToolBarLabelButton::textColor();
        bool changed = false;
        // Only the text colour is the label's own; every other role is
        // left to follow the bar's palette.
        QPalette own;
        for (QPalette::ColorGroup group : Groups) {
            changed = changed || palette().color(group, QPalette::WindowText) != color;
            own.setColor(group, QPalette::WindowText, color);
        }
        // Unchanged: nothing to set, so no palette change comes back here.
        if (changed)
            setPalette(own);
    }
};

} // namespace

CMFCToolBarLabelButton::CMFCToolBarLabelButton(int id, const QString &text, QObject *parent)
    : QWidgetAction(parent)
{
    setText(text);
    setIconText(text);
    setData(id);
    setObjectName(QStringLiteral("command_%1").arg(id));
}

QColor CMFCToolBarLabelButton::textColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

QWidget *CMFCToolBarLabelButton::createWidget(QWidget *parent)
{
    auto *label = new LabelText(text(), parent);
    label->setObjectName(QStringLiteral("HostLabel"));
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}
