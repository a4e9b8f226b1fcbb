#pragma once

#include "engine/ProbeController.h"
#include "platform/EchoService.h"
#include "settings/SettingsStore.h"
#include "tests/gui/frame/FrameParts.h"
#include "tests/support/EventWait.h"
#include "tests/support/LocalHostStandIn.h"
#include "tests/support/ProbeHelperPath.h"
#include "tests/support/QtPrinters.h"
#include "ui/CMainFrame.h"
#include "ui/CReRuzaApp.h"
#include "ui/CommandTable.h"
#include "ui/LayoutCrashGuard.h"
#include "ui/WorkspaceStore.h"
#include "ui/dialogs/MessagePresenter.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Answers the frame's modal boxes at once and records them.
class RecordingPresenter : public MessagePresenter {
public:
    struct Box {
        QString caption;
        QString text;
        MessageKind kind;
    };

    void showMessage(QWidget *, const QString &caption, const QString &text, MessageKind kind) override
    {
        boxes->append({caption, text, kind});
    }
    ConfirmAnswer askConfirmation(QWidget *, const QString &caption, const QString &text, MessageKind kind,
                                  bool) override
    {
        boxes->append({caption, text, kind});
        return answer;
    }
    void showPlainMessage(QWidget *, const QString &text, PlainBoxIcon) override
    {
        boxes->append({QString(), text, MessageKind::Warning});
    }

    // Shared with the rig, which outlives nothing the frame holds.
    std::shared_ptr<QList<Box>> boxes = std::make_shared<QList<Box>>();
    ConfirmAnswer answer = ConfirmAnswer::Ok;
};

// One start of the program as main() makes it, with boxes answered and
// opened addresses recorded instead of shown, and the machine's own host
// name resolving to 127.0.0.1 (see LocalHostStandIn.h).
class AppStart {
public:
    // `prepare` sets the frame up further before its creation.
    explicit AppStart(const QString &version = CReRuzaApp::productVersion(),
                      std::function<void(CMainFrame &)> prepare = {})
    {
        platform::HostResolver::setDefaultBackend(localHostOnLoopback());
        // Where ICMP datagram sockets are closed, the window's echoes go
        // through the helper built here.
        platform::EchoService::setDefaultProbeHelper(testProbeHelperPath());
        app.setProductVersion(version);
        app.setFramePreparer([this, prepare](CMainFrame &frame) {
            if (prepare)
                prepare(frame);
            auto presenter = std::make_unique<RecordingPresenter>();
            boxes = presenter->boxes;
            m_presenter = presenter.get();
            frame.setMessagePresenter(std::move(presenter));
            frame.setUrlOpener([this](const QUrl &url) {
                openedUrls.append(url);
                return true;
            });
        });
        started = app.InitInstance();
    }

    ~AppStart()
    {
        if (CMainFrame *window = app.mainFrame()) {
            // Let a run started by a test end before the window goes.
            window->controller().closeRunningOperations();
        }
        platform::HostResolver::setDefaultBackend({});
        platform::EchoService::setDefaultProbeHelper({});
    }

    CMainFrame &frame() { return *app.mainFrame(); }

    // How the next confirmations are answered: 1 OK, 2 Cancel.
    void answer(ConfirmAnswer result) { m_presenter->answer = result; }

    // Makes the window the active one, as keyboard shortcuts need.
    bool activate()
    {
        frame().activateWindow();
        return QTest::qWaitForWindowActive(&frame());
    }

    CReRuzaApp app;
    bool started = false;
    std::shared_ptr<QList<RecordingPresenter::Box>> boxes;
    QList<QUrl> openedUrls;

private:
    // Owned by the frame.
    RecordingPresenter *m_presenter = nullptr;
};

// Runs the event loop as the program does, idle moments included (the
// window refreshes its command states when the loop runs dry), until done()
// holds or the time limit passes; returns done().
inline bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Empties the settings store between tests.
// An empty store, and no layout mark a failed test may have left beside it.
inline void clearSettingsStore()
{
    SettingsStore::open()->clear();
    LayoutCrashGuard::disarm();
}

// A test that starts the program on an empty settings store first.
class StartedFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearSettingsStore();
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
    }

    CMainFrame &frame() { return start->frame(); }

    std::unique_ptr<AppStart> start;
};

// Whether this process may send ICMP echo requests (an unprivileged ICMP
// socket, or the raw sockets of the probe helper built here).
inline bool canSendEcho()
{
    platform::EchoService echo(platform::EchoSocketKind::Automatic, testProbeHelperPath());
    const int handle = echo.createHandle();
    if (handle == platform::EchoService::InvalidHandle)
        return false;
    echo.closeHandle(handle);
    return true;
}

#define SKIP_WITHOUT_ECHO()                                                                        \
    if (!canSendEcho())                                                                            \
    GTEST_SKIP() << "no ICMP socket: needs net.ipv4.ping_group_range, root, or a probe helper with cap_net_raw+p " \
                    "in RERUZA_TEST_PROBE_HELPER"
