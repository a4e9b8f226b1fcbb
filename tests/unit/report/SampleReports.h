/*
 * Builds three fixed RunReport values in memory, a ping, a trace and a lookup, so that a writer
 * can be tested without a network. Each builder returns a new report by value, so a test may
 * change its own copy. The times are all set distances from one instant, which keeps the written
 * output the same on every run. The statistics are entered by hand and not computed from the
 * probes, so a change to a probe needs the matching change in the figures.
 */
#pragma once

#include "output/report/RunReport.h"

// Reports as the probe events of a run would fill them, for the writers'
// tests. Their texts hold what a hostile resolver answer or a hostile host
// text can: markup, quotes, ampersands, the separators of every format and
// line breaks.
namespace SampleReports {

// A PTR name that is markup, quotes, CSV and Markdown separators and a line break at once.
inline const QString HostileName = QStringLiteral("<script>alert(\"x\")</script>&amp;'a,b'|c\r\nd|e\u001b[2J");

// 2026-12-31 06:04:05.123456 at +01:00.
inline ReportTime sampleTime(qint64 extraMicroseconds = 0)
{
    // The extra microseconds carry into the seconds: 1500000 gives 06:04:06.623456.
    return ReportTime(1798693445123456 + extraMicroseconds, 3600);
}

inline RunReport ping()
{
    RunReport report;
    report.kind = RunReport::Kind::Ping;
    report.host = QStringLiteral("host.example");
    report.address = QStringLiteral("198.18.0.1");
    report.options = {{QStringLiteral("count"), 2}, {QStringLiteral("ip"), QStringLiteral("auto")}};
    report.start = sampleTime();
    report.end = sampleTime(1500000);
    report.outcome = RunReport::Outcome::Reached;
    report.programVersion = QStringLiteral("3.0");
    RunReport::Probe answered;
    answered.time = sampleTime(1234);
    answered.number = 1;
    answered.address = report.address;
    answered.roundTripUs = 1234;
    answered.ttl = 64;
    answered.statusText = QStringLiteral("Success");
    // The copy brings along everything the reply had, so each value that a lost probe lacks must
    // be taken back below. Round trip and TTL are reset to no value, not to zero, which would read
    // as a measurement.
    RunReport::Probe lost = answered;
    lost.time = sampleTime(1001234);
    lost.number = 2;
    lost.address.clear();
    lost.roundTripUs.reset();
    lost.ttl.reset();
    lost.status = 11010;
    lost.statusText = QStringLiteral("Request timed out.");
    report.probes = {answered, lost};
    RunReport::PingStatistics statistics;
    // Filled by position: two probes and one reply make 50.0 percent lost, and the single round
    // trip of 1234 microseconds stands for all the remaining figures.
    statistics.figures = {2, 1, 50.0, 1234, 1234.0, 1234, 1234};
    statistics.standardDeviationUs = 0.0;
    statistics.jitterUs = std::nullopt;
    report.ping = statistics;
    return report;
}

// A trace whose second hop answers from a hostile name and carries the
// optional texts.
inline RunReport trace()
{
    RunReport report;
    report.kind = RunReport::Kind::Trace;
    report.host = QStringLiteral("198.18.2.2");
    report.address = report.host;
    report.options = {{QStringLiteral("hops"), 30}, {QStringLiteral("names"), true}};
    report.start = sampleTime();
    report.end = sampleTime(2000000);
    report.outcome = RunReport::Outcome::Reached;
    report.programVersion = QStringLiteral("3.0");
    for (quint32 hop = 1; hop <= 2; ++hop) {
        RunReport::Probe probe;
        probe.time = sampleTime(hop * 1000);
        probe.kind = RunReport::ProbeKind::Hop;
        probe.number = hop;
        probe.round = 1;
        probe.address = QStringLiteral("198.18.%1.1").arg(hop);
        probe.name = hop == 2 ? HostileName : QString();
        probe.roundTripUs = 300 * hop;
        // The hop number is unsigned; the cast keeps the subtraction signed. The two hops get 64
        // and 63.
        probe.ttl = 65 - int(hop);
        probe.status = hop == 2 ? 0 : 11013;
        probe.statusText = hop == 2 ? QStringLiteral("Success") : QStringLiteral("TTL expired in transit");
        probe.protocol = RunReport::Protocol::Udp;
        probe.port = quint16(33433 + hop);
        report.probes.append(probe);

        RunReport::HopStatistics statistics;
        statistics.hop = hop;
        statistics.addresses = {probe.address};
        statistics.names = hop == 2 ? QStringList{HostileName} : QStringList{};
        statistics.figures = {1, 1, 0.0, 300 * hop, 300.0 * hop, 300 * hop, 300 * hop};
        // The first hop goes without these values, so a writer meets a row with them and a row
        // without them in the same report.
        if (hop == 2) {
            statistics.verdict = HostileName;
            statistics.mtu = 1400;
            statistics.extensions = {QStringLiteral("MPLS label 16001, TC 0, S 1, TTL 1"), HostileName};
        }
        report.hops.append(statistics);
    }
    return report;
}

inline RunReport lookup()
{
    RunReport report;
    report.kind = RunReport::Kind::Lookup;
    report.host = HostileName;
    report.start = sampleTime();
    report.end = sampleTime(20000);
    report.outcome = RunReport::Outcome::Reached;
    report.programVersion = QStringLiteral("3.0");
    // The hostile text stands as the host, as the answer's name and as an alias, next to plain
    // values, so an escape left out in one of these places shows up.
    report.lookup = RunReport::LookupAnswer{HostileName,
                                            {QStringLiteral("198.18.0.1"), QStringLiteral("2001:db8::1")},
                                            {QStringLiteral("alias.example"), HostileName}};
    return report;
}

} // namespace SampleReports
