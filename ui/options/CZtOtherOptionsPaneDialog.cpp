/*
 * Builds the pane for purge limits, settings export and import, the hosts list, alerts and the GUI
 * reset. Number edits and check boxes are tied to the settings record by PaneOptions, while button
 * clicks leave the pane as signals, so no file is written or read here. The one outside state it
 * looks at is whether the export file exists, which decides the import button's state and the
 * export tip. Controls must be created before the layout, tips and connections that use them.
 */
#include "ui/options/CZtOtherOptionsPaneDialog.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/OptionTable.h"
#include "settings/ProgramFolder.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/OptionControlIds.h"
#include "ui/options/OptionsPaneParts.h"
#include "ui/options/PaneOptions.h"
#include "ui/options/PaneToolTips.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OptionsPaneParts;

namespace {

// An edit followed by its unit.
QWidget *withUnit(QWidget *edit, QWidget *parent)
{
    // The edit moves into a new container together with its unit label. The zero margins keep it
    // in line with fields that have no container, and the stretch keeps the unit close to the
    // edit.
    auto *field = new QWidget(parent);
    auto *layout = new QHBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(new QLabel(loadString(StringId::LabelMegabytes), field));
    layout->addStretch();
    return field;
}

} // namespace

// The folder is kept with native separators, as the tool tips show it; code that needs a path for
// Qt has to convert it back. The record is held by reference and must outlive the pane.
CZtOtherOptionsPaneDialog::CZtOtherOptionsPaneDialog(ProbeSettings &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_toolTips(new PaneToolTips(this)),
      m_programFolder(QDir::toNativeSeparators(::programFolder()))
{
    setObjectName(QStringLiteral("dialog_%1").arg(DialogId::OtherOptions));
    createControls();
    layOutControls();
    addToolTips();
    connectHandlers();
    // Needs the import button, so it comes after createControls().
    updateImportButton();
}

void CZtOtherOptionsPaneDialog::createControls()
{
    m_purgeResults = numberEdit(ControlId::PurgeResults, ControlId::PurgeResultsSpin, 1, 1,
                                option(OptionId::PurgeStatus).limit, this);
    m_purgeLog =
        numberEdit(ControlId::PurgeLog, ControlId::PurgeLogSpin, 2, 1, option(OptionId::PurgeLog).limit, this);
    m_export = button(ControlId::ExportSettings, StringId::ExportSettings, this);
    m_import = button(ControlId::ImportSettings, StringId::ImportSettings, this);
    m_resetGui = button(ControlId::ResetGui, StringId::ResetGui, this);
    m_autosort = checkBox(ControlId::Autosort, this);
    m_warnBeforeDelete = checkBox(ControlId::WarnBeforeDelete, this);
    m_alertCheck = checkBox(ControlId::AlertCheck, this);
    m_alertLoss = numberEdit(ControlId::AlertLoss, ControlId::AlertLossSpin, 3, 1, option(OptionId::AlertLoss).limit, this);
    m_alertRtt = numberEdit(ControlId::AlertRtt, ControlId::AlertRttSpin, 5, 1, option(OptionId::AlertRtt).limit, this);
    m_alertProbes =
        numberEdit(ControlId::AlertProbes, ControlId::AlertProbesSpin, 4, 1, option(OptionId::AlertProbes).limit, this);
}

void CZtOtherOptionsPaneDialog::layOutControls()
{
    QFormLayout *purge = form();
    // The row's field is the container with the unit, so the edit inside it is passed separately
    // as well.
    addRow(purge, StringId::LabelPurgeResults, withUnit(m_purgeResults, this), m_purgeResults);
    addRow(purge, StringId::LabelPurgeLog, withUnit(m_purgeLog, this), m_purgeLog);
    QGroupBox *resources = groupBox(StringId::GroupResourceManagement, this);
    resources->setLayout(purge);

    QGroupBox *exchange = groupBox(StringId::GroupExportImport, this);
    auto *exchangeLayout = new QVBoxLayout(exchange);
    exchangeLayout->addWidget(m_export);
    exchangeLayout->addWidget(m_import);
    exchangeLayout->addStretch();

    QFormLayout *hostsForm = form();
    addCheckRow(hostsForm, StringId::LabelAutosort, m_autosort);
    addCheckRow(hostsForm, StringId::LabelWarnBeforeDelete, m_warnBeforeDelete);
    QGroupBox *hosts = groupBox(StringId::GroupHostsList, this);
    hosts->setLayout(hostsForm);

    QFormLayout *alertForm = form();
    addCheckRow(alertForm, StringId::LabelAlertCheck, m_alertCheck);
    addRow(alertForm, StringId::LabelAlertLoss, m_alertLoss);
    addRow(alertForm, StringId::LabelAlertRtt, m_alertRtt);
    addRow(alertForm, StringId::LabelAlertProbes, m_alertProbes);
    QGroupBox *alerts = groupBox(StringId::GroupAlerts, this);
    alerts->setLayout(alertForm);

    // Reset GUI stands apart from the groups, level with their first row.
    auto *reset = new QVBoxLayout;
    // The height of the group's font stands in for its title line: at 16 pixels, the button starts
    // 16 pixels further down.
    reset->addSpacing(exchange->fontMetrics().height());
    reset->addWidget(m_resetGui);
    reset->addStretch();

    // The groups stand side by side at one height.
    auto *row = new QHBoxLayout;
    row->addWidget(resources);
    row->addWidget(exchange);
    row->addWidget(hosts);
    row->addWidget(alerts);
    row->addLayout(reset);
    row->addStretch();
    auto *page = new QVBoxLayout;
    page->addLayout(row);
    page->addStretch();
    setPage(this, page);

    QWidget *order[] = {m_purgeResults, m_purgeLog,  m_export,   m_import,      m_autosort,
                        m_warnBeforeDelete, m_alertCheck, m_alertLoss, m_alertRtt, m_alertProbes,
                        m_resetGui};
    // Overlapping pairs make one chain: 11 entries, 10 links. Reset GUI is last in it, as it is in
    // the row.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CZtOtherOptionsPaneDialog::addToolTips()
{
    PaneToolTips &tips = *m_toolTips;
    tips.addTool(m_export, loadString(StringId::TipExportSettings));
    tips.addTool(m_import, loadString(StringId::TipImportSettings));
    tips.addTool(m_resetGui, loadString(StringId::TipResetGui));
    tips.addTool(m_purgeResults, loadString(StringId::TipPurgeResults));
    tips.addTool(m_purgeLog, loadString(StringId::TipPurgeLog));
    tips.addTool(m_autosort, loadString(StringId::TipAutosort));
    tips.addTool(m_warnBeforeDelete, loadString(StringId::TipWarnBeforeDelete));
    tips.addTool(m_alertCheck, loadString(StringId::TipAlertCheck));
    tips.addTool(m_alertLoss, loadString(StringId::TipAlertLoss));
    tips.addTool(m_alertRtt, loadString(StringId::TipAlertRtt));
    tips.addTool(m_alertProbes, loadString(StringId::TipAlertProbes));

    // The file is looked for each time the text is asked for, so after a first export the tip
    // changes to the one about replacing without any call from here.
    tips.setStateText(m_export, [this] {
        const int text = exportFileExists() ? StringId::TipExportReplace : StringId::TipExportNew;
        return formatString(loadString(text), {m_programFolder});
    });
    tips.setStateText(m_import, [this] {
        // This asks the button and not the disk, so the tip agrees with what the button allows
        // even if the file has come or gone since updateImportButton() last ran.
        if (m_import->isEnabled())
            return loadString(StringId::TipImportReady);
        return formatString(loadString(StringId::TipImportMissing), {m_programFolder});
    });
}

void CZtOtherOptionsPaneDialog::connectHandlers()
{
    m_options = new PaneOptions(*this, m_settings);
    // The pane only forwards these clicks. For the two check boxes clicked is used, not toggled,
    // so filling them from the record through setChecked() does not raise the signals.
    connect(m_export, &QPushButton::clicked, this, &CZtOtherOptionsPaneDialog::exportSettingsClicked);
    connect(m_import, &QPushButton::clicked, this, &CZtOtherOptionsPaneDialog::importSettingsClicked);
    connect(m_resetGui, &QPushButton::clicked, this, &CZtOtherOptionsPaneDialog::resetGuiClicked);
    connect(m_autosort, &QCheckBox::clicked, this, &CZtOtherOptionsPaneDialog::autosortClicked);
    connect(m_warnBeforeDelete, &QCheckBox::clicked, this, &CZtOtherOptionsPaneDialog::warnBeforeDeleteClicked);
}

// Tells whether there is an export file. A function set in m_exportFileExists takes precedence and
// its answer is final; the disk is looked at only when none is set.
bool CZtOtherOptionsPaneDialog::exportFileExists() const
{
    if (m_exportFileExists)
        return m_exportFileExists();
    // Turns the native form back into Qt's: on Windows C:\Tools becomes C:/Tools, while on Linux
    // the path stays as it is.
    return QFile::exists(exportFilePath(QDir::fromNativeSeparators(m_programFolder)));
}

// Takes the state at the moment of the call. A file that appears or vanishes later changes the
// button only at the next call, so this has to be called again after an export.
void CZtOtherOptionsPaneDialog::updateImportButton()
{
    m_import->setEnabled(exportFileExists());
}

void CZtOtherOptionsPaneDialog::showSettings()
{
    // Fills the option controls from the record. The import button depends on the file and not on
    // the record, so this function does not call updateImportButton().
    m_options->show();
}
