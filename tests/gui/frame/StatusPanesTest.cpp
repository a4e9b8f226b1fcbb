#include "FrameRig.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// A host text is shown as typed, whatever it holds: markup in it is text,
// not bold type, and an image tag does not make the pane read the file it
// names (/dev/zero would be read until the program aborts).
TEST(StatusPanesTest, MarkupInTheHostTextIsShownAsTyped)
{
    clearSettingsStore();
    AppStart start;
    ASSERT_TRUE(start.started);
    CMainFrame &frame = start.frame();
    QLabel *pane = statusPanes(frame).pane(PaneId::Status);

    for (const QString &host : {u"<b>x</b>"_s, u"<img src=/dev/zero>"_s}) {
        SCOPED_TRACE(host.toStdString());
        frame.controller().setStatus(formatString(loadString(StringId::StatusPinging), {host}));
        frame.RefreshBars();
        const QString shown = u"Status: Pinging  "_s + host + u"...."_s;
        EXPECT_EQ(statusPanes(frame).paneText(PaneId::Status), shown);
        // Laid out and painted as the characters themselves.
        pane->grab();
        EXPECT_GE(pane->sizeHint().width(), pane->fontMetrics().horizontalAdvance(shown));
    }
}

// Counts the layout requests that reach one widget.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget &widget) { widget.installEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen = m_seen || event->type() == QEvent::LayoutRequest;
        return false;
    }

private:
    bool m_seen = false;
};

// The status text changes with every cycle of a continuous ping: a new
// text, shorter or longer, wider than the pane even, is shown without
// laying out the window again (which repainted both dock areas each time),
// and the pane still takes the width the bar has free.
TEST(StatusPanesTest, ANewStatusTextLeavesTheWindowsLayoutAlone)
{
    clearSettingsStore();
    AppStart start;
    ASSERT_TRUE(start.started);
    CMainFrame &frame = start.frame();
    CMFCFriendlyStatusbar &bar = statusPanes(frame);
    QLabel *pane = bar.pane(PaneId::Status);
    // Once the start-up's own layouts are done.
    frame.RefreshBars();
    QTest::qWait(200);
    const int freeWidth = pane->width();

    for (const QString &status : {u"Waiting 1 second..."_s, u"Pinging  198.18.11.2...."_s,
                                  QString(80, u'W'), u"Ready"_s}) {
        SCOPED_TRACE(status.toStdString());
        LayoutRequests requests(frame);
        frame.controller().setStatus(status);
        frame.RefreshBars();
        QApplication::processEvents();
        EXPECT_EQ(bar.paneText(PaneId::Status), u"Status: "_s + status);
        EXPECT_FALSE(requests.seen());
        EXPECT_EQ(pane->width(), freeWidth);
    }
}

} // namespace
