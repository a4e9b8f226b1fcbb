#include "FrameRig.h"

#include "ui/CommandIds.h"
#include "ui/OptionsContainer.h"
#include "ui/WorkspaceLayout.h"
#include "ui/graph/GraphPane.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>

#include <memory>

namespace {

using GraphPaneTest = StartedFrameTest;

} // namespace

TEST_F(GraphPaneTest, DockedBesideTheResultsPaneByDefault)
{
    QDockWidget *graph = graphDock(frame());
    QDockWidget *results = resultsDock(frame());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->windowTitle(), "Graph");
    EXPECT_TRUE(graph->isVisible());
    EXPECT_FALSE(graph->isFloating());
    EXPECT_EQ(frame().dockWidgetArea(graph), frame().dockWidgetArea(results));
    // Side by side, not a tab behind the Results pane.
    EXPECT_FALSE(frame().tabifiedDockWidgets(results).contains(graph));
    EXPECT_GT(graph->geometry().left(), results->geometry().right());
}

TEST_F(GraphPaneTest, ViewMenuCommandAndPaneListShowAndHideIt)
{
    QDockWidget *graph = graphDock(frame());
    frame().commands().issue(CommandId::ViewGraph);
    EXPECT_FALSE(OptionsContainer::isOpen(graph));
    frame().RefreshBars();
    EXPECT_FALSE(frame().commands().state(CommandId::ViewGraph).checked);
    frame().commands().issue(CommandId::ViewGraph);
    EXPECT_TRUE(OptionsContainer::isOpen(graph));
    frame().RefreshBars();
    EXPECT_TRUE(frame().commands().state(CommandId::ViewGraph).checked);

    std::unique_ptr<QMenu> panes(frame().createPopupMenu());
    EXPECT_TRUE(panes->actions().contains(graph->toggleViewAction()));
}

TEST_F(GraphPaneTest, ALayoutSavedBeforeThePaneExistedStillRestores)
{
    // The layout of a window without the pane, with the Results pane
    // floating.
    QDockWidget *graph = graphDock(frame());
    frame().removeDockWidget(graph);
    resultsDock(frame())->setFloating(true);
    const QByteArray older = frame().workspaceLayout().save();
    frame().workspaceLayout().applyDefault();
    ASSERT_FALSE(resultsDock(frame())->isFloating());

    ASSERT_TRUE(frame().workspaceLayout().restore(older, false));
    EXPECT_TRUE(resultsDock(frame())->isFloating());
    // The pane keeps its place and stays shown.
    EXPECT_TRUE(graph->isVisible());
    EXPECT_NE(frame().dockWidgetArea(graph), Qt::NoDockWidgetArea);
}

TEST_F(GraphPaneTest, HiddenPaneStaysHiddenAtTheNextStart)
{
    frame().commands().issue(CommandId::ViewGraph);
    frame().close();
    start.reset();
    start = std::make_unique<AppStart>();
    ASSERT_TRUE(start->started);
    EXPECT_FALSE(OptionsContainer::isOpen(graphDock(frame())));
}

TEST_F(GraphPaneTest, PingOfLoopbackFeedsThePane)
{
    ProbeSettings &settings = frame().controller().settings();
    settings.m_nPackets = 4;
    frame().FindHostCombo()->setEditText(QStringLiteral("127.0.0.1"));
    frame().OnPing();
    ASSERT_TRUE(runUntil([&] { return !frame().controller().state().m_bPinging
                                      && !frame().controller().workerAlive(); },
                         30000));
    const GraphPane &pane = graphPane(frame());
    EXPECT_EQ(pane.view(), GraphPane::View::Ping);
    EXPECT_EQ(pane.pingModel().statistics().sent(), 4u);
    EXPECT_EQ(pane.pingModel().statistics().received(), 4u);
    EXPECT_EQ(pane.pingModel().points().size(), 4u);
    // Loopback answers in microseconds: not rounded down to 0.
    EXPECT_GT(pane.pingModel().statistics().bestMs(), 0.0);
    EXPECT_GT(pane.pingModel().statistics().averageMs(), 0.0);
    EXPECT_GT(pane.pingModel().highestMs(), 0.0);
}
