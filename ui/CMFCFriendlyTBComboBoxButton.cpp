#include "ui/CMFCFriendlyTBComboBoxButton.h"

#include <QComboBox>

CMFCFriendlyTBComboBoxButton::CMFCFriendlyTBComboBoxButton(int id, const QString &name, int width,
                                                           QObject *parent)
    : QWidgetAction(parent), m_combo(new QComboBox)
{
    setText(name);
    setIconText(name);
    setData(id);
    setObjectName(QStringLiteral("command_%1").arg(id));

    m_combo->setObjectName(QStringLiteral("HostCombo"));
    m_combo->setEditable(true);
    // Hosts enter the list through the history rules, never by Enter.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setFixedWidth(width);
    // The width is fixed: without this the box would measure every host
    // in its list for a size hint nobody uses (10,000 texts at start-up).
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setAccessibleName(name);
    setDefaultWidget(m_combo);
}

CMFCFriendlyTBComboBoxButton::~CMFCFriendlyTBComboBoxButton() = default;

void CMFCFriendlyTBComboBoxButton::takeBack(QWidget *keeper)
{
    m_combo->hide();
    m_combo->setParent(keeper);
}
