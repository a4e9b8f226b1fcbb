#include "ui/CMFCToolBarLabelButton.h"

#include <QApplication>
#include <QLabel>

CMFCToolBarLabelButton::CMFCToolBarLabelButton(int id, const QString &text, QObject *parent)
    : QWidgetAction(parent), m_textColor(QApplication::palette().color(QPalette::ButtonText))
{
    setText(text);
    setIconText(text);
    setData(id);
    setObjectName(QStringLiteral("command_%1").arg(id));
}

QWidget *CMFCToolBarLabelButton::createWidget(QWidget *parent)
{
    auto *label = new QLabel(text(), parent);
    label->setObjectName(QStringLiteral("HostLabel"));
    label->setContentsMargins(4, 0, 4, 0);
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, m_textColor);
    label->setPalette(palette);
    return label;
}
