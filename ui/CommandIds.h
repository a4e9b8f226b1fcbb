#pragma once

// Command, pane and bar ids of the main window: the numbers its menus,
// toolbars, accelerators and status bar are built from. One name per id.
namespace CommandId {
// Operations: toolbar buttons and their menu twins, and the report of the
// last one.
constexpr int Ping = 400;
constexpr int Lookup = 401;
constexpr int Trace = 402;
constexpr int OptionsButton = 405;
constexpr int MenuPing = 11000;
constexpr int MenuLookup = 11001;
constexpr int MenuTrace = 11002;
constexpr int SaveReport = 11031;

// Hosts toolbar.
constexpr int HostLabel = 502;
constexpr int HostCombo = 503;
constexpr int DeleteHost = 504;
constexpr int DeleteThisHost = 32865;
constexpr int DeleteAllHosts = 32866;

// Log toolbar and Log menu.
constexpr int StartLogging = 431;
constexpr int ClearLog = 432;
constexpr int ShowLog = 433;
constexpr int MenuStartLogging = 11011;
constexpr int MenuShowLog = 11012;
constexpr int MenuClearLog = 11013;

// Options panes.
constexpr int ShowHideAllOptions = 11016;
constexpr int TogglePingOptions = 314;
constexpr int ToggleOtherOptions = 316;
constexpr int ToggleLogOptions = 319;

// Help menu and application commands.
constexpr int AboutWinsock = 11019;
constexpr int Homepage = 11020;
constexpr int SendEmail = 11021;
constexpr int SystemTray = 11024;
constexpr int ResetGui = 1003;
constexpr int Customize = 126;
constexpr int AppAbout = 57664;
constexpr int AppExit = 57665;
constexpr int HelpFinder = 57667;
constexpr int ContextHelp = 57669;
constexpr int Help = 57670;
constexpr int DefaultHelp = 57671;

// View menu.
constexpr int ViewToolbars = 59392;
constexpr int ViewStatusBar = 59393;
constexpr int ViewGraph = 11030;
constexpr int AppLookWindows2000 = 210;
constexpr int AppLookOfficeXp = 211;
constexpr int AppLookWindowsXp = 212;
constexpr int AppLookOffice2003 = 213;
constexpr int AppLookVisualStudio2005 = 214;
constexpr int AppLookOffice2007Blue = 215;
constexpr int AppLookOffice2007Black = 216;
constexpr int AppLookOffice2007Silver = 217;
constexpr int AppLookOffice2007Aqua = 218;
constexpr int AppLookFirst = AppLookWindows2000;
constexpr int AppLookLast = AppLookOffice2007Aqua;

// Edit commands (Results pane, or the host box when it has the focus).
constexpr int FilePrint = 57607;
constexpr int EditClear = 57633;
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int EditSelectAll = 57642;
constexpr int EditUndo = 57643;

// Esc: a command that does nothing.
constexpr int Nothing = 32768;
} // namespace CommandId

// Status bar panes; a double-click on a pane issues the command of its id.
namespace PaneId {
constexpr int Status = 900;
constexpr int LogIndicator = 903;
constexpr int TextSize = 904;
constexpr int LogSize = 905;
} // namespace PaneId

// Bars and docking panes (the names they are saved under in the layout).
namespace BarId {
constexpr int ToolkitToolBar = 335;
constexpr int HostsToolBar = 336;
constexpr int LogToolBar = 338;
constexpr int DeleteHostMenu = 379;
constexpr int MainMenu = 128;
constexpr int ResultsPane = 133;
constexpr int GraphPane = 134;
constexpr int PingOptionsPane = 22;
constexpr int OtherOptionsPane = 26;
constexpr int LogOptionsPane = 27;
// User-defined toolbars: up to ten, ids 0xE828 to 0xE831.
constexpr int FirstUserToolBar = 0xE828;
constexpr int MaxUserToolBars = 10;
} // namespace BarId
