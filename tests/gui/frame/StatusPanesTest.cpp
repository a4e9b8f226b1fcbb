#include "FrameRig.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/CommandIds.h"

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

} // namespace
