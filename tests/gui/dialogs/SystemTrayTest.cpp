/*
 * Exercises SystemTray, which hides a window behind a tray icon and later restores or closes it.
 * The rigs own a window and its helper and replace the availability check, so a test decides
 * whether a tray exists. A test hides the window with OnSystemTray, then goes on through
 * OnTrayNotify, the menu's actions or OnTrayExit, and reads the state back from the window, the
 * icon and the helper's signals.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/QtPrinters.h"
#include "ui/tray/SystemTray.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QCloseEvent>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

QIcon testIcon()
{
    // A QPixmap needs a running QGuiApplication, so the icon has to be made inside a test and
    // can't be a global.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

// A shown main window with the tray helper on it. The offscreen platform
// has no tray; `trayAvailable` stands in for the desktop's answer.
struct TrayRig {
    explicit TrayRig(bool trayAvailable, bool maximized = false)
        : tray(&window, testIcon())
    {
        // The flag is captured by value because the helper asks again after the constructor's
        // argument is gone.
        tray.setAvailability([trayAvailable] { return trayAvailable; });
        window.setWindowTitle(QStringLiteral("ReRuza 3.0  Local Host Name:  h1   Local IP Address:  198.18.0.2"));
        window.resize(640, 480);
        if (maximized)
            window.showMaximized();
        else
            window.show();
        // Lets the pending show and resize events through before a test looks at the window.
        QApplication::processEvents();
    }

    // `window` must stay declared before `tray`: the helper is built on a finished window and is
    // destroyed before it.
    QMainWindow window;
    SystemTray tray;
};

TEST(SystemTrayTest, WithoutATrayTheWindowStaysAndTheReasonIsGiven)
{
    TrayRig rig(false);
    QSignalSpy unavailable(&rig.tray, &SystemTray::trayUnavailable);
    // A refusal has to show in three ways: a false result, an untouched window and one signal that
    // carries the text for the user.
    EXPECT_FALSE(rig.tray.OnSystemTray());
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_FALSE(rig.tray.isInTray());
    EXPECT_FALSE(rig.tray.trayIcon()->isVisible());
    ASSERT_EQ(unavailable.count(), 1);
    EXPECT_EQ(unavailable.at(0).at(0).toString(), loadString(StringId::StatusNoSystemTray));
}

TEST(SystemTrayTest, TheOffscreenDesktopHasNoTray)
{
    QMainWindow window;
    window.show();
    // No availability callback is set here, so the helper's own check answers. The test holds only
    // on a platform that reports no tray.
    SystemTray tray(&window, testIcon());
    EXPECT_FALSE(tray.OnSystemTray());
    EXPECT_TRUE(window.isVisible());
}

// `length` counts UTF-16 units, as QString::size() does, not visible characters.
struct TipRow {
    const char *name;
    QString title;
    int length;
};

void PrintTo(const TipRow &row, std::ostream *out)
{
    *out << row.name;
}

class TrayTipTest : public ::testing::TestWithParam<TipRow> {};

TEST_P(TrayTipTest, TheTipIsTheTitleCutTo127)
{
    const QString tip = SystemTray::tipText(GetParam().title);
    EXPECT_EQ(tip.size(), GetParam().length);
    // The length alone would also fit a tip cut from the middle or the end of the title.
    EXPECT_TRUE(GetParam().title.startsWith(tip));
}

// U+1F4E1 (satellite antenna) is two UTF-16 units.
const QString Antenna = QString::fromUtf8("\xF0\x9F\x93\xA1");

// The last row is the edge case: 126 letters and a two-unit character fill units 1 to 128, so a
// plain cut at 127 would keep half of a surrogate pair. The tip must stop at 126 instead. The
// "Short" row counts its trailing space, which is not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Titles, TrayTipTest,
    ::testing::Values(TipRow{"Empty", QString(), 0}, TipRow{"Short", QStringLiteral("ReRuza 3.0 "), 11},
                      TipRow{"Exactly127", QString(127, QLatin1Char('t')), 127},
                      TipRow{"Long", QString(300, QLatin1Char('t')), 127},
                      TipRow{"NoHalfCharacter", QString(126, QLatin1Char('t')) + Antenna + QStringLiteral("tail"), 126}),
    [](const ::testing::TestParamInfo<TipRow> &testInfo) { return std::string(testInfo.param.name); });

TEST(SystemTrayTest, HidingPutsTheTitleIntoTheIconsTip)
{
    TrayRig rig(true);
    // The title changes after the helper was built, so a tip fixed at construction would fail: 200
    // letters must give a tip of 127.
    rig.window.setWindowTitle(QString(200, QLatin1Char('x')));
    ASSERT_TRUE(rig.tray.OnSystemTray());
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_TRUE(rig.tray.isInTray());
    EXPECT_TRUE(rig.tray.trayIcon()->isVisible());
    EXPECT_EQ(rig.tray.trayIcon()->toolTip(), QString(127, QLatin1Char('x')));
}

// `restore` is the user's way back to the window, so one test body covers the click and the menu
// item.
struct RestoreRow {
    const char *name;
    bool maximized;
    std::function<void(SystemTray &)> restore;
};

void PrintTo(const RestoreRow &row, std::ostream *out)
{
    *out << row.name;
}

class TrayRestoreTest : public ::testing::TestWithParam<RestoreRow> {};

TEST_P(TrayRestoreTest, TheWindowComesBackAsItWasAndTheIconGoes)
{
    TrayRig rig(true, GetParam().maximized);
    // Stops here if maximizing had no effect, since the same check after the restore would then
    // prove nothing.
    ASSERT_EQ(rig.window.isMaximized(), GetParam().maximized);
    // The spy listens from before the hiding, so the count of 1 at the end covers the whole round:
    // hiding must not emit the signal, and restoring must emit it once.
    QSignalSpy removed(&rig.tray, &SystemTray::trayIconRemoved);
    ASSERT_TRUE(rig.tray.OnSystemTray());
    QApplication::processEvents();
    ASSERT_FALSE(rig.window.isVisible());

    GetParam().restore(rig.tray);
    QApplication::processEvents();
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(rig.window.isMaximized(), GetParam().maximized);
    EXPECT_FALSE(rig.tray.isInTray());
    EXPECT_FALSE(rig.tray.trayIcon()->isVisible());
    EXPECT_EQ(removed.count(), 1);
}

// Both ways back run from a normal and from a maximized window. The menu rows trigger the action
// itself, so they also depend on its connection to the helper.
INSTANTIATE_TEST_SUITE_P(
    Ways, TrayRestoreTest,
    ::testing::Values(
        RestoreRow{"NormalByClick", false, [](SystemTray &tray) { tray.OnTrayNotify(QSystemTrayIcon::Trigger); }},
        RestoreRow{"MaximizedByClick", true, [](SystemTray &tray) { tray.OnTrayNotify(QSystemTrayIcon::Trigger); }},
        RestoreRow{"NormalByMenu", false, [](SystemTray &tray) { tray.restoreAction()->trigger(); }},
        RestoreRow{"MaximizedByMenu", true, [](SystemTray &tray) { tray.restoreAction()->trigger(); }}),
    [](const ::testing::TestParamInfo<RestoreRow> &testInfo) { return std::string(testInfo.param.name); });

TEST(SystemTrayTest, OtherIconEventsLeaveTheWindowHidden)
{
    TrayRig rig(true);
    ASSERT_TRUE(rig.tray.OnSystemTray());
    // Together with Trigger, these are all the activation reasons Qt has.
    for (auto reason : {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Context,
                        QSystemTrayIcon::Unknown})
        rig.tray.OnTrayNotify(reason);
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_TRUE(rig.tray.isInTray());
}

TEST(SystemTrayTest, TheIconsMenuHasRestoreAndExit)
{
    TrayRig rig(true);
    EXPECT_EQ(rig.tray.trayIcon()->contextMenu(), rig.tray.trayMenu());
    // Each item is flattened to its text and the command id from its data, so a changed id fails
    // as surely as a changed label.
    QStringList items;
    for (QAction *action : rig.tray.trayMenu()->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text() + QLatin1Char(' ') + action->data().toString());
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Restore 13001"), QStringLiteral("-"), QStringLiteral("&Exit 13004")}));
}

// A window that records its close requests, as the frame runs its close
// (and may refuse it).
class ClosingWindow : public QMainWindow {
public:
    int closeRequests = 0;
    // Starts as true so that a close event that never arrives can't pass for one that found the
    // icon gone.
    bool iconVisibleAtClose = true;
    bool refuse = false;
    // Must be set before the first close, because closeEvent uses it without a check.
    SystemTray *tray = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        // Read during the close itself; afterwards it would no longer show whether the icon went
        // before or after the request.
        iconVisibleAtClose = tray->trayIcon()->isVisible();
        if (refuse)
            event->ignore();
        else
            QMainWindow::closeEvent(event);
    }
};

struct ExitRig {
    ExitRig()
        : tray(&window, testIcon())
    {
        // Window and helper refer to each other, so this link can only be made once both exist.
        window.tray = &tray;
        tray.setAvailability([] { return true; });
        window.show();
    }

    ClosingWindow window;
    SystemTray tray;
};

TEST(SystemTrayTest, ExitRemovesTheIconClosesTheWindowAndEndsTheEventLoop)
{
    ExitRig rig;
    ASSERT_TRUE(rig.tray.OnSystemTray());

    // Exit chosen from the menu while the program's event loop runs: the
    // loop must end although no visible window was closed. The bound only
    // ends a failing run.
    QTimer::singleShot(0, rig.tray.exitAction(), &QAction::trigger);
    QTimer bound;
    bound.setSingleShot(true);
    // A run that reaches the bound returns 1 and fails the comparison with 0 below, rather than
    // hanging.
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_EQ(rig.window.closeRequests, 1);
    EXPECT_FALSE(rig.window.iconVisibleAtClose);
    EXPECT_FALSE(rig.tray.isInTray());
    EXPECT_FALSE(rig.window.isVisible());
}

TEST(SystemTrayTest, ARefusedCloseBringsTheWindowBack)
{
    ExitRig rig;
    rig.window.refuse = true;
    ASSERT_TRUE(rig.tray.OnSystemTray());
    // No event loop runs in this test, so the window must be visible again by the time the call
    // returns. With the icon gone, a window left hidden would be out of the user's reach.
    rig.tray.OnTrayExit();
    EXPECT_EQ(rig.window.closeRequests, 1);
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_FALSE(rig.tray.trayIcon()->isVisible());
}

} // namespace
