#pragma once

#include "res/MessageKind.h"
#include "settings/SettingsSchema.h"

#include <QString>

#include <functional>

class MessagePresenter;
class QWidget;

// Export and import of the whole settings store (the Other Options pane's
// two buttons): the store goes to "ReRuzaExport.ztp" in the program folder
// and comes back from it, and after an import the running window takes the
// new values over. UI thread only.
class SettingsTransferCommands {
public:
    struct Environment {
        QWidget *window = nullptr;
        // The window's current message presenter (tests replace it).
        std::function<MessagePresenter &()> presenter;
        // The program folder, with its trailing separator.
        std::function<QString()> programFolder;
        // Writes what the window holds (settings, last host, layout) to the
        // store, so that an export has what the user sees.
        std::function<void()> saveCurrentState;
        // Makes the window show what an import brought: settings, layout,
        // host list.
        std::function<void()> takeOverImport;
    };

    explicit SettingsTransferCommands(Environment environment);

    void OnExportSettings();
    void OnImportSettings();

    // Linux has no per-process backup and restore privileges: 0 (success)
    // at once.
    static int EnablePrivilege(const QString &name);

    QString exportFile() const;

    // What an export carries and an import may set: the program's settings,
    // host list, product version, look and window layouts.
    static SettingsSchema exportSchema();

private:
    void showMessage(int caption, const QString &text, MessageKind kind);
    void exportError(const QString &text);
    void importError(const QString &text);
    QString folderForMessages() const;

    Environment m_env;
};
