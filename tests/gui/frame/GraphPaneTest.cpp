#include "FrameRig.h"

#include "tests/gui/graph/CutShortTexts.h"
#include "tests/gui/graph/GraphSamples.h"

#include "ui/CommandIds.h"
#include "ui/OptionsContainer.h"
#include "ui/WorkspaceLayout.h"
#include "ui/graph/GraphPane.h"
#include "ui/graph/PingChart.h"
#include "ui/graph/TraceChart.h"
#include "ui/graph/TraceTimeline.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>

#include <memory>
#include <tuple>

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
    // Same dock area and no shared tabs still allow one pane above the other; this check settles
    // that the graph is to the right.
    EXPECT_GT(graph->geometry().left(), results->geometry().right());
}

TEST_F(GraphPaneTest, ViewMenuCommandAndPaneListShowAndHideIt)
{
    QDockWidget *graph = graphDock(frame());
    frame().commands().issue(CommandId::ViewGraph);
    EXPECT_FALSE(OptionsContainer::isOpen(graph));
    // The checked state in the command table is brought up to date by the refresh, so it is read
    // after it, both times.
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
    // Qt takes a removed dock widget out of the window's layout and hides it, so the layout saved
    // next has no entry for the pane, just as one saved by a window that never had it.
    frame().removeDockWidget(graph);
    resultsDock(frame())->setFloating(true);
    const QByteArray older = frame().workspaceLayout().save();
    // Puts both panes back in their docks. The assertion that follows matters: only if the Results
    // pane is docked now can its floating later be the work of restore().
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
    // The old start must be gone before the new one is made. A plain assignment would build the
    // second program while the first still exists, and the old destructor would then clear the
    // resolver and the probe helper that the new start had just set.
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
    // Waits for both the ping state and the worker to end, since the counts are final only then.
    // The limit of 30 seconds keeps a hanging ping from blocking the run.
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

namespace {

struct WindowCase {
    const char *name;
    QSize size; // empty: the size the window first has
};

const WindowCase WindowCases[] = {
    {"FirstSize", QSize()}, // maximised on the screen
    {"Default1024x720", QSize(1024, 720)},
    // A 1600 x 1000 screen at QT_SCALE_FACTOR=2.
    {"HalfOf1600x1000", QSize(800, 500)},
};

struct RunCase {
    const char *name;
    QList<ProbeSample> samples;
};

// These samples are built during static initialisation, before main() creates the QApplication, so
// the functions that make them must not need one.
const RunCase RunCases[] = {
    {"ThirtyHopTrace", GraphSamples::thirtyHops(1)},
    {"RepeatedThirtyHopTrace", GraphSamples::thirtyHops(6)},
    {"PingAverageOver100ms", GraphSamples::slowPing()},
};

class GraphTextsTest : public StartedFrameTest,
                       public ::testing::WithParamInterface<std::tuple<WindowCase, RunCase>> {};

} // namespace

// What the pane shows in the window, at its first size and on a screen at
// twice the scale, is whole: no label elided, no cell narrower than its
// text, the heading as high as its lines.
TEST_P(GraphTextsTest, NothingIsCutShort)
{
    const auto &[window, run] = GetParam();
    // A default QSize is not valid, so the first case keeps the window as it started. The others
    // leave the maximised state before they resize.
    if (window.size.isValid()) {
        frame().showNormal();
        frame().resize(window.size);
    }
    GraphPane &pane = graphPane(frame());
    // The pane redraws some time after new samples arrive. Taking the count beforehand lets the
    // wait recognise the redraw that these samples cause, and the short extra wait gives pending
    // layout and paint events time to run.
    const int before = pane.redrawCount();
    pane.addSamples(run.samples);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.redrawCount() > before; }, 2000));
    QTest::qWait(50);
    // All findings go into one list, so a failure names each cut text at once together with the
    // window and pane sizes.
    QStringList cut = cutShortChartTexts(pane.pingChart()) + cutShortChartTexts(pane.traceChart())
        + cutShortCells(pane.statisticsTable()) + cutShortHeading(pane.findChild<QLabel *>("GraphTarget"));
    const TraceTimeline *timeline = pane.traceTimeline();
    // The timeline is judged only while it is visible, as its height means nothing otherwise.
    if (timeline->isVisible() && timeline->height() < timeline->minimumSizeHint().height())
        cut.append(QStringLiteral("timeline %1 px high").arg(timeline->height()));
    EXPECT_TRUE(cut.isEmpty()) << "window " << frame().size().width() << " x " << frame().size().height()
                               << ", pane " << pane.width() << " x " << pane.height() << ":\n"
                               << cut.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndRuns, GraphTextsTest,
                         ::testing::Combine(::testing::ValuesIn(WindowCases), ::testing::ValuesIn(RunCases)),
                         [](const auto &testInfo) {
                             // Joins the two names with an underscore, as in
                             // FirstSize_ThirtyHopTrace. GoogleTest accepts only letters, digits
                             // and underscores here, and the names must be unique, which also
                             // binds new rows in the two tables.
                             return std::string(std::get<0>(testInfo.param).name) + "_"
                                 + std::get<1>(testInfo.param).name;
                         });
