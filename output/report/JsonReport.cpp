/*
 * Turns the report into a tree of Qt JSON values and lets QJsonDocument print it. write gathers
 * the probes and hops into arrays and puts them into the root object beside the run, ping and
 * look-up parts, each made by its own helper. Hops and ping share insertFigures, so the same
 * statistic has the same key in both. QJsonObject sorts its keys, so the order of the entries
 * below does not affect the output.
 */
#include "output/report/JsonReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Going through double lets one template serve the different number types; whole numbers stay
// exact up to 2^53. The test is for presence, so a stored 0 is written as 0.
template<typename T>
QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeValue(const ReportTime &time)
{
    // Validity is tested first, so that an unset time becomes null and not a text a reader would
    // try to parse.
    return time.isValid() ? QJsonValue(time.toIsoString()) : QJsonValue(QJsonValue::Null);
}

QJsonObject optionsObject(const QList<RunReport::Option> &options)
{
    // fromVariant keeps the type of the value: the number 5 stays a number, true a boolean and
    // "auto" a text. If a key came twice, the later value would replace the earlier one.
    QJsonObject object;
    for (const RunReport::Option &option : options)
        object.insert(option.key, QJsonValue::fromVariant(option.value));
    return object;
}

QJsonObject runObject(const RunReport &report)
{
    return {
        {QStringLiteral("kind"), reportName(report.kind)},
        {QStringLiteral("host"), report.host},
        {QStringLiteral("address"), report.address},
        {QStringLiteral("outcome"), reportName(report.outcome)},
        {QStringLiteral("start"), timeValue(report.start)},
        {QStringLiteral("end"), timeValue(report.end)},
        {QStringLiteral("options"), optionsObject(report.options)},
    };
}

QJsonObject probeObject(const RunReport::Probe &probe)
{
    return {
        {QStringLiteral("time"), timeValue(probe.time)},
        {QStringLiteral("kind"), reportName(probe.kind)},
        {QStringLiteral("number"), double(probe.number)},
        {QStringLiteral("round"), double(probe.round)},
        {QStringLiteral("address"), probe.address},
        {QStringLiteral("name"), probe.name},
        {QStringLiteral("rtt_us"), orNull(probe.roundTripUs)},
        {QStringLiteral("ttl"), orNull(probe.ttl)},
        {QStringLiteral("status"), double(probe.status)},
        {QStringLiteral("status_text"), probe.statusText},
        {QStringLiteral("protocol"), reportName(probe.protocol)},
        {QStringLiteral("port"), orNull(probe.port)},
    };
}

// Adds to the caller's object instead of returning one, so that the figures stand beside the hop's
// or ping's own keys and not one level deeper. A key of the same name already in the object would
// be overwritten.
void insertFigures(QJsonObject &object, const RunReport::Figures &figures)
{
    object.insert(QStringLiteral("sent"), double(figures.sent));
    object.insert(QStringLiteral("received"), double(figures.received));
    object.insert(QStringLiteral("loss_percent"), figures.lossPercent);
    object.insert(QStringLiteral("best_us"), orNull(figures.bestUs));
    object.insert(QStringLiteral("avg_us"), orNull(figures.averageUs));
    object.insert(QStringLiteral("worst_us"), orNull(figures.worstUs));
    object.insert(QStringLiteral("last_us"), orNull(figures.lastUs));
}

QJsonObject hopObject(const RunReport::HopStatistics &hop)
{
    // The verdict is a plain text with no separate "unknown" state, so an empty one is turned into
    // null here. The lists need no such step: an empty list becomes [].
    QJsonObject object{
        {QStringLiteral("hop"), double(hop.hop)},
        {QStringLiteral("addresses"), QJsonArray::fromStringList(hop.addresses)},
        {QStringLiteral("names"), QJsonArray::fromStringList(hop.names)},
        {QStringLiteral("verdict"), hop.verdict.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(hop.verdict)},
        {QStringLiteral("mtu"), orNull(hop.mtu)},
        {QStringLiteral("extensions"), QJsonArray::fromStringList(hop.extensions)},
    };
    insertFigures(object, hop.figures);
    return object;
}

QJsonValue pingValue(const std::optional<RunReport::PingStatistics> &ping)
{
    // Returning null, and not leaving the key out, keeps "ping" present in the root object for the
    // other kinds of run.
    if (!ping)
        return QJsonValue::Null;
    QJsonObject object{
        {QStringLiteral("stddev_us"), orNull(ping->standardDeviationUs)},
        {QStringLiteral("jitter_us"), orNull(ping->jitterUs)},
    };
    insertFigures(object, ping->figures);
    return object;
}

QJsonValue lookupValue(const std::optional<RunReport::LookupAnswer> &lookup)
{
    // Null means there is no answer at all; an answer without aliases is still an object, with an
    // empty array for them.
    if (!lookup)
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("official_name"), lookup->officialName},
        {QStringLiteral("addresses"), QJsonArray::fromStringList(lookup->addresses)},
        {QStringLiteral("aliases"), QJsonArray::fromStringList(lookup->aliases)},
    };
}

} // namespace

QByteArray JsonReport::write(const RunReport &report)
{
    // With no probes this stays an empty array, so a reader can loop over it without testing for
    // null.
    QJsonArray probes;
    for (const RunReport::Probe &probe : report.probes)
        probes.append(probeObject(probe));
    QJsonArray hops;
    for (const RunReport::HopStatistics &hop : report.hops)
        hops.append(hopObject(hop));
    const QJsonObject root{
        {QStringLiteral("schema"), Schema},
        {QStringLiteral("program"), QJsonObject{{QStringLiteral("name"), QStringLiteral("ReRuza")}, {QStringLiteral("version"), report.programVersion}}},
        {QStringLiteral("run"), runObject(report)},
        {QStringLiteral("probes"), probes},
        {QStringLiteral("hops"), hops},
        {QStringLiteral("ping"), pingValue(report.ping)},
        {QStringLiteral("lookup"), lookupValue(report.lookup)},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
