#pragma once

#include "output/report/ReportTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// Everything a report of one run says: what was asked, every probe, the
// statistics and a look-up's answers. A plain value, filled from the probe
// events of one run (on the UI thread, where the events arrive) and handed
// to the writers (JsonReport, CsvReport, MarkdownReport, HtmlReport,
// TextReport), which read nothing else. Any thread, as any value.
//
// Round trips and their statistics are in microseconds, as the sockets
// measured them; a missing value (no answer, no TTL, no port) is an empty
// optional, never 0, so that a report does not claim a 0 µs round trip.
struct RunReport {
    enum class Kind { Ping, Trace, Lookup };
    // How the run ended, and the command line's exit status with it
    // (ReportExitStatus): Reached when the host answered (a ping's echo
    // reply, a trace's destination, a look-up's answer), NotReached when the
    // run ended without, NotPermitted when no probe socket could be had.
    enum class Outcome { Reached, NotReached, NotPermitted };

    enum class ProbeKind {
        Echo,    // a ping's echo
        Hop,     // a trace's probe of one hop in one round
        Contact, // the echo a trace first sends to the destination itself
    };
    enum class Protocol { Icmp, Udp, Tcp };

    // One option that shaped the run: its name as the command line spells it
    // ("count", "timeout" …) and its value, an int, a bool or a text.
    struct Option {
        QString key;
        QVariant value;
    };

    struct Probe {
        ReportTime time; // when its outcome was known
        ProbeKind kind = ProbeKind::Echo;
        quint32 number = 0; // an echo's sequence number, or the hop (the TTL sent)
        quint32 round = 0;  // a trace's round, from 1; 0 for a ping
        QString address;    // who answered; empty when nobody did
        QString name;       // the answerer's name, when one was looked up and found
        std::optional<qint64> roundTripUs;
        std::optional<int> ttl; // of the answer
        quint32 status = 0;     // the IP status value (0 a success)
        QString statusText;
        Protocol protocol = Protocol::Icmp;
        std::optional<quint16> port; // UDP and TCP probes
    };

    // The round-trip figures of a series of probes, in microseconds;
    // best, average, worst and last are empty while nothing answered.
    struct Figures {
        quint64 sent = 0;
        quint64 received = 0;
        double lossPercent = 0;
        std::optional<qint64> bestUs;
        std::optional<double> averageUs;
        std::optional<qint64> worstUs;
        std::optional<qint64> lastUs;
    };

    struct HopStatistics {
        quint32 hop = 0;
        QStringList addresses; // every address that answered, in order of the first answer
        QStringList names;
        Figures figures;
        QString verdict;            // an assessment of the hop, empty for none
        std::optional<int> mtu;     // the path MTU found at this hop
        QStringList extensions;     // ICMP extensions, one text each (MPLS labels …)
    };

    struct PingStatistics {
        Figures figures;
        std::optional<double> standardDeviationUs;
        std::optional<double> jitterUs;
    };

    struct LookupAnswer {
        QString officialName;
        QStringList addresses;
        QStringList aliases;
    };

    // The run.
    Kind kind = Kind::Ping;
    QString host;    // as typed
    QString address; // the address probed; empty when the name did not resolve
    QList<Option> options;
    ReportTime start;
    ReportTime end;
    Outcome outcome = Outcome::NotReached;
    QString programVersion;

    QList<Probe> probes; // in the order their outcomes were known
    QList<HopStatistics> hops;
    std::optional<PingStatistics> ping;
    std::optional<LookupAnswer> lookup;
};

// The names the reports use for the enumerations (JSON values, CSV cells,
// table cells): "ping", "reached", "echo", "icmp" …
QString reportName(RunReport::Kind kind);
QString reportName(RunReport::Outcome outcome);
QString reportName(RunReport::ProbeKind kind);
QString reportName(RunReport::Protocol protocol);
