/*
 * Writes the settings store to one file in the program folder and reads it back, reporting each
 * outcome in a message box. Both commands run as a chain of checks in which the first failure
 * shows its error and returns, so the success message comes only at the end. They share the path
 * from exportFile() and the key list from exportSchema(), so an import looks where an export wrote
 * and accepts the same keys. Everything about the window itself goes through the callbacks in the
 * environment.
 */
#include "ui/SettingsTransferCommands.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsStore.h"
#include "ui/WorkspaceLayout.h"
#include "ui/WorkspaceStore.h"
#include "ui/dialogs/MessagePresenter.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

constexpr int PrivilegeNotHeld = 1627;
constexpr qsizetype MaxVersionSize = 64;

} // namespace

// The callbacks are called without a check for empty ones, and an empty std::function throws
// std::bad_function_call, so all four must be set before a command runs.
SettingsTransferCommands::SettingsTransferCommands(Environment environment) : m_env(std::move(environment))
{
}

int SettingsTransferCommands::EnablePrivilege(const QString &)
{
    return 0;
}

SettingsSchema SettingsTransferCommands::exportSchema()
{
    // The balloon-tip switch ("Desktop") is the desktop's setting, not the
    // program's: it is neither exported nor replaced.
    SettingsSchema schema = SettingsSchema::storedSettings();
    schema.addValue(WorkspaceStore::versionKey(), SettingsSchema::Type::Text, MaxVersionSize);
    schema.addValue(WorkspaceStore::applicationLookKey(), SettingsSchema::Type::Integer);
    // A layout goes to QMainWindow::restoreState, which does not survive
    // every damaged state: only one that verifies and parses is taken.
    const auto usableLayout = [](const QVariant &value) { return WorkspaceLayout::isUsable(value.toByteArray()); };
    // Both sections get the same size limit, 1024 * 1024 = 1048576, and the same check, since
    // either layout may later be restored.
    for (WorkspaceStore::Section section : {WorkspaceStore::Section::Workspace, WorkspaceStore::Section::GUIRecovery})
        schema.addValue(WorkspaceStore::layoutKey(section), SettingsSchema::Type::Bytes, WorkspaceLayout::MaxStoredSize,
                        usableLayout);
    return schema;
}

QString SettingsTransferCommands::exportFile() const
{
    return exportFilePath(m_env.programFolder());
}

void SettingsTransferCommands::OnExportSettings()
{
    // Taken once, so the file asked about is the file written.
    const QString path = exportFile();
    if (QFile::exists(path)) {
        const ConfirmAnswer answer = m_env.presenter().askConfirmation(
            m_env.window, loadString(StringId::CaptionExportFileDeleteWarning),
            loadString(StringId::MsgExportConfirmReplace), MessageKind::Warning, false);
        // The old file stays until the new one is complete: the write
        // replaces it by a rename.
        if (answer == ConfirmAnswer::Cancel)
            return;
    }
    if (EnablePrivilege(QStringLiteral("SeBackupPrivilege")) == PrivilegeNotHeld) {
        exportError(loadString(StringId::MsgExportBackupPrivilegeFailed));
        return;
    }
    // Comes after the question, so a cancelled export leaves the store as it was, and before the
    // export reads the store, so the file holds the window's present state.
    m_env.saveCurrentState();
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    // Opening gives an object even when the store cannot be accessed; QSettings tells of that only
    // through its status.
    if (store->status() == QSettings::AccessError) {
        exportError(loadString(StringId::MsgExportOpenKeyFailed));
        return;
    }
    const SettingsFileResult result = exportSettingsStore(*store, path, exportSchema());
    if (!result.ok()) {
        // The write replaces the file by a rename, so "already exists" cannot
        // happen: every failure has its system text.
        exportError(formatString(loadString(StringId::MsgExportSaveFailed), {result.errorCode, result.systemText}));
        return;
    }
    showMessage(StringId::CaptionExportSuccess,
                formatString(loadString(StringId::MsgExportSucceeded), {folderForMessages()}),
                MessageKind::Information);
}

void SettingsTransferCommands::OnImportSettings()
{
    const QString path = exportFile();
    // Checked first, so a missing file gets its own message and the store is not even opened.
    if (!QFile::exists(path)) {
        importError(formatString(loadString(StringId::MsgImportFileMissing), {folderForMessages()}));
        return;
    }
    if (EnablePrivilege(QStringLiteral("SeBackupPrivilege")) == PrivilegeNotHeld) {
        importError(loadString(StringId::MsgImportBackupPrivilegeFailed));
        return;
    }
    if (EnablePrivilege(QStringLiteral("SeRestorePrivilege")) == PrivilegeNotHeld) {
        importError(loadString(StringId::MsgImportRestorePrivilegeFailed));
        return;
    }
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    if (store->status() == QSettings::AccessError) {
        importError(loadString(StringId::MsgImportOpenKeyFailed));
        return;
    }
    // The window's state is not saved beforehand as it is for an export, because the imported
    // values are about to take its place.
    const SettingsFileResult result = importSettingsStore(*store, path, exportSchema());
    if (!result.ok()) {
        importError(formatString(loadString(StringId::MsgImportRestoreFailed), {result.errorCode, result.systemText}));
        return;
    }
    // Reached only after a successful import: on any failure above, the window goes on with the
    // values it has. It runs before the message, so the new settings are already in place when
    // success is reported.
    m_env.takeOverImport();
    showMessage(StringId::ImportSettings, loadString(StringId::MsgImportSucceeded), MessageKind::Information);
}

void SettingsTransferCommands::exportError(const QString &text)
{
    showMessage(StringId::CaptionExportError, text, MessageKind::Error);
}

void SettingsTransferCommands::importError(const QString &text)
{
    showMessage(StringId::CaptionImportError, text, MessageKind::Error);
}

void SettingsTransferCommands::showMessage(int caption, const QString &text, MessageKind kind)
{
    // The presenter is fetched anew for each message, so one replaced in the meantime takes effect
    // at once.
    m_env.presenter().showMessage(m_env.window, loadString(caption), text, kind);
}

QString SettingsTransferCommands::folderForMessages() const
{
    // For display only; exportFile() builds its path from the unconverted folder.
    return QDir::toNativeSeparators(m_env.programFolder());
}
