#pragma once

#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/CMainFrame.h"
#include "ui/HelpWindow.h"
#include "ui/graph/GraphPane.h"
#include "ui/results/CStatusViewPane.h"

#include <QApplication>
#include <QDockWidget>

// The main window's panes as a test reaches them: by the object names the
// frame gives them, as any code outside the frame would.
inline CStatusViewPane &resultsPane(CMainFrame &frame)
{
    return *frame.findChild<CStatusViewPane *>(QStringLiteral("ResultsView"));
}

inline QDockWidget *resultsDock(CMainFrame &frame)
{
    return frame.findChild<QDockWidget *>(QStringLiteral("ResultsPane"));
}

inline GraphPane &graphPane(CMainFrame &frame)
{
    return *frame.findChild<GraphPane *>(QStringLiteral("GraphView"));
}

inline QDockWidget *graphDock(CMainFrame &frame)
{
    return frame.findChild<QDockWidget *>(QStringLiteral("GraphPane"));
}

inline CMFCFriendlyStatusbar &statusPanes(CMainFrame &frame)
{
    return *frame.findChild<CMFCFriendlyStatusbar *>(QStringLiteral("StatusBar"));
}

// The help window is a window of its own, not the frame's child. Null until
// a help command opened it.
inline HelpWindow *helpWindow(CMainFrame &)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("HelpWindow"))
            return qobject_cast<HelpWindow *>(window);
    }
    return nullptr;
}
