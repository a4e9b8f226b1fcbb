/*
 * Collects probe events into one RunReport. record() sends each event to the handler of its type,
 * which first makes sure that the report belongs to the event's run and starts a new one if it
 * does not. Probes gather in m_probes and figures in m_ping and m_hops, apart from m_report;
 * report() joins them in a copy. The options must be set before a run's first event, because the
 * start of a run copies them into its report.
 */
#include "output/report/ReportRecorder.h"

#include "output/EchoStatusText.h"
#include "platform/IpStatus.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "stats/HopVerdict.h"
#include "stats/ProbeEventSample.h"
#include "stats/VerdictText.h"

#include <QDateTime>

#include <chrono>
#include <cmath>

namespace {

RunReport::Kind reportKind(RunKind kind)
{
    return kind == RunKind::Trace ? RunReport::Kind::Trace : RunReport::Kind::Ping;
}

qint64 microseconds(std::chrono::steady_clock::duration duration)
{
    // The cast cuts off what is below a microsecond: 1,234,567 ns gives 1234.
    return std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
}

QString statusText(quint32 status, bool dontFragment)
{
    // The Results pane's hint for a failed don't-fragment request is no
    // text for an answer that succeeded.
    if (status == IpStatus::Success)
        return loadString(StringId::EchoSuccess);
    return EchoStatusText(status, dontFragment);
}

// The parts of a probe every kind fills from its echo's result.
RunReport::Probe probeOf(const platform::EchoResult &result, bool dontFragment)
{
    RunReport::Probe probe;
    probe.status = result.status;
    probe.statusText = statusText(result.status, dontFragment);
    // Without an answer these three stay unset, so a table shows empty cells rather than a round
    // trip of zero.
    if (result.answered()) {
        probe.address = result.address.toString();
        probe.roundTripUs = microseconds(result.roundTrip);
        probe.ttl = result.ttl;
    }
    return probe;
}

QString extensionText(const platform::icmp::MplsLabel &label)
{
    return QStringLiteral("MPLS label %1, TC %2, TTL %3").arg(label.label).arg(label.trafficClass).arg(label.ttl);
}

QString extensionText(const platform::icmp::InterfaceInfo &info)
{
    QStringList parts{QStringLiteral("interface")};
    if (!info.name.empty())
        parts << QString::fromStdString(info.name);
    if (info.address)
        parts << info.address->toString();
    if (info.ifIndex)
        parts << QStringLiteral("index %1").arg(*info.ifIndex);
    if (info.mtu)
        parts << QStringLiteral("MTU %1").arg(*info.mtu);
    return parts.join(QLatin1Char(' '));
}

RunReport::Figures figuresOf(const RttStatistics &statistics)
{
    RunReport::Figures figures;
    figures.sent = statistics.sent();
    figures.received = statistics.received();
    figures.lossPercent = statistics.lossPercent();
    // With nothing received the times stay unset; a zero would read as a measured round trip.
    if (statistics.received() > 0) {
        // RttStatistics gives milliseconds of whole microseconds: exact
        // back to microseconds.
        figures.bestUs = std::llround(statistics.bestMs() * 1000.0);
        figures.worstUs = std::llround(statistics.worstMs() * 1000.0);
        figures.lastUs = std::llround(statistics.lastMs() * 1000.0);
        // An average can fall between two whole microseconds, so it is not rounded like the
        // others.
        figures.averageUs = statistics.averageMs() * 1000.0;
    }
    return figures;
}

} // namespace

void ReportRecorder::expectLookup(const QString &host)
{
    startRun(0, RunKind::Ping, host);
    m_report.kind = RunReport::Kind::Lookup;
}

// Clears all that belongs to the previous run. m_options stays, so a later run takes the same
// options unless they are set again, and the cached UTC offset stays because it depends on the
// system clock alone.
void ReportRecorder::startRun(quint64 runId, RunKind kind, const QString &host)
{
    m_started = true;
    m_runId = runId;
    m_report = RunReport{};
    m_probes.clear();
    m_report.kind = reportKind(kind);
    m_report.host = host;
    m_report.options = m_options;
    m_report.programVersion = QStringLiteral(RERUZA_PRODUCT_VERSION);
    // recordTarget() sets the anchor only while it is unset, so one left from the last run would
    // place this run's times wrongly.
    m_anchorUs.reset();
    m_lastUs = 0;
    m_ended = false;
    m_ping = RttStatistics{};
    m_pinged = false;
    m_hops.clear();
    m_mtus.clear();
    m_extensions.clear();
}

void ReportRecorder::follow(const RunTag &run)
{
    if (!m_started || run.runId != m_runId)
        startRun(run.runId, run.kind, run.host);
    // Fills the address only while it is empty, so what a TargetEvent gave is not replaced by each
    // later event.
    if (m_report.address.isEmpty())
        m_report.address = run.destination.toString();
}

// Places a steady-clock time on the system clock by its distance from the anchor: with the anchor
// at 5,000,000 and its clock time C, 5,012,345 becomes C + 12,345. Without an anchor the argument
// is not used and the present system time is returned, in whole milliseconds.
ReportTime ReportRecorder::timeOf(qint64 steadyUs) const
{
    const qint64 clockUs = m_anchorUs ? m_anchorClockUs + (steadyUs - *m_anchorUs)
                                      : QDateTime::currentMSecsSinceEpoch() * 1000;
    // The zone's offset is looked up once a second of the clock: each lookup
    // reads the zone file's status, which cost more than recording the echo,
    // and offsets change only on whole seconds.
    const qint64 second = clockUs / 1'000'000 - (clockUs % 1'000'000 < 0 ? 1 : 0);
    // The second is rounded down also before 1970: -1 µs belongs to second -1, not 0. An unset
    // m_offsetSecond differs from every number, so the first call looks the offset up.
    if (second != m_offsetSecond) {
        m_offsetSecond = second;
        m_offset = QDateTime::fromMSecsSinceEpoch(clockUs / 1000).offsetFromUtc();
    }
    return ReportTime(clockUs, m_offset);
}

void ReportRecorder::addProbe(RunReport::Probe probe)
{
    // Room is made before adding, so the 200,001st probe pushes out the first and the limit is not
    // exceeded.
    if (qsizetype(m_probes.size()) >= MaxProbes)
        m_probes.pop_front();
    m_probes.push_back(std::move(probe));
}

void ReportRecorder::record(const ProbeEvent &event)
{
    // The handler must run before the sample is added below: it may start a new run, which clears
    // m_hops and sets m_runId. The other way round, the first sample of a new trace would be
    // compared with the old run's id and lost.
    std::visit(
        [this](const auto &e) {
            using Event = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Event, EchoEvent>)
                recordEcho(e);
            else if constexpr (std::is_same_v<Event, HopEvent>)
                recordHop(e);
            else if constexpr (std::is_same_v<Event, ContactEvent>)
                recordContact(e);
            else if constexpr (std::is_same_v<Event, RunEndEvent>)
                recordEnd(e);
            else if constexpr (std::is_same_v<Event, TargetEvent>)
                recordTarget(e);
            else if constexpr (std::is_same_v<Event, LookupAnswerEvent>)
                recordLookup(e);
            else if constexpr (std::is_same_v<Event, RunStartEvent>)
                follow(e.run);
            else if constexpr (std::is_same_v<Event, EchoHandleFailedEvent>) {
                follow(e.run);
                // Stands unless the run's end reports that the host was reached.
                m_report.outcome = RunReport::Outcome::NotPermitted;
            }
        },
        event);
    // The samples the Graph pane reads of the same events.
    if (const std::optional<ProbeSample> sample = probeSampleOf(event);
        sample && sample->kind == ProbeSample::Kind::Trace && m_started && sample->runId == m_runId)
        m_hops.add(*sample);
}

void ReportRecorder::recordTarget(const TargetEvent &target)
{
    if (!m_started || target.runId != m_runId)
        startRun(target.runId, target.kind, target.host);
    // Only the run's first target sets the anchor and the start. Later ones leave both alone, so
    // all times of the run are measured from the same point.
    if (!m_anchorUs) {
        m_anchorUs = target.atUs;
        m_anchorClockUs = target.clockMs * 1000;
        m_report.start = timeOf(target.atUs);
    }
    // A failed look-up empties the address, which lets follow() fill it from a later event.
    m_report.address = target.lookupFailed ? QString() : target.address;
    m_lastUs = target.atUs;
}

void ReportRecorder::recordEcho(const EchoEvent &echo)
{
    follow(echo.run);
    RunReport::Probe probe = probeOf(echo.result, echo.detail.dontFragment);
    probe.time = timeOf(echo.doneAtUs);
    probe.kind = RunReport::ProbeKind::Echo;
    probe.number = quint32(echo.sequence);
    addProbe(std::move(probe));
    // Set for a lost echo too, so a ping without one reply still gets its statistics, with nothing
    // received.
    m_pinged = true;
    // An answer from elsewhere, such as a router's error, is listed among the probes with its
    // address but counts as a loss here.
    if (echo.result.isReplyFrom(echo.run.destination))
        m_ping.addAnswer(std::chrono::duration_cast<std::chrono::microseconds>(echo.result.roundTrip));
    else
        m_ping.addLoss();
    m_lastUs = echo.doneAtUs;
}

void ReportRecorder::recordHop(const HopEvent &hop)
{
    // Returns before follow(), so an interrupted probe is not listed and cannot start a new
    // report.
    if (hop.result.outcome == platform::EchoOutcome::Interrupted)
        return;
    follow(hop.run);
    RunReport::Probe probe = probeOf(hop.result, false);
    probe.time = timeOf(hop.doneAtUs);
    probe.kind = RunReport::ProbeKind::Hop;
    probe.number = hop.hop;
    probe.round = hop.run.round;
    if (hop.named && hop.name)
        probe.name = *hop.name;
    addProbe(std::move(probe));
    // The latest MTU named for the hop wins. An answer without one is skipped, so after 1400 and
    // then 0 the hop keeps 1400.
    if (hop.result.mtu > 0)
        m_mtus[hop.hop] = int(hop.result.mtu);
    // Gathered over all rounds in the order first seen, each text once. The label's TTL is part of
    // the text, so the same label with another TTL is a second entry.
    QStringList &extensions = m_extensions[hop.hop];
    for (const auto &label : hop.result.extensions.mplsLabels)
        if (const QString text = extensionText(label); !extensions.contains(text))
            extensions << text;
    for (const auto &info : hop.result.extensions.interfaces)
        if (const QString text = extensionText(info); !extensions.contains(text))
            extensions << text;
    m_lastUs = hop.doneAtUs;
}

void ReportRecorder::recordContact(const ContactEvent &contact)
{
    follow(contact.run);
    // The first echo to the destination: only whether it answered is told.
    RunReport::Probe probe;
    // The time is that of recording, read from the probe clock.
    probe.time = timeOf(probeClockNowUs());
    probe.kind = RunReport::ProbeKind::Contact;
    probe.round = contact.run.round;
    // The event tells only yes or no, so a missing answer is entered as a time-out.
    probe.status = contact.contacted ? IpStatus::Success : IpStatus::TimedOut;
    probe.statusText = statusText(probe.status, false);
    if (contact.contacted)
        probe.address = contact.run.destination.toString();
    addProbe(std::move(probe));
}

void ReportRecorder::recordEnd(const RunEndEvent &end)
{
    follow(end.run);
    m_ended = true;
    m_lastUs = probeClockNowUs();
    m_report.end = timeOf(m_lastUs);
    if (end.ending == RunEndEvent::Ending::NoHandle) {
        m_report.outcome = RunReport::Outcome::NotPermitted;
        // Leaves before the reached test, so NotPermitted stands whatever the counts say.
        return;
    }
    // A continuous run reached its host when any cycle or round did.
    const bool reached = end.run.kind == RunKind::Trace ? end.reached : end.counts.received > 0;
    // Otherwise the outcome stays as it was, either the one the report began with or a
    // NotPermitted from a failed handle.
    if (reached)
        m_report.outcome = RunReport::Outcome::Reached;
}

void ReportRecorder::recordLookup(const LookupAnswerEvent &answer)
{
    // An answer that was not announced by expectLookup() starts its own report, with the official
    // name in place of the typed host.
    if (!m_started || m_report.kind != RunReport::Kind::Lookup)
        expectLookup(QString::fromUtf8(answer.entry.officialName));
    RunReport::LookupAnswer lookup;
    lookup.officialName = QString::fromUtf8(answer.entry.officialName);
    for (const platform::IpAddress &address : answer.entry.addresses)
        lookup.addresses << address.toString();
    for (const QByteArray &alias : answer.entry.aliases)
        lookup.aliases << QString::fromUtf8(alias);
    if (!lookup.addresses.isEmpty())
        m_report.address = lookup.addresses.first();
    m_report.lookup = lookup;
    m_report.outcome = RunReport::Outcome::Reached;
    // A start already set is kept, so a second answer to the same look-up moves only the end.
    m_report.start = m_report.start.isValid() ? m_report.start : ReportTime::now();
    m_report.end = ReportTime::now();
    // Keeps report() from replacing this end by a time made from m_lastUs, which a look-up does
    // not set.
    m_ended = true;
}

QList<RunReport::HopStatistics> ReportRecorder::hopStatistics() const
{
    // Verdicts are judged over the whole table at once and matched to their hops by number below.
    // A hop judged TooFewRounds gets no label, so its verdict stays empty.
    const QList<HopVerdict> verdicts = HopVerdict::judge(m_hops);
    QList<RunReport::HopStatistics> hops;
    for (const HopTable::Hop &hop : m_hops.hops()) {
        RunReport::HopStatistics statistics;
        statistics.hop = hop.number;
        statistics.addresses = hop.addresses;
        statistics.names = hop.names;
        statistics.figures = figuresOf(hop.statistics);
        for (const HopVerdict &verdict : verdicts)
            if (verdict.hop == hop.number && verdict.kind != HopVerdict::Kind::TooFewRounds)
                statistics.verdict = VerdictText::hopLabel(verdict);
        if (const auto mtu = m_mtus.find(hop.number); mtu != m_mtus.end())
            statistics.mtu = mtu->second;
        if (const auto extensions = m_extensions.find(hop.number); extensions != m_extensions.end())
            statistics.extensions = extensions->second;
        hops << statistics;
    }
    return hops;
}

RunReport ReportRecorder::report() const
{
    // Everything is completed in a copy, so a report can be taken in the middle of a run and
    // recording goes on undisturbed.
    RunReport report = m_report;
    report.probes = QList<RunReport::Probe>(m_probes.begin(), m_probes.end());
    if (!m_ended && m_started)
        report.end = timeOf(m_lastUs);
    // With no start set, the oldest probe still kept stands in for it.
    if (!report.start.isValid() && !report.probes.isEmpty())
        report.start = report.probes.first().time;
    if (m_pinged) {
        RunReport::PingStatistics ping;
        ping.figures = figuresOf(m_ping);
        if (m_ping.received() > 0)
            ping.standardDeviationUs = m_ping.standardDeviationMs() * 1000.0;
        // Jitter compares one answer with the next and so needs two; the deviation above is given
        // from the first.
        if (m_ping.received() > 1)
            ping.jitterUs = m_ping.jitterMs() * 1000.0;
        report.ping = ping;
    }
    if (!m_hops.isEmpty())
        report.hops = hopStatistics();
    return report;
}
