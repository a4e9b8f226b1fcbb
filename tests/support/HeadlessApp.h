#pragma once

// The Qt application class of a test or benchmark main, chosen by its build
// (tests/support and bench/support CMakeLists.txt): RERUZA_APP_CORE for an
// event loop that workers and the resolver report through, RERUZA_APP_GUI for
// QTextDocument and its fonts, RERUZA_APP_WIDGETS for windows, panes and
// dialogs.

#if defined(RERUZA_APP_WIDGETS)
#include <QApplication>
#include <QStandardPaths>
using HeadlessApplication = QApplication;
#elif defined(RERUZA_APP_GUI)
#include <QGuiApplication>
using HeadlessApplication = QGuiApplication;
#elif defined(RERUZA_APP_CORE)
#include <QCoreApplication>
using HeadlessApplication = QCoreApplication;
#else
#error "define RERUZA_APP_CORE, RERUZA_APP_GUI or RERUZA_APP_WIDGETS"
#endif

// Before the application object: fonts and windows without a display, and
// whatever widgets store in Qt's test locations, never in the user's own.
inline void prepareHeadless()
{
#if !defined(RERUZA_APP_CORE)
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if defined(RERUZA_APP_WIDGETS)
    QStandardPaths::setTestModeEnabled(true);
#endif
}
