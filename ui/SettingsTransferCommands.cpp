#include "ui/SettingsTransferCommands.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsExport.h"
#include "ui/MessagePresenter.h"
#include "ui/WorkspaceStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>


namespace {

constexpr int PrivilegeNotHeld = 1627;

} // namespace

SettingsTransferCommands::SettingsTransferCommands(Environment environment) : m_env(std::move(environment))
{
}

int SettingsTransferCommands::EnablePrivilege(const QString &)
{
    return 0;
}

QString SettingsTransferCommands::exportFile() const
{
    return exportFilePath(m_env.programFolder());
}

void SettingsTransferCommands::OnExportSettings()
{
    const QString path = exportFile();
    if (QFile::exists(path)) {
        const int answer = m_env.presenter().askConfirmation(m_env.window,
                                                             loadString(StringId::CaptionExportFileDeleteWarning),
                                                             loadString(StringId::MsgExportConfirmReplace),
                                                             MessageKind::Warning, false);
        if (answer == 2)
            return;
        if (!QFile::remove(path)) {
            showMessage(StringId::CaptionExportError, loadString(StringId::MsgExportDeleteFailed), 3);
            return;
        }
    }
    if (EnablePrivilege(QStringLiteral("SeBackupPrivilege")) == PrivilegeNotHeld) {
        showMessage(StringId::CaptionExportError, loadString(StringId::MsgExportBackupPrivilegeFailed), 3);
        return;
    }
    m_env.saveCurrentState();
    const std::unique_ptr<QSettings> store = WorkspaceStore::openSettings();
    if (store->status() == QSettings::AccessError) {
        showMessage(StringId::CaptionExportError, loadString(StringId::MsgExportOpenKeyFailed), 3);
        return;
    }
    const SettingsFileResult result = exportSettingsStore(*store, path);
    if (!result.ok()) {
        // The write replaces the file by a rename, so "already exists" cannot
        // happen: every failure has its system text.
        showMessage(StringId::CaptionExportError,
                    formatString(loadString(StringId::MsgExportSaveFailed), {result.errorCode, result.systemText}),
                    3);
        return;
    }
    showMessage(StringId::CaptionExportSuccess,
                formatString(loadString(StringId::MsgExportSucceeded), {folderForMessages()}), 1);
}

void SettingsTransferCommands::OnImportSettings()
{
    const QString path = exportFile();
    if (!QFile::exists(path)) {
        showMessage(StringId::CaptionImportError,
                    formatString(loadString(StringId::MsgImportFileMissing), {folderForMessages()}), 3);
        return;
    }
    if (EnablePrivilege(QStringLiteral("SeBackupPrivilege")) == PrivilegeNotHeld) {
        showMessage(StringId::CaptionImportError, loadString(StringId::MsgImportBackupPrivilegeFailed), 3);
        return;
    }
    if (EnablePrivilege(QStringLiteral("SeRestorePrivilege")) == PrivilegeNotHeld) {
        showMessage(StringId::CaptionImportError, loadString(StringId::MsgImportRestorePrivilegeFailed), 3);
        return;
    }
    const std::unique_ptr<QSettings> store = WorkspaceStore::openSettings();
    if (store->status() == QSettings::AccessError) {
        showMessage(StringId::CaptionImportError, loadString(StringId::MsgImportOpenKeyFailed), 3);
        return;
    }
    const SettingsFileResult result = importSettingsStore(*store, path);
    if (!result.ok()) {
        showMessage(StringId::CaptionImportError,
                    formatString(loadString(StringId::MsgImportRestoreFailed), {result.errorCode, result.systemText}),
                    3);
        return;
    }
    m_env.takeOverImport();
    showMessage(StringId::ImportSettings, loadString(StringId::MsgImportSucceeded), 1);
}

void SettingsTransferCommands::showMessage(int caption, const QString &text, int kind)
{
    m_env.presenter().showMessage(m_env.window, loadString(caption), text, static_cast<MessageKind>(kind));
}

QString SettingsTransferCommands::folderForMessages() const
{
    return QDir::toNativeSeparators(m_env.programFolder());
}
