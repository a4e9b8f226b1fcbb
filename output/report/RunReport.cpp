/*
 * Gives each enumeration value of a report its fixed lower-case word through one overload per
 * enumeration. The words end up in the written reports, so changing one changes the output for
 * whoever parses it.
 */
#include "output/report/RunReport.h"

QString reportName(RunReport::Kind kind)
{
    // No default label here or in the overloads below, so a compiler that checks switches can
    // point out an enumerator added without a word. A value outside the enumeration leaves the
    // switch and gets a null string.
    switch (kind) {
    case RunReport::Kind::Ping: return QStringLiteral("ping");
    case RunReport::Kind::Trace: return QStringLiteral("trace");
    case RunReport::Kind::Lookup: return QStringLiteral("lookup");
    }
    return {};
}

QString reportName(RunReport::Outcome outcome)
{
    switch (outcome) {
    case RunReport::Outcome::Reached: return QStringLiteral("reached");
    case RunReport::Outcome::NotReached: return QStringLiteral("not-reached");
    case RunReport::Outcome::NotPermitted: return QStringLiteral("not-permitted");
    }
    return {};
}

QString reportName(RunReport::ProbeKind kind)
{
    switch (kind) {
    case RunReport::ProbeKind::Echo: return QStringLiteral("echo");
    case RunReport::ProbeKind::Hop: return QStringLiteral("hop");
    case RunReport::ProbeKind::Contact: return QStringLiteral("contact");
    }
    return {};
}

QString reportName(RunReport::Protocol protocol)
{
    switch (protocol) {
    case RunReport::Protocol::Icmp: return QStringLiteral("icmp");
    case RunReport::Protocol::Udp: return QStringLiteral("udp");
    case RunReport::Protocol::Tcp: return QStringLiteral("tcp");
    }
    return {};
}
