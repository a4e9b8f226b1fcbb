/*
 * Builds the whole table as one QString and encodes it to UTF-8 at the end. Each probe passes
 * through probeFields, which gives plain texts, and then through record, which quotes and joins
 * them; the header row is made by record too. The order of the texts in probeFields must match the
 * header in write, since nothing else ties a value to its column.
 */
#include "output/report/CsvReport.h"

#include <QStringList>

#include <algorithm>

namespace {

QString field(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); });
    if (!quoted)
        return text;
    QString doubled = text;
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single: a"b
    // becomes "a""b".
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

template<typename T>
QString numberOrEmpty(const std::optional<T> &value)
{
    // Tests for presence, not for zero: a stored 0 is written as 0.
    return value ? QString::number(*value) : QString();
}

QStringList probeFields(const RunReport::Probe &probe)
{
    return {
        probe.time.toIsoString(),
        reportName(probe.kind),
        QString::number(probe.number),
        QString::number(probe.round),
        probe.address,
        probe.name,
        numberOrEmpty(probe.roundTripUs),
        numberOrEmpty(probe.ttl),
        QString::number(probe.status),
        probe.statusText,
        reportName(probe.protocol),
        numberOrEmpty(probe.port),
    };
}

QString record(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &text : fields)
        quoted.append(field(text));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QByteArray CsvReport::write(const RunReport &report)
{
    QString text = record({QStringLiteral("time"), QStringLiteral("kind"), QStringLiteral("number"),
                           QStringLiteral("round"), QStringLiteral("address"), QStringLiteral("name"),
                           QStringLiteral("rtt_us"), QStringLiteral("ttl"), QStringLiteral("status"),
                           QStringLiteral("status_text"), QStringLiteral("protocol"), QStringLiteral("port")});
    for (const RunReport::Probe &probe : report.probes)
        text += record(probeFields(probe));
    return text.toUtf8();
}
