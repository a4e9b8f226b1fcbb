/*
 * Sets up the logging check box and the path edit with its browse action, and passes the user's
 * actions on as signals without opening a log itself. Tool tips that depend on state are functions
 * reading the controls, so they need no update when setLogOpen() locks or frees the path.
 */
#include "ui/options/CZtLogOptionsPaneDialog.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/options/OptionControlIds.h"
#include "ui/options/OptionsPaneParts.h"
#include "ui/options/PaneOptions.h"
#include "ui/options/PaneToolTips.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>

using namespace OptionsPaneParts;

namespace {
// Sets the edit's least width in average characters; it does not limit the path's length.
constexpr int PathEditCharacters = 48;
} // namespace

CZtLogOptionsPaneDialog::CZtLogOptionsPaneDialog(ProbeSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_toolTips(new PaneToolTips(this))
{
    setObjectName(QStringLiteral("dialog_%1").arg(DialogId::LogOptions));

    m_logging = checkBox(ControlId::LogToggle, this);
    m_logPath = new QLineEdit(this);
    m_logPath->setObjectName(controlName(ControlId::LogPath));
    m_logPath->setMinimumWidth(fontMetrics().averageCharWidth() * PathEditCharacters);
    // The edit creates this action and owns it, so it must not be deleted here.
    m_browse = m_logPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    m_browse->setObjectName(logBrowseButtonName());
    // The icon's button reads out the action's text.
    m_browse->setText(loadString(StringId::AccessibleLogBrowse));

    QFormLayout *log = form();
    addCheckRow(log, StringId::LabelLogToggle, m_logging);
    addRow(log, StringId::LabelLogFile, m_logPath);
    auto *page = new QHBoxLayout;
    page->addLayout(log, 1);
    page->addStretch();
    setPage(this, page);
    setTabOrder(m_logging, m_logPath);

    m_toolTips->addTool(m_logPath, loadString(StringId::TipLogPath));
    m_toolTips->addTool(m_logging, loadString(StringId::TipLogToggle));
    m_toolTips->setStateText(m_logPath, [this] {
        return loadString(m_logPath->isReadOnly() ? StringId::TipLogPathLocked : StringId::TipLogPathBrowse);
    });
    m_toolTips->setStateText(m_logging, [this] {
        // A ticked box is tested first, so an empty path matters only while logging is off.
        if (m_logging->isChecked())
            return loadString(StringId::TipStopLogging);
        return loadString(m_logPath->text().isEmpty() ? StringId::MsgLogPathMissing : StringId::TipStartLogging);
    });

    // clicked comes only from the user, not from setChecked(), whereas textChanged also follows a
    // setText() in code. Receivers of logPathChanged must expect both.
    connect(m_logging, &QCheckBox::clicked, this, &CZtLogOptionsPaneDialog::loggingClicked);
    connect(m_logPath, &QLineEdit::textChanged, this, &CZtLogOptionsPaneDialog::logPathChanged);
    connect(m_browse, &QAction::triggered, this, &CZtLogOptionsPaneDialog::browseRequested);
    m_options = new PaneOptions(*this, m_settings);
}

void CZtLogOptionsPaneDialog::showSettings()
{
    m_options->show();
}

void CZtLogOptionsPaneDialog::setLogOpen(bool open)
{
    // Read-only rather than disabled: the path can still be selected and copied.
    m_logPath->setReadOnly(open);
    m_browse->setVisible(!open);
}
