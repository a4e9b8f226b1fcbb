#include "ui/CMainFrame.h"

#include "engine/HostText.h"
#include "engine/ProbeController.h"
#include "output/ResultEventWriter.h"
#include "output/report/ReportRecorder.h"
#include "output/ResultWriter.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/HostHistory.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsPersistence.h"
#include "ui/AcceleratorTable.h"
#include "ui/AppIcon.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/dialogs/MessagePresenter.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/CustomizeDialog.h"
#include "ui/EditCommands.h"
#include "ui/EnterKeyFilter.h"
#include "ui/FocusRing.h"
#include "ui/HelpWindow.h"
#include "ui/HostHistoryCommands.h"
#include "ui/LayoutCrashGuard.h"
#include "ui/LogFileCommands.h"
#include "ui/MainMenu.h"
#include "ui/OperationCommands.h"
#include "ui/OptionsContainer.h"
#include "ui/PaneHeights.h"
#include "ui/ReportCommands.h"
#include "ui/ReportingEventSink.h"
#include "ui/SettingsTransferCommands.h"
#include "ui/ToolBars.h"
#include "ui/VisualLooks.h"
#include "ui/WorkspaceLayout.h"
#include "ui/dialogs/CHTMLAboutDialog.h"
#include "ui/graph/GraphPane.h"
#include "ui/dialogs/HtmlMessagePresenter.h"
#include "ui/options/CReRuzaOptionsPaneDialog.h"
#include "ui/options/CZtLogOptionsPaneDialog.h"
#include "ui/options/CZtOtherOptionsPaneDialog.h"
#include "ui/options/ComboHostListView.h"
#include "ui/tray/DesktopSwitches.h"
#include "ui/tray/EditBalloonTip.h"
#include "ui/tray/SystemTray.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>

namespace {

// How the Results and Graph panes share the window's width at first: half
// each, which at the first window's width holds a ping's rows on the left
// and every column of the per-hop table on the right.
constexpr int ResultsPaneShare = 1;
constexpr int GraphPaneShare = 1;
// The window's normal size before any layout was saved (it opens
// maximised), on a screen with room for it.
constexpr QSize DefaultWindowSize(1024, 720);
// Of a smaller screen the window takes at most this part, which leaves
// room for a window manager's frame and panels.
constexpr double MostOfSmallScreen = 0.9;

QSize defaultWindowSize(const QScreen *screen)
{
    if (!screen)
        return DefaultWindowSize;
    return DefaultWindowSize.boundedTo(screen->availableSize() * MostOfSmallScreen);
}

// The frame's commands shown in the Results pane's context menu, with the
// texts that menu gives them.
struct PaneMenuCommand {
    int id;
    int textString;
};
constexpr PaneMenuCommand PaneMenuCommands[] = {
    {CommandId::MenuPing, StringId::MenuPing},
    {CommandId::MenuLookup, StringId::MenuLookup},
    {CommandId::MenuTrace, StringId::MenuTrace},
    {CommandId::SaveReport, StringId::MenuSaveReport},
    {CommandId::MenuStartLogging, StringId::MenuContextStartLogging},
    {CommandId::MenuShowLog, StringId::MenuContextShowLog},
    {CommandId::MenuClearLog, StringId::MenuClearLog},
    {CommandId::ShowHideAllOptions, StringId::MenuShowAllOptions},
    {CommandId::HelpFinder, StringId::MenuHelpTopics},
    {CommandId::AppExit, StringId::MenuExit},
};

} // namespace

CMainFrame::CMainFrame(const QString &productVersion, QWidget *parent)
    : QMainWindow(parent), m_store(productVersion), m_presenter(std::make_unique<HtmlMessagePresenter>()),
      m_urlOpener(desktopUrlOpener()), m_programFolder(::programFolder()), m_commands(std::make_unique<CommandTable>())
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(loadString(StringId::MainFrameTitle));
    setWindowIcon(AppIcon::icon());

    // The pane exists before the writer that writes into it; its dock comes
    // with the other docking windows in Create().
    m_results = new CStatusViewPane(this);
    m_results->setObjectName(QStringLiteral("ResultsView"));
    FocusRing::attach(m_results->focusProxy());
    m_echoService = std::make_unique<platform::EchoService>();
    m_writer = std::make_unique<ResultWriter>(m_results->resultsSink(), nullptr);
    m_eventWriter = std::make_unique<ResultEventWriter>(*m_writer);
    m_reportRecorder = std::make_unique<ReportRecorder>();
    m_reportingSink = std::make_unique<ReportingEventSink>(*m_eventWriter, *m_reportRecorder);
    m_controller = std::make_unique<ProbeController>(*this, *m_reportingSink, *m_echoService);

    m_looks = std::make_unique<VisualLooks>(*this);
}

CMainFrame::~CMainFrame()
{
    // Any worker still running reports into the bars and the pane: let it
    // end while they all exist.
    m_controller->closeRunningOperations();
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        disconnect(dispatcher, nullptr, this, nullptr);
    if (m_helpWindow)
        delete m_helpWindow;
}

bool CMainFrame::Create()
{
    removeWriteLeftovers();
    OnApplicationLook(m_store.applicationLook(VisualLooks::DefaultLook));

    m_menu = std::make_unique<MainMenu>(*m_commands, this);
    m_toolBars = new ToolBars(*this, *m_commands, *m_menu);
    createStatusBar();
    setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    createDockingWindows();
    createOptionPanes();

    registerCommands();
    AcceleratorTable::install(this, *m_commands);
    // Through the command, so Enter cannot start a ping while the Ping
    // command is disabled (a trace or lookup runs).
    m_enterKey = std::make_unique<EnterKeyFilter>(
        *this, [this] { return m_toolBars->hostBoxWidget(); }, [this] { m_commands->issue(CommandId::Ping); });

    // The Results pane's text set-up and the start banner.
    m_results->setPurgeLimitMB(m_controller->settings().m_nPurgeResultsMB);
    m_writer->AppendResult(loadString(StringId::StartBanner), QString(), TextStyle::Plain);
    // The socket layer's start-up line and the local host's name and
    // addresses (a failure is only a line in the Results pane).
    m_controller->StartNetworking();

    // Once its bars and panes exist, so that it is not below what they need
    // (a window grown by its layout before its first show has no normal
    // size to go back to from maximised).
    resize(defaultWindowSize(screen()).expandedTo(minimumSizeHint()));
    m_layout = std::make_unique<WorkspaceLayout>(*this, *m_toolBars, [this] { dockPanesDefault(); });
    m_pristineLayout = m_layout->save();

    // Command states are refreshed whenever the event loop runs dry, as the
    // menus and bars of a desktop program are.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CMainFrame::RefreshBars);
    // Every write changes the text size; the other panes follow at the
    // refresh when the event loop runs dry.
    connect(m_results, &CStatusViewPane::sizeChanged, this, &CMainFrame::updateTextSizePane);
    RefreshBars();
    return true;
}

void CMainFrame::restoreWorkspace()
{
    if (LayoutCrashGuard::wasInterrupted()) {
        // The last start ended while applying a saved layout: this one
        // keeps the layout just built and drops the saved ones.
        m_store.setLayout(WorkspaceStore::Section::Workspace, QByteArray());
        m_store.setLayout(WorkspaceStore::Section::GUIRecovery, QByteArray());
        LayoutCrashGuard::disarm();
        m_controller->setStatus(loadString(StringId::StatusLayoutSkipped));
    } else {
        // An unreadable saved layout leaves the one just built.
        if (m_layout->restore(m_store.layout(WorkspaceStore::Section::Workspace), true))
            m_paneHeights->keepHeightsAtFirstShow();
    }
}

bool CMainFrame::CheckWorkspaceVersion()
{
    return m_store.CheckWorkspaceVersion(m_pristineLayout, m_layout->save());
}

void CMainFrame::createStatusBar()
{
    m_statusBar = new CMFCFriendlyStatusbar(this);
    setStatusBar(m_statusBar);
    connect(m_statusBar, &CMFCFriendlyStatusbar::paneDoubleClicked, m_commands.get(), &CommandTable::issue);
}

void CMainFrame::createDockingWindows()
{
    m_resultsDock = new QDockWidget(loadString(StringId::ResultsPaneCaption), this);
    m_resultsDock->setObjectName(QStringLiteral("ResultsPane"));
    m_resultsDock->setProperty("paneId", BarId::ResultsPane);
    m_resultsDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_resultsDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                               | QDockWidget::DockWidgetFloatable);
    m_resultsDock->setWidget(m_results);

    createGraphPane();
    m_options = new OptionsContainer(*this, *m_commands);
    m_paneHeights = new PaneHeights(*this, *m_graphDock, *m_options);
    dockPanesDefault();
}

void CMainFrame::createGraphPane()
{
    m_graph = new GraphPane(this);
    m_graphDock = new QDockWidget(loadString(StringId::GraphPaneCaption), this);
    m_graphDock->setObjectName(QStringLiteral("GraphPane"));
    m_graphDock->setProperty("paneId", BarId::GraphPane);
    m_graphDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_graphDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                             | QDockWidget::DockWidgetFloatable);
    m_graphDock->setWidget(m_graph);
    FocusRing::attach(m_graph->statisticsTable());
    // The samples go to the pane whether it is shown or not, so it is
    // complete when the user opens it; it draws only while shown.
    const ProbeSettings &settings = m_controller->settings();
    connect(m_controller.get(), &ProbeController::probeSamples, m_graph,
            [this, &settings](const QList<ProbeSample> &samples) {
                m_graph->setHistory(std::chrono::minutes(settings.m_nGraphMinutes.load()));
                m_graph->addSamples(samples);
            });
    connect(m_controller.get(), &ProbeController::routeChanged, m_graph, &GraphPane::markRouteChange);
}

void CMainFrame::createOptionPanes()
{
    ProbeSettings &settings = m_controller->settings();
    m_pingOptions = new CReRuzaOptionsPaneDialog(settings);
    m_logOptions = new CZtLogOptionsPaneDialog(settings);
    m_otherOptions = new CZtOtherOptionsPaneDialog(settings);
    m_options->setPaneContent(m_options->pingOptions(), m_pingOptions);
    m_options->setPaneContent(m_options->logOptions(), m_logOptions);
    m_options->setPaneContent(m_options->otherOptions(), m_otherOptions);

    // The stored settings, before the Results pane is set up and anything
    // is written; then the log, so that the start banner goes into it.
    loadSettingsIntoPanes();
    m_controller->setHostText(loadStartHostName(m_settingsStore));
    createLogAndTransfer();
    m_log->OpenLogAtStartup();

    // The history reads the list while bars are being rebuilt (command
    // states), so it must not trigger FindHostCombo's move back to Hosts.
    m_hostListView = std::make_unique<ComboHostListView>(
        [this] { return m_toolBars ? m_toolBars->hostBoxWidget() : nullptr; });
    m_hostHistory = std::make_unique<HostHistory>(*m_hostListView, m_settingsStore, settings);
    m_hostCommands = std::make_unique<HostHistoryCommands>(
        *m_hostHistory, settings,
        HostHistoryCommands::Environment{this, [this]() -> MessagePresenter & { return *m_presenter; },
                                         [this] { m_controller->setHostText(QString()); }});
    connect(m_otherOptions, &CZtOtherOptionsPaneDialog::autosortClicked, this,
            [this] { m_hostCommands->OnAutosort(); });
    connect(m_otherOptions, &CZtOtherOptionsPaneDialog::warnBeforeDeleteClicked, this,
            [this] { m_hostCommands->OnWarnBeforeDelete(); });
    connect(m_otherOptions, &CZtOtherOptionsPaneDialog::resetGuiClicked, this,
            [this] { m_commands->issue(CommandId::ResetGui); });

    m_tray = new SystemTray(this, AppIcon::icon(), this);
    connect(m_tray, &SystemTray::trayIconRemoved, this, &CMainFrame::RefreshBars);
    connect(m_tray, &SystemTray::trayUnavailable, this, [this](const QString &reason) {
        m_controller->setStatus(reason);
        RefreshBars();
    });
}

void CMainFrame::loadSettingsIntoPanes()
{
    LoadSettings(m_controller->settings(), m_settingsStore);
    m_pingOptions->showSettings();
    m_logOptions->showSettings();
    m_otherOptions->showSettings();
}

void CMainFrame::createLogAndTransfer()
{
    const auto presenter = [this]() -> MessagePresenter & { return *m_presenter; };
    const auto folder = [this] { return m_programFolder; };

    LogFileEnvironment log;
    log.window = this;
    log.presenter = presenter;
    log.showLogPane = [this] {
        QDockWidget *pane = m_options->logOptions();
        pane->show();
        pane->raise();
        pane->activateWindow();
        m_logOptions->logPathEdit()->setFocus();
    };
    log.opener = [this](const QUrl &url) { return m_urlOpener(url); };
    log.chooseFile = [this](const QString &proposal) { return LogFileCommands::chooseWithDialog(this, proposal); };
    log.programFolder = folder;
    m_log = std::make_unique<LogFileCommands>(m_controller->settings(), *m_logOptions,
                                              std::move(log));
    m_writer->setLogSink(m_log.get());

    m_reports = std::make_unique<ReportCommands>(
        *m_reportRecorder, ReportCommands::Environment{this, presenter, [this] { return ReportCommands::askPath(this); },
                                                       [this] { return m_graph->chartPng(); }});
    m_commands->setHandler(CommandId::SaveReport, [this] { m_reports->OnSaveReport(); });
    m_commands->setUpdate(CommandId::SaveReport, [this](CommandState &state) { state.enabled = m_reports->canSave(); });

    m_transfer = std::make_unique<SettingsTransferCommands>(SettingsTransferCommands::Environment{
        this, presenter, folder, [this] { saveCurrentState(); }, [this] { takeOverImportedSettings(); }});
    m_otherOptions->setProgramFolder(QDir::toNativeSeparators(m_programFolder));
    connect(m_otherOptions, &CZtOtherOptionsPaneDialog::exportSettingsClicked, this, [this] {
        m_transfer->OnExportSettings();
        checkImportSoon();
        RefreshBars();
    });
    connect(m_otherOptions, &CZtOtherOptionsPaneDialog::importSettingsClicked, this, [this] {
        m_transfer->OnImportSettings();
        checkImportSoon();
        RefreshBars();
    });
}

void CMainFrame::takeOverImportedSettings()
{
    // The log keeps its state: the flag and the path come from the store,
    // the open file stays as it is.
    loadSettingsIntoPanes();
    CheckWorkspaceVersion();
    // The imported layout and look are shown now; otherwise the close would
    // store the old ones over them.
    keepingPlacement([this] { m_layout->restore(m_store.layout(WorkspaceStore::Section::Workspace), false); });
    m_looks->apply(m_store.applicationLook(currentLook()));
    m_hostHistory->LoadHostList();
    RefreshBars();
}

void CMainFrame::saveCurrentState()
{
    SaveSettings(m_controller->settings(), m_settingsStore);
    saveLastHost(m_settingsStore, hostBoxText());
    if (m_layout)
        m_store.setLayout(WorkspaceStore::Section::Workspace, m_layout->save());
}

void CMainFrame::reportUnsavedSettings()
{
    const SettingsStore::SaveOutcome outcome = SettingsStore::saveAll();
    if (outcome.saved)
        return;
    ShowMessage(loadString(StringId::CaptionSettingsNotSaved),
                formatString(loadString(StringId::MsgSettingsNotSaved),
                             {QDir::toNativeSeparators(outcome.fileName), outcome.cause}),
                MessageKind::Warning);
}

void CMainFrame::removeWriteLeftovers()
{
    SettingsStore::removeLeftovers();
    removeLeftoverExportFiles(exportFilePath(m_programFolder));
}

void CMainFrame::setProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    if (m_otherOptions)
        m_otherOptions->setProgramFolder(QDir::toNativeSeparators(folder));
    checkImportSoon();
}

void CMainFrame::loadHostHistory()
{
    m_hostHistory->LoadHostList();
    m_hostHistory->selectLastHost(loadLastHost(m_settingsStore));
}

void CMainFrame::dockPanesDefault()
{
    m_resultsDock->setFloating(false);
    addDockWidget(Qt::LeftDockWidgetArea, m_resultsDock);
    m_resultsDock->show();
    // Beside the Results pane, to its right.
    m_graphDock->setFloating(false);
    splitDockWidget(m_resultsDock, m_graphDock, Qt::Horizontal);
    m_graphDock->show();
    m_options->dockDefault();
    resizeDocks({m_resultsDock, m_graphDock}, {ResultsPaneShare, GraphPaneShare}, Qt::Horizontal);
}

void CMainFrame::registerCommands()
{
    using namespace CommandId;
    CommandTable &commands = *m_commands;

    OperationCommands::Handlers operations;
    operations.ping = [this] { OnPing(); };
    operations.lookup = [this] {
        // A new lookup's report names the host as typed.
        if (!m_controller->state().anyOperation())
            m_reportRecorder->expectLookup(HostText::NormalizeHostText(hostBoxText()));
        m_controller->OnLookup();
        RefreshBars();
    };
    operations.trace = [this] {
        recordRunOptions(true);
        m_controller->OnTrace();
        RefreshBars();
    };
    OperationCommands::install(commands, *m_controller, operations);
    EditCommands::install(commands, *m_results, *this);

    commands.setHandler(AppExit, [this] { close(); });
    commands.setHandler(Nothing, [] {});
    for (int id : {HelpFinder, ContextHelp, Help, DefaultHelp})
        commands.setHandler(id, [this] { OnHelpTopics(); });
    commands.setHandler(Homepage, [this] { OnHomepage(); });
    commands.setHandler(SendEmail, [this] { OnSendEmail(); });
    commands.setHandler(ResetGui, [this] { OnResetGui(); });
    commands.setHandler(AboutWinsock, [this] { m_controller->ShowWinsockInformation(); });
    commands.setHandler(Customize, [this] { OnCustomize(); });
    commands.setHandler(AppAbout, [this] { OnAppAbout(); });
    commands.setHandler(CommandId::SystemTray, [this] { m_tray->OnSystemTray(); });
    commands.setHandler(DeleteThisHost, [this] { m_hostCommands->OnDeleteThisHost(); });
    commands.setUpdate(DeleteThisHost, [this](CommandState &state) {
        state.enabled = m_hostHistory->shownHostListed();
        state.text = m_hostCommands->deleteThisHostText();
    });
    commands.setHandler(DeleteAllHosts, [this] { m_hostCommands->OnDeleteAllHosts(); });
    commands.setUpdate(DeleteAllHosts, [this](CommandState &state) { state.enabled = m_hostHistory->hasHosts(); });
    commands.setHandler(DeleteHost, [this] { m_hostCommands->OnDeleteHostButton(); });
    commands.setUpdate(DeleteHost, [this](CommandState &state) {
        state.enabled = m_hostHistory->hasHosts();
        state.text = m_hostCommands->deleteHostButtonText();
    });
    for (int id = AppLookFirst; id <= AppLookLast; ++id) {
        commands.setHandler(id, [this, id] { OnApplicationLook(id); });
        commands.setUpdate(id, [this, id](CommandState &state) { state.checked = currentLook() == id; });
    }
    commands.setHandler(ViewStatusBar, [this] { m_statusBar->setVisible(m_statusBar->isHidden()); });
    commands.setUpdate(ViewStatusBar, [this](CommandState &state) { state.checked = !m_statusBar->isHidden(); });
    // As an options pane's command: hide it, or show it and bring it forward.
    commands.setHandler(ViewGraph, [this] {
        if (OptionsContainer::isOpen(m_graphDock)) {
            m_graphDock->hide();
        } else {
            m_graphDock->show();
            m_graphDock->raise();
        }
    });
    commands.setUpdate(ViewGraph, [this](CommandState &state) {
        state.enabled = true;
        state.checked = OptionsContainer::isOpen(m_graphDock);
    });
    m_log->install(commands);
    // Status-bar double-click on the size pane: Clear All Text in the pane.
    commands.setHandler(PaneId::TextSize, [this] { m_results->OnEditClear(); });
    // The label is always disabled; it draws in its own colour anyway.
    commands.setUpdate(HostLabel, [](CommandState &state) { state.enabled = false; });
    commands.setUpdate(HostCombo, [](CommandState &state) { state.enabled = true; });

    for (const PaneMenuCommand &item : PaneMenuCommands)
        m_results->setFrameAction(item.id, commands.createPlacement(item.id, loadString(item.textString), this));

    connect(m_menu->toolbarsPopup(), &QMenu::aboutToShow, this,
            [this] { fillToolbarsMenu(m_menu->toolbarsPopup()); });
}

void CMainFrame::fillToolbarsMenu(QMenu *menu)
{
    menu->clear();
    for (CZtMFCToolBar *bar : m_toolBars->allBars())
        menu->addAction(bar->toggleViewAction());
    menu->addSeparator();
    menu->addAction(m_resultsDock->toggleViewAction());
    menu->addAction(m_graphDock->toggleViewAction());
    for (QDockWidget *pane : m_options->panes())
        menu->addAction(pane->toggleViewAction());
    menu->addSeparator();
    menu->addAction(m_commands->createPlacement(CommandId::Customize, loadString(StringId::CustomizeLabel), menu));
}

QMenu *CMainFrame::createPopupMenu()
{
    auto *menu = new QMenu(this);
    fillToolbarsMenu(menu);
    return menu;
}

QComboBox *CMainFrame::FindHostCombo()
{
    return m_toolBars ? m_toolBars->FindHostCombo() : nullptr;
}

void CMainFrame::setMessagePresenter(std::unique_ptr<MessagePresenter> presenter)
{
    m_presenter = std::move(presenter);
}

void CMainFrame::setUrlOpener(UrlOpener opener)
{
    m_urlOpener = opener;
    m_results->setLinkOpener(std::move(opener));
}

void CMainFrame::OnPing()
{
    recordRunOptions(false);
    m_controller->OnPing();
    RefreshBars();
}

void CMainFrame::recordRunOptions(bool trace)
{
    // Only a command that starts a run: a press that cancels one keeps the
    // options it started with.
    if (!m_controller->state().anyOperation())
        m_reportRecorder->setOptions(ReportCommands::optionsOf(m_controller->settings(), trace));
}

void CMainFrame::OnApplicationLook(int id)
{
    m_looks->apply(id);
    m_store.setApplicationLook(id);
}

int CMainFrame::currentLook() const
{
    return m_looks->current();
}

void CMainFrame::OnResetGui()
{
    keepingPlacement([this] {
        setUpdatesEnabled(false);
        if (!m_layout->restore(m_store.layout(WorkspaceStore::Section::GUIRecovery), false))
            m_layout->applyDefault();
        setUpdatesEnabled(true);
    });
    repaint();
    m_store.setLayout(WorkspaceStore::Section::Workspace, m_layout->save());
    // The host box may have been rebuilt on its default bar.
    m_hostHistory->LoadHostList();
    ShowMessage(loadString(StringId::ResetGui), loadString(StringId::MsgGuiReset), MessageKind::Information);
}

void CMainFrame::keepingPlacement(const std::function<void()> &changeLayout)
{
    // The window keeps its place: only bars and panes change.
    const QRect placement = geometry();
    changeLayout();
    if (geometry() != placement && !isMaximized() && !isFullScreen())
        setGeometry(placement);
}

void CMainFrame::OnCustomize()
{
    CustomizeDialog dialog(*m_toolBars, this);
    dialog.setResetConfirmation([this](QWidget *parent) {
        return m_presenter->askConfirmation(parent, loadString(StringId::CustomizeTitle),
                                            loadString(StringId::CustomizeResetAllConfirm), MessageKind::Warning,
                                            false)
            == ConfirmAnswer::Ok;
    });
    dialog.exec();
    RefreshBars();
}

void CMainFrame::OnHomepage()
{
    m_urlOpener(QUrl(loadString(StringId::MakerWebAddress)));
}

void CMainFrame::OnSendEmail()
{
    m_urlOpener(QUrl(loadString(StringId::MakerEmailAddress)));
}

void CMainFrame::OnAppAbout()
{
    CHTMLAboutDialog about(AboutActions{m_urlOpener, [this] { OnHelpTopics(); }}, this);
    about.exec();
}

void CMainFrame::OnHelpTopics()
{
    // A window of its own, not a child of the frame: the frame's modal
    // boxes (About's Help button) do not block it.
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(nullptr);
    m_helpWindow->showContents();
}

QString CMainFrame::hostBoxText() const
{
    QComboBox *combo = const_cast<CMainFrame *>(this)->FindHostCombo();
    return combo ? combo->currentText().section(QLatin1Char('\n'), 0, 0) : QString();
}

void CMainFrame::ReturnFocusToHostBox()
{
    QComboBox *combo = FindHostCombo();
    if (!combo)
        return;
    combo->setFocus();
    // Caret at the start, which scrolls the start of the text into view.
    combo->lineEdit()->setCursorPosition(0);
}

void CMainFrame::ShowMessage(const QString &caption, const QString &text, MessageKind kind)
{
    m_presenter->showMessage(this, caption, text, kind);
}


void CMainFrame::showPlainMessage(const QString &text, PlainBoxIcon icon)
{
    m_presenter->showPlainMessage(this, text, icon);
}

bool CMainFrame::BalloonTipsEnabled() const
{
    return DesktopSwitches::BalloonTipsEnabled();
}

bool CMainFrame::showHostBoxBalloon(const QString &title, const QString &text)
{
    QComboBox *combo = FindHostCombo();
    return combo && combo->lineEdit() && EditBalloonTip::showBalloon(combo->lineEdit(), title, text);
}

bool CMainFrame::showAlertBalloon(const QString &title, const QString &text)
{
    // On the host box, which names what the alert is about.
    return showHostBoxBalloon(title, text);
}

void CMainFrame::RefreshBars()
{
    if (!m_toolBars)
        return;
    // The purge limit follows the setting, which the options pane changes.
    m_results->setPurgeLimitMB(m_controller->settings().m_nPurgeResultsMB);
    updateImportButton();
    if (m_log)
        m_log->updatePaneControls();
    m_commands->updateAll();
    updateStatusPanes();
}

void CMainFrame::updateImportButton()
{
    if (!m_otherOptions || (m_importChecked.isValid() && !m_importChecked.hasExpired(ImportCheckIntervalMs)))
        return;
    m_otherOptions->updateImportButton();
    m_importChecked.start();
}

void CMainFrame::updateStatusPanes()
{
    if (!m_statusBar)
        return;
    m_statusBar->setPaneText(PaneId::Status, formatString(loadString(StringId::StatusPaneFormat),
                                                          {loadString(StringId::StatusPaneLabel),
                                                           m_controller->statusText()}));
    updateTextSizePane();
    if (m_log) {
        m_log->OnUpdateLogIndicatorPane(*m_statusBar);
        m_log->OnUpdateLogSizePane(*m_statusBar);
    }
}

void CMainFrame::updateTextSizePane()
{
    if (!m_statusBar)
        return;
    m_statusBar->setPaneText(PaneId::TextSize, m_results->sizePaneText());
    m_statusBar->setPaneBackground(PaneId::TextSize, m_results->sizePaneColor());
    m_statusBar->setPaneToolTip(PaneId::TextSize, m_results->sizePaneToolTip());
}

void CMainFrame::AddHostOnUse(const QString &host)
{
    m_hostHistory->AddHostOnUse(host);
}

void CMainFrame::beep()
{
    QApplication::beep();
}

void CMainFrame::setMainWindowTitle(const QString &title)
{
    setWindowTitle(title);
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    m_controller->closeRunningOperations();
    saveCurrentState();
    reportUnsavedSettings();
    // The echo handles went with the workers.
    m_controller->cleanupWinsock();
    if (m_log)
        m_log->closeLog();
    if (m_helpWindow)
        m_helpWindow->close();
    event->accept();
}
