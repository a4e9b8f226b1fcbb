#include "output/ProbeEventFormatter.h"

#include "output/AddressTableRows.h"
#include "output/EchoStatusText.h"
#include "output/LookupReport.h"
#include "output/PingSummaryLines.h"
#include "output/ResultWriter.h"
#include "output/RtfEscape.h"
#include "output/SocketLayerLines.h"
#include "platform/IpStatus.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "res/WinsockErrorText.h"
#include "stats/StatisticsText.h"
#include "stats/VerdictText.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <span>

using platform::EchoOutcome;
using platform::EchoResult;

namespace {

using Lines = QList<FormattedLine>;

FormattedLine line(const QString &text, TextStyle style = TextStyle::Plain)
{
    return {text, QString(), style, false, {}, {}};
}

// A template formatted with its arguments, kept with them (FormattedLine).
FormattedLine filledLine(const QString &rowTemplate, std::initializer_list<FormatArg> arguments,
                         TextStyle style = TextStyle::Plain)
{
    FormattedLine filled{QString(), QString(), style, false, rowTemplate, {}};
    filled.text = formatString(rowTemplate, std::span<const FormatArg>(arguments.begin(), arguments.size()),
                               filled.pieces);
    return filled;
}

// A fixed text of the string table, kept as its own template too where
// formatting would leave it as it is (no percent sign).
FormattedLine fixedLine(const QString &text, TextStyle style = TextStyle::Plain)
{
    return {text, QString(), style, false, text.contains(u'%') ? QString() : text, {}};
}

QString rowTemplate(int stringId, const RunTag &run)
{
    return AddressTableRows::rowTemplate(stringId, run.destination.isV6());
}

// A repeated trace writes its first round only; the Graph pane and the
// summary show the later ones.
bool shownInResults(const RunTag &run)
{
    return !(run.kind == RunKind::Trace && run.round > 1);
}

void appendSummary(Lines &lines, const PingCounts &counts, bool statistics)
{
    const PingSummaryLine outcome = pingOutcomeLine(counts);
    lines.append(line(outcome.text, outcome.style));
    if (statistics) {
        for (const PingSummaryLine &statisticsLine : pingStatisticsLines(counts))
            lines.append(line(statisticsLine.text, statisticsLine.style));
    }
}

// The status a ping's failure row shows. A request the kernel refused as
// larger than the path allows with don't-fragment on gets the hint to switch
// don't-fragment off (status 0 with don't-fragment, as EchoStatusText reads
// it); every other failure shows its own status.
quint32 pingFailureStatus(const EchoResult &result, bool dontFragment)
{
    if (dontFragment && result.outcome == EchoOutcome::SendFailed && result.status == IpStatus::PacketTooBig)
        return IpStatus::Success;
    return result.status;
}

Lines pingEchoLines(const EchoEvent &echo)
{
    const RunTag &run = echo.run;
    const EchoResult &result = echo.result;
    const bool continuous = run.kind == RunKind::ContinuousPing;
    Lines lines;
    if (result.isReplyFrom(run.destination)) {
        if (echo.detail.verbose) {
            // The request's text went out with two zero bytes after it.
            const quint32 bytesReceived = quint32(std::max<qsizetype>(result.data.size() - 2, 0));
            lines.append(filledLine(rowTemplate(StringId::PingReplyRow, run),
                                    {QString::number(echo.sequence), result.address.toString(),
                                     result.roundTripMs(), quint32(result.ttl), bytesReceived}));
        }
        // A continuous run shows no data once a stop was asked.
        if (echo.detail.returnedData && !(continuous && echo.stopAsked)) {
            // The request carried the low byte of each character, so Latin-1
            // turns the echoed bytes back into the same characters; the text
            // ends at the first zero byte.
            const QByteArray &data = result.data;
            const QString returned = QString::fromLatin1(
                data.constData(), qsizetype(::strnlen(data.constData(), std::size_t(data.size()))));
            lines.append(filledLine(loadString(StringId::ReturnedDataRow), {escapeRtf(returned)}));
        }
    } else if (result.answered() && result.address != run.destination) {
        // A router answered for the destination (unreachable, time exceeded,
        // fragmentation needed ...).
        if (echo.detail.verbose)
            lines.append(filledLine(loadString(StringId::RtfHostResponded), {result.address.toString()},
                                    continuous ? TextStyle::Plain : TextStyle::Failure));
    } else if (echo.detail.verbose && !(continuous && echo.closeAsked)) {
        // An error from the destination itself (a firewall's port unreachable
        // or prohibited), a time-out, or a request the kernel refused.
        const bool dontFragment = echo.detail.dontFragment;
        const QString text = EchoStatusText(pingFailureStatus(result, dontFragment), dontFragment);
        lines.append(filledLine(rowTemplate(StringId::PingFailureRow, run), {quint32(echo.sequence), text},
                                TextStyle::FailedEcho));
    }
    return lines;
}

Lines contactLines(const ContactEvent &contact)
{
    Lines lines;
    if (!contact.contacted) {
        // A destination that ignores echo requests can still be traced hop
        // by hop, so the trace goes on.
        lines.append(line(formatString(loadString(StringId::RtfNotContacted), {escapeRtf(contact.run.host)}),
                          TextStyle::Failure));
        lines.append(line(loadString(StringId::RtfEmptyLine)));
    }
    lines.append(fixedLine(rowTemplate(contact.detail.names ? StringId::TraceDnsHeaderRow : StringId::TraceHeaderRow,
                                       contact.run),
                           TextStyle::TableHeader));
    return lines;
}

// A hop's row (or, verbose, the red row of a hop without an answer), and
// after the destination's row the line that it was reached.
Lines hopLines(const HopEvent &hop)
{
    const RunTag &run = hop.run;
    const EchoResult &result = hop.result;
    Lines lines;
    if (result.answered()) {
        const QString address = result.address.toString();
        if (!hop.named) {
            lines.append(filledLine(rowTemplate(StringId::TraceReplyRow, run), {hop.hop, address, result.roundTripMs()}));
        } else if (hop.name) {
            lines.append(filledLine(rowTemplate(StringId::TraceDnsReplyRow, run),
                                    {hop.hop, address, result.roundTripMs(), escapeRtf(*hop.name)}));
        } else {
            lines.append(filledLine(rowTemplate(StringId::TraceNoDnsNameRow, run),
                                    {hop.hop, address, result.roundTripMs(), loadString(StringId::NoDnsNameFound)}));
        }
        if (result.isReplyFrom(run.destination))
            lines.append(fixedLine(loadString(StringId::RtfHostReached), TextStyle::Heading));
    } else if (hop.detail.verbose && result.outcome != EchoOutcome::Interrupted && !hop.stopAsked) {
        // A trace never sets don't-fragment: no hint.
        const int rowId = hop.detail.names ? StringId::TraceDnsFailureRow : StringId::TraceFailureRow;
        lines.append(filledLine(rowTemplate(rowId, run), {hop.hop, EchoStatusText(result.status, false)},
                                TextStyle::FailedEcho));
    }
    return lines;
}

Lines runStartLines(const RunStartEvent &start)
{
    if (start.run.kind == RunKind::Trace || !start.detail.verbose || !start.noEchoYet)
        return {};
    return {fixedLine(rowTemplate(StringId::PingHeaderRow, start.run), TextStyle::TableHeader)};
}

Lines runEndLines(const RunEndEvent &end)
{
    using Ending = RunEndEvent::Ending;
    Lines lines;
    if (end.ending == Ending::NoHandle)
        return lines;
    const bool stopped = end.ending != Ending::Completed;
    switch (end.run.kind) {
    case RunKind::Ping:
        if (stopped)
            lines.append(line(loadString(StringId::RtfPingCanceled), TextStyle::Canceled));
        appendSummary(lines, end.counts, end.detail.statistics && !end.closeAsked);
        break;
    case RunKind::ContinuousPing:
        // The run's summary comes when the whole run ends.
        if (stopped)
            lines.append(line(loadString(StringId::RtfPingCanceled), TextStyle::Canceled));
        break;
    case RunKind::Trace:
        if (stopped)
            lines.append(line(loadString(StringId::RtfTraceCanceled), TextStyle::Canceled));
        // Stopped while contacting: no table, no "not reached".
        if (end.ending != Ending::StoppedContacting && !end.reached)
            lines.append(line(loadString(StringId::RtfHostNotReached), TextStyle::Heading));
        break;
    }
    return lines;
}

Lines handleFailureLines(const EchoHandleFailedEvent &failure)
{
    // Also in the Results pane, so the fix outlives the box.
    Lines lines;
    for (const QString &text : failure.text.split(QLatin1Char('\n')))
        lines.append(line(formatString(loadString(StringId::RtfEchoHandleFailedLine), {escapeRtf(text)}),
                          TextStyle::Failure));
    return lines;
}

FormattedLine stampedLine(const QString &text)
{
    return {text, QString(), TextStyle::Heading, true, {}, {}};
}

FormattedLine startLine(int templateId, const NoticeEvent &notice)
{
    QString target = escapeRtf(notice.text);
    switch (notice.flow.protocol) {
    case platform::ProbeProtocol::Icmp:
        break;
    case platform::ProbeProtocol::Udp:
        target = formatString(loadString(StringId::StartTargetUdp), {target, quint32(notice.flow.destinationPort())});
        break;
    case platform::ProbeProtocol::Tcp:
        target = formatString(loadString(StringId::StartTargetTcp), {target, quint32(notice.flow.destinationPort())});
        break;
    }
    return stampedLine(formatString(loadString(templateId), {target, QStringLiteral("%s")}));
}

// A fixed line whose "%s" the writer fills with the error's text.
FormattedLine errorLine(int templateId, int error, TextStyle style = TextStyle::Failure)
{
    return {loadString(templateId), WinsockErrorText(error), style, false, {}, {}};
}

FormattedLine noticeLine(const NoticeEvent &notice)
{
    switch (notice.notice) {
    case Notice::StartPing: return startLine(StringId::StartPingLine, notice);
    case Notice::StartContinuousPing: return startLine(StringId::StartContinuousPingLine, notice);
    case Notice::StartTrace: return startLine(StringId::StartTraceLine, notice);
    case Notice::StartLookup:
        return stampedLine(formatString(loadString(StringId::StartLookupLine), {escapeRtf(notice.text)})
                           + loadString(StringId::StampPlaceholder));
    case Notice::LookingUpAddress:
        // Formatted here rather than by the writer: an empty host (blanks
        // only) would leave the writer's "%s" standing in the line.
        return line(formatString(loadString(StringId::RtfLookingUpAddress), {escapeRtf(notice.text)}));
    case Notice::CancelingPing: return line(loadString(StringId::RtfCancelingPing), TextStyle::Failure);
    case Notice::CancelingTrace: return line(loadString(StringId::RtfCancelingTrace), TextStyle::Failure);
    case Notice::ExitingPing: return line(loadString(StringId::RtfExitingPing), TextStyle::Failure);
    case Notice::ExitingTrace: return line(loadString(StringId::RtfExitingTrace), TextStyle::Failure);
    case Notice::NoLookupInProgress: return line(loadString(StringId::RtfNoLookupInProgress), TextStyle::Failure);
    case Notice::HostLookupCanceled: return line(loadString(StringId::RtfHostLookupCanceled), TextStyle::Failure);
    case Notice::CancelLookupFailed: return errorLine(StringId::RtfCancelLookupFailed, notice.error);
    case Notice::LookupRequestFailed:
        return line(formatString(loadString(StringId::RtfLookupRequestFailed), {WinsockErrorText(notice.error)}),
                    TextStyle::Failure);
    case Notice::ReverseLookupRequestFailed:
        return errorLine(StringId::RtfReverseLookupRequestFailed, notice.error);
    case Notice::HostLookupFailed: return errorLine(StringId::RtfHostLookupFailed, notice.error);
    case Notice::LocalHostLookupFailed: return errorLine(StringId::RtfLocalHostLookupFailed, notice.error);
    case Notice::LocalHostNameFailed:
        return line(formatString(loadString(StringId::RtfLocalHostNameFailed), {WinsockErrorText(notice.error)}),
                    TextStyle::Failure);
    case Notice::AdditionalLocalAddress:
        return {loadString(StringId::RtfAdditionalLocalAddress), notice.text, TextStyle::Plain, false, {}, {}};
    case Notice::SocketLayerStartupFailed:
        return errorLine(StringId::RtfWinsockStartupFailed, notice.error, TextStyle::Canceled);
    }
    return line(QString());
}

Lines socketLayerLines(const SocketLayerEvent &layer)
{
    if (!layer.information)
        return {line(SocketLayerLines::startedLine(layer.record), TextStyle::Notice)};
    Lines lines;
    for (const SocketLayerLines::Line &information : SocketLayerLines::informationLines(layer.record))
        lines.append(line(information.text, information.style));
    return lines;
}

Lines traceSummaryLines(const TraceSummaryEvent &summary)
{
    const auto row = [](int templateId, const QStringList &cells, TextStyle style) {
        QList<FormatArg> args;
        for (const QString &cell : cells)
            args.append(escapeRtf(cell));
        return line(formatString(loadString(templateId), std::span<const FormatArg>(args.constData(), args.size())),
                    style);
    };
    Lines lines;
    lines.append(line(formatString(loadString(StringId::TraceSummaryTitle), {summary.rounds})));
    // The path columns only where a hop has anything for them.
    const bool path = StatisticsText::showsPathColumns(summary.hops);
    lines.append(row(path ? StringId::TraceSummaryPathHeaderRow : StringId::TraceSummaryHeaderRow,
                     StatisticsText::judgedHopTableTitles(summary.hops), TextStyle::TableHeader));
    for (const QStringList &cells : StatisticsText::judgedHopRows(summary.hops, summary.verdicts))
        lines.append(row(path ? StringId::TraceSummaryPathRow : StringId::TraceSummaryRow, cells, TextStyle::Plain));
    lines.append(line(formatString(loadString(StringId::TraceSummarySentence),
                                   {escapeRtf(VerdictText::closingSentence(summary.verdicts))})));
    return lines;
}

// What the path MTU pass found: where the largest packet that gets through
// shrinks, hop by hop from this host's interface, and the black hole. A
// pass cut short by a stop shows nothing: the trace's cancel line says why.
Lines pathMtuLines(const PathMtuEvent &pathMtu)
{
    Lines lines;
    if (pathMtu.stopped)
        return lines;
    int before = pathMtu.interfaceMtu;
    for (const PathMtuEvent::Hop &hop : pathMtu.hops) {
        if (hop.mtu >= before)
            continue;
        lines.append(line(formatString(loadString(StringId::RtfPathMtuFromHop),
                                       {quint32(hop.mtu), hop.hop, hop.address.toString()})));
        before = hop.mtu;
    }
    if (pathMtu.hops.isEmpty())
        lines.append(line(loadString(StringId::RtfPathMtuNotFound), TextStyle::Failure));
    else if (lines.isEmpty())
        lines.append(line(formatString(loadString(StringId::RtfPathMtuInterface), {quint32(pathMtu.interfaceMtu)})));
    if (const auto &hole = pathMtu.blackHole) {
        const quint32 largest = quint32(hole->largestPassing);
        lines.append(line(hole->lastHop == 0
                              ? formatString(loadString(StringId::RtfPathMtuBlackHoleHere),
                                             {hole->firstHop, hole->firstAddress.toString(), largest})
                              : formatString(loadString(StringId::RtfPathMtuBlackHole),
                                             {hole->lastHop, hole->lastAddress.toString(), hole->firstHop,
                                              hole->firstAddress.toString(), largest}),
                          TextStyle::Failure));
    }
    return lines;
}

// A line that starts with the date and time it happened, as a start line
// shows them.
FormattedLine timedLine(int templateId, qint64 clockMs, const QString &text, TextStyle style)
{
    const QString stamp = ResultWriter::stampText(QDateTime::fromMSecsSinceEpoch(clockMs));
    return line(formatString(loadString(templateId), {stamp, escapeRtf(text)}), style);
}

FormattedLine routeChangeLine(const RouteChangeEvent &event)
{
    return timedLine(StringId::RouteChangeLine, event.clockMs, VerdictText::routeChangeLine(event.change),
                     TextStyle::Heading);
}

// An alert's start in red, its end plain.
FormattedLine alertLine(const AlertEvent &event)
{
    const bool started = event.transition.kind == AlertWindow::Transition::Kind::Started;
    return timedLine(StringId::AlertLine, event.clockMs, VerdictText::alertLine(event.transition, event.blamed),
                     started ? TextStyle::Failure : TextStyle::Heading);
}

struct Formatter {
    Lines operator()(const RunStartEvent &event) const { return runStartLines(event); }
    Lines operator()(const EchoEvent &event) const { return pingEchoLines(event); }
    Lines operator()(const ContactEvent &event) const { return contactLines(event); }
    Lines operator()(const HopEvent &event) const { return hopLines(event); }
    Lines operator()(const RunEndEvent &event) const { return runEndLines(event); }
    Lines operator()(const EchoHandleFailedEvent &event) const { return handleFailureLines(event); }
    Lines operator()(const TargetEvent &) const { return {}; }
    Lines operator()(const NoticeEvent &event) const { return {noticeLine(event)}; }
    Lines operator()(const LookupAnswerEvent &event) const
    {
        Lines lines;
        for (const QString &row : lookupReportRows(event.entry))
            lines.append(line(row));
        return lines;
    }
    Lines operator()(const SocketLayerEvent &event) const { return socketLayerLines(event); }
    Lines operator()(const PingSummaryEvent &event) const
    {
        Lines lines;
        appendSummary(lines, event.totals, event.statistics);
        return lines;
    }
    Lines operator()(const TraceSummaryEvent &event) const { return traceSummaryLines(event); }
    Lines operator()(const RouteChangeEvent &event) const { return {routeChangeLine(event)}; }
    Lines operator()(const AlertEvent &event) const { return {alertLine(event)}; }
    Lines operator()(const PathMtuEvent &event) const { return pathMtuLines(event); }
};

const RunTag *runOf(const ProbeEvent &event)
{
    return std::visit(
        [](const auto &typed) -> const RunTag * {
            if constexpr (requires { typed.run; })
                return &typed.run;
            else
                return nullptr;
        },
        event);
}

} // namespace

QList<FormattedLine> formatProbeEvent(const ProbeEvent &event)
{
    if (const RunTag *run = runOf(event); run && !shownInResults(*run))
        return {};
    return std::visit(Formatter{}, event);
}
