// A report says what the window showed: the same run through the controller
// and the real echo service, shown by the Results pane's writer and recorded
// by the window's reporting sink at once.
#include "output/ResultEventWriter.h"
#include "output/ResultWriter.h"
#include "tests/net/testbed/Topology.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeFrame.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ResultLines.h"
#include "ui/ReportingEventSink.h"

#include "engine/ProbeController.h"
#include "platform/EchoService.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The round trip (whole ms) of every reply row, in order.
QList<quint32> replyRowRtts(const RecordingSinks &sinks)
{
    // The captures are the row's number, its address (dotted IPv4 or lower-case IPv6) and its
    // round trip. A row whose third cell holds no whole number does not match, so it adds nothing
    // to the list.
    static const QRegularExpression row(QStringLiteral(
        R"(\\pard\\intbl  (\d+) \\cell \\pard\\intbl ([\d.:a-f]+)  \\cell \\pard\\intbl  (\d+) \\cell )"));
    QList<quint32> rtts;
    for (const auto &entry : sinks.entries)
        if (const auto match = row.match(entry.fragment); match.hasMatch())
            rtts << match.captured(3).toUInt();
    return rtts;
}

TEST(WindowReportTest, APingsReportHasTheCountsAndRoundTripsTheResultsPaneShowed)
{
    if (!testbed::isActive())
        GTEST_SKIP() << "needs the namespace testbed (run as root through ctest)";
    struct Case {
        const char *host;
        int count;
    };
    // One host that replies, one that stays silent and one answered with an ICMP error, so runs
    // with and without reply rows are both compared.
    const Case cases[] = {{testbed::kFarHost, 3}, {testbed::kBlackholeAddr, 2}, {testbed::kUnreachableAddr, 2}};
    for (const Case &c : cases) {
        FakeFrame frame;
        RecordingSinks sinks;
        ResultWriter writer{sinks, &sinks, &ResultLines::fixedNow};
        ResultEventWriter shown{writer};
        ReportRecorder recorder;
        ReportingEventSink sink{shown, recorder};
        platform::EchoService echo(platform::EchoSocketKind::Datagram);
        // Declared last and so destroyed first, while the frame, sink and echo service it was
        // given still exist.
        ProbeController controller(frame, sink, echo);
        controller.settings().m_nPackets = c.count;
        controller.settings().m_nTimeout = 1;
        frame.host = QString::fromLatin1(c.host);
        controller.OnPing();
        // Both the operation and its worker must have ended before the two records are compared. A
        // failed ASSERT leaves the test, so the remaining hosts are then not tried.
        ASSERT_TRUE(waitUntil([&] { return !controller.state().anyOperation() && !controller.workerAlive(); }, 30000))
            << c.host;

        const RunReport report = recorder.report();
        ASSERT_TRUE(report.ping) << c.host;
        const RunReport::Figures &figures = report.ping->figures;
        const QByteArray loss = QByteArray::number(figures.lossPercent, 'f', 1);
        // The line is rebuilt from the report's figures and must equal a whole fragment, otherwise
        // indexOf gives -1. One decimal is fixed, so a loss of 0 reads "0.0".
        EXPECT_GE(sinks.fragments().indexOf(
                      ResultLines::lossLine(qint64(figures.received), qint64(figures.sent), loss.constData())),
                  0)
            << c.host << ": no loss line for " << figures.received << " of " << figures.sent;
        EXPECT_EQ(figures.sent, quint64(c.count)) << c.host;

        // The report keeps microseconds and the rows whole milliseconds, so the division drops the
        // rest: 1999 counts as 1. Comparing the lists checks the order of the replies as well as
        // their values.
        QList<quint32> reportRtts;
        for (const RunReport::Probe &probe : report.probes)
            if (probe.status == 0 && probe.roundTripUs)
                reportRtts << quint32(*probe.roundTripUs / 1000);
        EXPECT_EQ(reportRtts, replyRowRtts(sinks)) << c.host;
        EXPECT_EQ(report.outcome, figures.received > 0 ? RunReport::Outcome::Reached : RunReport::Outcome::NotReached)
            << c.host;
    }
}

} // namespace
