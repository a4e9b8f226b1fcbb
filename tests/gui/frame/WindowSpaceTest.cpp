#include "FrameRig.h"

#include "stats/ProbeSample.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/OptionsContainer.h"
#include "ui/ToolBars.h"
#include "ui/graph/GraphPane.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

namespace {

// The part of the window its bars leave to the panes: below the menu bar
// and the top toolbars, above the status bar and the bottom toolbars,
// between the left and right toolbars.
QRect paneArea(CMainFrame &frame)
{
    QRect area = frame.rect();
    if (QWidget *menu = frame.menuWidget(); menu && menu->isVisible())
        area.setTop(std::max(area.top(), menu->geometry().bottom() + 1));
    for (QToolBar *bar : frame.findChildren<QToolBar *>()) {
        if (!bar->isVisible() || bar->isFloating() || bar->parentWidget() != &frame)
            continue;
        const QRect at = bar->geometry();
        switch (frame.toolBarArea(bar)) {
        case Qt::TopToolBarArea: area.setTop(std::max(area.top(), at.bottom() + 1)); break;
        case Qt::BottomToolBarArea: area.setBottom(std::min(area.bottom(), at.top() - 1)); break;
        case Qt::LeftToolBarArea: area.setLeft(std::max(area.left(), at.right() + 1)); break;
        case Qt::RightToolBarArea: area.setRight(std::min(area.right(), at.left() - 1)); break;
        default: break;
        }
    }
    if (frame.statusBar()->isVisible())
        area.setBottom(std::min(area.bottom(), frame.statusBar()->geometry().top() - 1));
    return area;
}

qint64 areaOf(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

// How much of the panes' part of the window the docked panes cover, in
// percent. A pane tabbed behind another lies outside the window.
double dockShare(CMainFrame &frame)
{
    const QRect area = paneArea(frame);
    QRegion docks;
    for (QDockWidget *dock : frame.findChildren<QDockWidget *>()) {
        if (dock->isVisible() && !dock->isFloating())
            docks += dock->geometry();
    }
    return 100.0 * double(areaOf(docks & area)) / double(areaOf(QRegion(area)));
}

// Lets the window lay itself out as it would before the user sees it: the
// layouts' posted requests, and what they post in turn.
void settleLayout()
{
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Shows the window in its normal state at `size`, laid out.
void showAtSize(CMainFrame &frame, QSize size)
{
    frame.showNormal();
    frame.resize(size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    runUntil([&] { return frame.size() == size; }, 2000);
    settleLayout();
    ASSERT_EQ(frame.size(), size);
}

// One round of a trace through `hops` routers, the last one the
// destination.
QList<ProbeSample> traceRound(quint32 hops)
{
    QList<ProbeSample> round;
    for (quint32 number = 1; number <= hops; ++number) {
        ProbeSample sample;
        sample.runId = 7;
        sample.kind = ProbeSample::Kind::Trace;
        sample.round = 1;
        sample.number = number;
        sample.address = QStringLiteral("198.18.%1.1").arg(number);
        sample.outcome = ProbeSample::Outcome::Answered;
        sample.place = number == hops ? ProbeSample::PathPlace::End : ProbeSample::PathPlace::Transit;
        sample.roundTrip = std::chrono::microseconds(1500 * number);
        sample.timeMs = 10 * number;
        round.append(sample);
    }
    return round;
}

// Rows of the table shown whole, without scrolling.
int wholeRowsShown(const QTableView *table)
{
    const int height = table->viewport()->height();
    int shown = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const int top = table->rowViewportPosition(row);
        if (top >= 0 && top + table->rowHeight(row) <= height)
            ++shown;
    }
    return shown;
}

// What a screen reader reads out for the widget.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// The options pane that holds `widget`, if any.
QDockWidget *optionsPaneOf(CMainFrame &frame, QWidget *widget)
{
    for (QDockWidget *pane : frame.options().panes()) {
        if (pane->isAncestorOf(widget))
            return pane;
    }
    return nullptr;
}

// What a user operates in the window: every widget the Tab key reaches and
// every button, shown now or on a tab behind another. A widget that hands
// its focus to another (a combo box's edit) is a part of that one.
QList<QWidget *> controls(CMainFrame &frame)
{
    QList<QWidget *> found;
    for (QWidget *widget : frame.findChildren<QWidget *>()) {
        const bool reachable = widget->focusPolicy() & Qt::TabFocus;
        const bool button = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget);
        if ((reachable || button) && !widget->focusProxy() && widget->isVisibleTo(&frame))
            found.append(widget);
    }
    return found;
}

QString describe(QWidget *widget)
{
    QStringList path;
    for (QWidget *at = widget; at; at = at->parentWidget())
        path.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName());
    return path.join(QLatin1Char('/'));
}

// The window's picture of the widget and a few pixels around it, where a
// focus frame is drawn.
QImage pictureAround(QWidget *widget)
{
    QWidget *window = widget->window();
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab(rect.adjusted(-3, -3, 3, 3)).toImage();
}

using WindowSpaceTest = StartedFrameTest;

} // namespace

TEST_F(WindowSpaceTest, ThePanesShareAllOfTheWindowAtEverySize)
{
    for (const QSize size : {QSize(1024, 720), QSize(1366, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        showAtSize(frame(), size);
        EXPECT_GE(dockShare(frame()), 90.0);
        // Both stay docking panes, side by side.
        EXPECT_FALSE(resultsDock(frame())->isFloating());
        EXPECT_FALSE(graphDock(frame())->isFloating());
        EXPECT_GT(graphDock(frame())->geometry().left(), resultsDock(frame())->geometry().right());
    }
}

TEST_F(WindowSpaceTest, ThePanesFillWhatAFloatingOrClosedPaneLeaves)
{
    showAtSize(frame(), QSize(1024, 720));
    resultsDock(frame())->setFloating(true);
    settleLayout();
    EXPECT_GE(dockShare(frame()), 90.0) << "Results floating";
    resultsDock(frame())->setFloating(false);
    graphDock(frame())->close();
    settleLayout();
    EXPECT_GE(dockShare(frame()), 90.0) << "Graph closed";
    graphDock(frame())->show();
    settleLayout();
    EXPECT_GE(dockShare(frame()), 90.0) << "Graph shown again";
}

TEST_F(WindowSpaceTest, ASplitTheUserDraggedComesBackAtTheNextStart)
{
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        if (!maximised)
            showAtSize(frame(), QSize(1100, 800));
        QDockWidget *options = frame().options().pingOptions();
        frame().resizeDocks({graphDock(frame()), options}, {graphDock(frame())->height() + 40, options->height() - 40},
                            Qt::Vertical);
        settleLayout();
        const int dragged = options->height();
        const QRect placement = frame().geometry();
        frame().close();
        start.reset();
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
        runUntil([&] { return frame().geometry() == placement; }, 2000);
        EXPECT_EQ(frame().geometry(), placement);
        EXPECT_EQ(frame().options().pingOptions()->height(), dragged);
    }
}

TEST_F(WindowSpaceTest, PerHopTableShowsEightHopsAtTheDefaultSize)
{
    showAtSize(frame(), QSize(1024, 720));
    GraphPane &pane = graphPane(frame());
    pane.addSamples(traceRound(30));
    ASSERT_TRUE(runUntil([&] { return pane.redrawCount() > 0 && pane.statisticsTable()->rowCount() == 30; }, 5000));
    EXPECT_GE(wholeRowsShown(pane.statisticsTable()), 8);
}

TEST_F(WindowSpaceTest, OptionPanesShowEveryControlAt1600x1000)
{
    showAtSize(frame(), QSize(1600, 1000));
    for (QDockWidget *pane : frame().options().panes()) {
        SCOPED_TRACE(pane->objectName().toStdString());
        pane->raise();
        QApplication::processEvents();
        auto *scroll = pane->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        QWidget *view = scroll->viewport();
        for (QWidget *control : pane->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^control_")))) {
            if (!control->isVisibleTo(pane))
                continue;
            const QRect at(control->mapTo(view, QPoint(0, 0)), control->size());
            EXPECT_TRUE(view->rect().contains(at)) << control->objectName().toStdString() << " at "
                                                   << at << " in " << view->rect();
        }
    }
}

TEST_F(WindowSpaceTest, TheFirstWindowFitsTheScreen)
{
    const QRect screen = frame().screen()->availableGeometry();
    runUntil([&] { return frame().isMaximized(); }, 2000);
    EXPECT_TRUE(screen.contains(frame().frameGeometry())) << frame().frameGeometry() << " on " << screen;
    // Where it goes when no longer maximised; a desktop without a window
    // manager shows it there from the start.
    frame().showNormal();
    runUntil([&] { return !frame().isMaximized(); }, 2000);
    EXPECT_TRUE(screen.contains(frame().frameGeometry())) << frame().frameGeometry() << " on " << screen;
}

TEST_F(WindowSpaceTest, EveryControlHasANameAndAVisibleKeyboardFocus)
{
    showAtSize(frame(), QSize(1600, 1000));
    ASSERT_TRUE(start->activate());
    // The caret stays drawn instead of blinking, so two pictures compare.
    QApplication::setCursorFlashTime(0);
    // Focus moved by the keyboard, as styles draw a focus frame only then.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    const QList<QWidget *> all = controls(frame());
    ASSERT_FALSE(all.isEmpty());
    for (QWidget *control : all) {
        const std::string name = describe(control).toStdString();
        EXPECT_FALSE(accessibleName(control).isEmpty()) << name << ": no name";
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isEnabled())
            continue;
        if (QDockWidget *pane = optionsPaneOf(frame(), control))
            pane->raise();
        frame().setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage plain = pictureAround(control);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus()) << name;
        EXPECT_TRUE(pictureAround(control) != plain) << name << ": focus not seen";
    }
}

// Settings stores that the window wrote before its panes filled it, when
// an empty area beside them took the window's spare room (see
// layouts/README.md), each with what it must bring back. They were written
// on a screen of this size; on another one Qt leaves the window's placement
// to the window (it restores a placement only on a screen of about the
// width it was saved on).
const QSize EarlierScreen(1600, 1000);
struct EarlierStore {
    const char *file;
    QRect placement; // the normal placement it saved
    bool maximised;
    bool resultsFloating;
    bool logOptionsOpen;
    bool toolkitShown;
};

const EarlierStore EarlierStores[] = {
    {"first-start.conf", QRect(2, 2, 1024, 720), true, false, true, true},
    {"customised.conf", QRect(40, 50, 1200, 800), false, true, false, false},
};

void PrintTo(const EarlierStore &stored, std::ostream *out)
{
    *out << stored.file;
}

class EarlierLayoutTest : public ::testing::TestWithParam<EarlierStore> {
protected:
    void SetUp() override { clearSettingsStore(); }
};

INSTANTIATE_TEST_SUITE_P(Stores, EarlierLayoutTest, ::testing::ValuesIn(EarlierStores),
                         [](const auto &testInfo) {
                             return QString::fromLatin1(testInfo.param.file).section('.', 0, 0).remove('-').toStdString();
                         });

TEST_P(EarlierLayoutTest, StillRestoresWithThePanesFillingTheWindow)
{
    const EarlierStore &stored = GetParam();
    const QString storeFile = SettingsStore::open()->fileName();
    QFile::remove(storeFile);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storeFile).path()));
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(RERUZA_LAYOUT_FIXTURES)).filePath(QString::fromLatin1(stored.file)),
                            storeFile));
    QFile(storeFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    AppStart start;
    ASSERT_TRUE(start.started);
    CMainFrame &frame = start.frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QRect screen = frame.screen()->availableGeometry();
    if (frame.screen()->geometry().size() == EarlierScreen) {
        runUntil([&] { return frame.isMaximized() == stored.maximised; }, 2000);
        EXPECT_EQ(frame.isMaximized(), stored.maximised);
        if (!stored.maximised) {
            EXPECT_EQ(frame.geometry(), stored.placement);
        }
    }
    EXPECT_TRUE(screen.contains(frame.frameGeometry())) << frame.frameGeometry() << " on " << screen;
    EXPECT_EQ(resultsDock(frame)->isFloating(), stored.resultsFloating);
    EXPECT_FALSE(graphDock(frame)->isFloating());
    EXPECT_TRUE(graphDock(frame)->isVisible());
    EXPECT_EQ(OptionsContainer::isOpen(frame.options().logOptions()), stored.logOptionsOpen);
    EXPECT_EQ(!frame.toolBars().toolkit()->isHidden(), stored.toolkitShown);
    settleLayout();
    EXPECT_GE(dockShare(frame), 90.0);
}

