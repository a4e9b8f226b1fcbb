#pragma once

#include "engine/FrameInterface.h"
#include "settings/SettingsStore.h"
#include "ui/HelpWindow.h"
#include "ui/WorkspaceStore.h"
#include "ui/dialogs/UrlOpener.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class CMFCFriendlyStatusbar;
class CReRuzaOptionsPaneDialog;
class CZtLogOptionsPaneDialog;
class CZtOtherOptionsPaneDialog;
class ComboHostListView;
class HostHistory;
class HostHistoryCommands;
class LogFileCommands;
class SettingsTransferCommands;
class SystemTray;
class CStatusViewPane;
class CommandTable;
class EnterKeyFilter;
class GraphPane;
class MainMenu;
class MessagePresenter;
class OptionsContainer;
class PaneHeights;
class ProbeController;
class QComboBox;
class QDockWidget;
class ReportCommands;
class ReportRecorder;
class ReportingEventSink;
class ResultEventWriter;
class ResultWriter;
class ToolBars;
class VisualLooks;
class WorkspaceLayout;
namespace platform {
class EchoService;
}

// The main window. It owns the probe controller with the settings record
// and operation state, the result writer and the echo service, and puts
// together the parts of the shell: menu, toolbars, status bar, Results pane
// and options container, looks, saved layout and help. The engine reaches it
// through FrameInterface. UI thread only.
//
// Life: construct, Create() (bars and panes, in the start-up order), the
// version check and the saved layout (restoreWorkspace), show; the close
// request waits for running operations, saves settings and layout, and says
// so in a box when they could not be written.
class CMainFrame : public QMainWindow, public FrameInterface {
    Q_OBJECT
public:
    // `productVersion` decides whether a stored layout belongs to this
    // version (CheckWorkspaceVersion).
    explicit CMainFrame(const QString &productVersion, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The frame's creation: the temporary files a save or an export cut
    // short left behind removed, then menu bar, toolbars, status bar,
    // docking panes, the look, the start banner. False after its "Startup
    // Error" box.
    bool Create();

    // Whether the stored layout belongs to this version; if not, the stored
    // layouts are replaced by this start's (see WorkspaceStore). Asked
    // before restoreWorkspace(), so another version's layout is never shown.
    bool CheckWorkspaceVersion();
    // Applies the saved "Workspace" layout, window placement included, when
    // it verifies.
    void restoreWorkspace();

    // The remembered hosts into the host box, the last one used selected.
    void loadHostHistory();

    ProbeController &controller() { return *m_controller; }
    CommandTable &commands() { return *m_commands; }
    ToolBars &toolBars() { return *m_toolBars; }
    OptionsContainer &options() { return *m_options; }
    WorkspaceLayout &workspaceLayout() { return *m_layout; }
    WorkspaceStore &workspaceStore() { return m_store; }
    ResultWriter &resultWriter() { return *m_writer; }
    LogFileCommands &logCommands() { return *m_log; }
    SettingsTransferCommands &settingsTransfer() { return *m_transfer; }
    ReportCommands &reportCommands() { return *m_reports; }
    SystemTray &systemTray() { return *m_tray; }

    // The host box wherever the user put it (see ToolBars::FindHostCombo).
    QComboBox *FindHostCombo();

    // Seams: the modal boxes and the desktop's "open" of addresses.
    void setMessagePresenter(std::unique_ptr<MessagePresenter> presenter);
    void setUrlOpener(UrlOpener opener);
    // The program folder (export file, log browse proposal); by default
    // the executable's folder when writable, else the per-user data folder.
    void setProgramFolder(const QString &folder);
    QString programFolder() const { return m_programFolder; }

    // Commands.
    void OnPing();
    void OnApplicationLook(int id);
    int currentLook() const;
    void OnResetGui();
    void OnCustomize();
    void OnHomepage();
    void OnSendEmail();
    void OnHelpTopics();
    void OnAppAbout();

    // FrameInterface
    QString hostBoxText() const override;
    void ReturnFocusToHostBox() override;
    void ShowMessage(const QString &caption, const QString &text, MessageKind kind) override;
    void showPlainMessage(const QString &text, PlainBoxIcon icon) override;
    bool BalloonTipsEnabled() const override;
    bool showHostBoxBalloon(const QString &title, const QString &text) override;
    bool showAlertBalloon(const QString &title, const QString &text) override;
    void RefreshBars() override;
    void AddHostOnUse(const QString &host) override;
    void beep() override;
    void setMainWindowTitle(const QString &title) override;

    // The bars' context menu: every bar and pane, then Customize...
    QMenu *createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Before a Ping or Trace that starts a run: the options its report names.
    void recordRunOptions(bool trace);
    void createStatusBar();
    void createDockingWindows();
    void createGraphPane();
    void createOptionPanes();
    void dockPanesDefault();
    void registerCommands();
    void fillToolbarsMenu(QMenu *menu);
    void updateStatusPanes();
    void updateTextSizePane();
    // The Import button follows whether the export file exists, which can
    // change behind the program's back; looking costs a file system call,
    // too dear for every time the event loop runs dry: at most every
    // ImportCheckInterval, and at the next refresh after an export, an
    // import or a new program folder (checkImportSoon).
    void updateImportButton();
    void checkImportSoon() { m_importChecked.invalidate(); }
    static constexpr qint64 ImportCheckIntervalMs = 500;
    void createLogAndTransfer();
    // LoadSettings into the record and the three panes.
    void loadSettingsIntoPanes();
    // Settings, last host and layout into the store (at the close, and
    // before an export).
    void saveCurrentState();
    // The box that says the settings were not saved, and why, when the
    // store cannot be written.
    void reportUnsavedSettings();
    // Temporary files of the settings store and of the export that a kill
    // during their write left in their folders.
    void removeWriteLeftovers();
    // Runs a change of bars and panes with the window kept where it is.
    void keepingPlacement(const std::function<void()> &changeLayout);
    // After an import: settings, layout and host list from the store.
    void takeOverImportedSettings();

    WorkspaceStore m_store;
    SettingsStore m_settingsStore;
    std::unique_ptr<MessagePresenter> m_presenter;
    UrlOpener m_urlOpener;
    QString m_programFolder;
    QElapsedTimer m_importChecked; // since the Import button last looked for the export file

    // Widgets are owned by Qt's parent tree; these point into it.
    CStatusViewPane *m_results = nullptr;
    QDockWidget *m_resultsDock = nullptr;
    GraphPane *m_graph = nullptr;
    QDockWidget *m_graphDock = nullptr;
    CMFCFriendlyStatusbar *m_statusBar = nullptr;
    OptionsContainer *m_options = nullptr;
    PaneHeights *m_paneHeights = nullptr;
    ToolBars *m_toolBars = nullptr;
    CReRuzaOptionsPaneDialog *m_pingOptions = nullptr;
    CZtLogOptionsPaneDialog *m_logOptions = nullptr;
    CZtOtherOptionsPaneDialog *m_otherOptions = nullptr;
    SystemTray *m_tray = nullptr;
    QPointer<HelpWindow> m_helpWindow;

    std::unique_ptr<CommandTable> m_commands;
    std::unique_ptr<MainMenu> m_menu;
    std::unique_ptr<VisualLooks> m_looks;
    std::unique_ptr<WorkspaceLayout> m_layout;
    std::unique_ptr<EnterKeyFilter> m_enterKey;
    // The layout the creation built, before the saved one was applied.
    QByteArray m_pristineLayout;

    // Made with the panes, after the writer; declared first so that it goes
    // last, after the controller's workers have written their last lines.
    std::unique_ptr<LogFileCommands> m_log;
    std::unique_ptr<SettingsTransferCommands> m_transfer;
    std::unique_ptr<ReportCommands> m_reports;

    // Declared in construction order; the controller goes first on
    // destruction, while the writer and the pane it writes to still exist
    // (the pane is a child widget, deleted after all members).
    std::unique_ptr<platform::EchoService> m_echoService;
    std::unique_ptr<ResultWriter> m_writer;
    std::unique_ptr<ResultEventWriter> m_eventWriter; // the controller's events into m_writer
    std::unique_ptr<ReportRecorder> m_reportRecorder;    // the last run's report, from the same events
    std::unique_ptr<ReportingEventSink> m_reportingSink; // the controller's sink: both of them
    std::unique_ptr<ProbeController> m_controller;
    // After the controller: they refer to its settings and state.
    std::unique_ptr<ComboHostListView> m_hostListView;
    std::unique_ptr<HostHistory> m_hostHistory;
    std::unique_ptr<HostHistoryCommands> m_hostCommands;
};
