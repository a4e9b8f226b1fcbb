#pragma once

#include "output/LogFileRules.h"
#include "output/LogSink.h"
#include "output/RtfLogFile.h"
#include "ui/dialogs/UrlOpener.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class CMFCFriendlyStatusbar;
class CZtLogOptionsPaneDialog;
class CommandTable;
class MessagePresenter;
class QMutex;
class QWidget;
struct ProbeSettings;

// What the log commands need of the main window.
struct LogFileEnvironment {
    QWidget *window = nullptr;
    // The window's current message presenter (tests replace it).
    std::function<MessagePresenter &()> presenter;
    // Shows and activates the Log Options pane.
    std::function<void()> showLogPane;
    // Local time for the start lines.
    std::function<QDateTime()> clock = static_cast<QDateTime (*)()>(&QDateTime::currentDateTime);
    // Opens the log file in the desktop's program for it.
    UrlOpener opener;
    // The browse button's file dialog: the proposal in, the chosen path
    // out (empty when the user cancels).
    std::function<QString(const QString &proposal)> chooseFile;
    // The program folder, with its trailing separator.
    std::function<QString()> programFolder;
};

// The RTF log file's commands and state: start/stop, show, clear, the log
// path edit with its browse button, the log indicator and size panes with
// the purge, and the appends of the result writer. The logging flag and the
// path are the settings record's; the open file is held here. UI thread
// only.
class LogFileCommands : public LogSink {
public:
    LogFileCommands(ProbeSettings &settings, CZtLogOptionsPaneDialog &pane,
                    LogFileEnvironment environment);

    // Command handlers and state updates for StartLogging, ClearLog,
    // ShowLog, their Menu... twins and the status-bar double-click on the
    // LogSize pane (CommandId).
    void install(CommandTable &commands);

    void OnToggleLogging();
    void OnShowLog();
    void OnClearLog();
    void OnLogPathChange(const QString &text);
    void OnBrowse();

    // LogSink. Held fragments are written before any command of this class
    // uses the file, so no start line, clear or stop overtakes them.
    void AppendLogFragment(const QString &fragment) override;
    void holdEntries() override { m_holding = true; }
    void writeHeldEntries() override;

    // Once, at the frame's creation, after the settings were loaded.
    void OpenLogAtStartup();
    // At the frame's close.
    void closeLog();

    bool isLogOpen() const { return m_file.isOpen(); }

    // Tests answer the browse button's file dialog.
    void setFileChooser(std::function<QString(const QString &proposal)> chooser)
    {
        m_env.chooseFile = std::move(chooser);
    }
    // The platform's file-open dialog with the log's filters.
    static QString chooseWithDialog(QWidget *parent, const QString &proposal);

    // The pane's check box and path edit follow the state.
    void updatePaneControls();
    // Panes 903 and 905; 905 purges a log over its limit first.
    void OnUpdateLogIndicatorPane(CMFCFriendlyStatusbar &bar);
    void OnUpdateLogSizePane(CMFCFriendlyStatusbar &bar);

    // The file name the browse button proposes for an edit text.
    static QString browseProposal(const QString &editText, const QString &programFolder);

private:
    bool pathGiven() const;
    bool clearable() const;
    // Shows the reserved-extension box when the edit's text has one.
    bool IsReservedLogExtension();
    void WriteLogStartStamp();
    // Writes `fragments` as entries, opening the file again when needed;
    // a failure stops logging with a box.
    void appendEntries(const QStringList &fragments);
    // The held fragments, written now; holding goes on.
    void writeHeld();
    // A write failed: logging stops, with a box saying why.
    void stopAfterWriteFailure(int error);
    void stopLogging();
    // The purge of a log over its limit, from the size pane's refresh.
    void purge();
    void showClearFailure(int error);
    // The box text for a log that was not opened.
    QString openFailureText(RtfLogFile::OpenResult result, int systemFailureText) const;
    void showError(const QString &text, int caption);
    void setLogging(bool on);
    QString logPath() const;

    ProbeSettings &m_settings;
    CZtLogOptionsPaneDialog &m_pane;
    LogFileEnvironment m_env;
    RtfLogFile m_file;
    bool m_holding = false;
    QStringList m_held; // fragments kept while holding, oldest first
};
