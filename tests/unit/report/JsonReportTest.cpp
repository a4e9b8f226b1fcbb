/*
 * Checks the JSON report by parsing it back, first with Qt and then with jq, as a script would.
 * The parsed helper turns a sample run into its root object, and the tests walk from there to
 * single values. Much rests on the difference between a key that is null and one that is missing:
 * unknown values must be present as null. The jq test needs that program installed and is skipped
 * otherwise.
 */
#include "output/report/JsonReport.h"
#include "tests/support/QtPrinters.h"
#include "tests/unit/report/SampleReports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A parse error is recorded but does not stop the caller. It then gets an empty object, and its
// own checks fail on undefined values.
QJsonObject parsed(const RunReport &report)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(JsonReport::write(report), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

TEST(JsonReportTest, EveryRequiredFieldIsThereWithItsType)
{
    struct Field {
        const char *path;
        QJsonValue::Type type;
    };
    // A path names nested keys separated by slashes. For a ping the lookup entry must be there as
    // null; a missing key would have the type Undefined and fail.
    const Field fields[] = {
        {"schema", QJsonValue::String},        {"program/name", QJsonValue::String},
        {"program/version", QJsonValue::String}, {"run/kind", QJsonValue::String},
        {"run/host", QJsonValue::String},      {"run/address", QJsonValue::String},
        {"run/outcome", QJsonValue::String},   {"run/start", QJsonValue::String},
        {"run/end", QJsonValue::String},       {"run/options", QJsonValue::Object},
        {"probes", QJsonValue::Array},         {"hops", QJsonValue::Array},
        {"ping", QJsonValue::Object},          {"lookup", QJsonValue::Null},
    };
    const QJsonObject root = parsed(SampleReports::ping());
    for (const Field &field : fields) {
        QJsonValue value = root;
        // toObject() on something that is not an object gives an empty one, so a path broken
        // halfway ends as Undefined and does not crash.
        for (const QString &step : QString::fromLatin1(field.path).split(u'/'))
            value = value.toObject().value(step);
        EXPECT_EQ(value.type(), field.type) << field.path;
    }
    EXPECT_EQ(root.value(QStringLiteral("schema")).toString(), QStringLiteral("reruza-report/1"));
}

TEST(JsonReportTest, FiguresAreNumbersAndWhatIsUnknownIsNull)
{
    const QJsonObject root = parsed(SampleReports::ping());
    const QJsonArray probes = root.value(QStringLiteral("probes")).toArray();
    // Guards the indexing below, which needs both probes.
    ASSERT_EQ(probes.size(), 2);
    const QJsonObject answered = probes[0].toObject();
    EXPECT_EQ(answered.value(QStringLiteral("rtt_us")), QJsonValue(1234));
    EXPECT_EQ(answered.value(QStringLiteral("ttl")), QJsonValue(64));
    EXPECT_EQ(answered.value(QStringLiteral("number")), QJsonValue(1));
    EXPECT_EQ(answered.value(QStringLiteral("status")), QJsonValue(0));
    // isNull() is false for a missing key, so this also checks that the key was written.
    EXPECT_TRUE(answered.value(QStringLiteral("port")).isNull());
    const QJsonObject lost = probes[1].toObject();
    EXPECT_TRUE(lost.value(QStringLiteral("rtt_us")).isNull());
    EXPECT_TRUE(lost.value(QStringLiteral("ttl")).isNull());
    EXPECT_EQ(lost.value(QStringLiteral("status")), QJsonValue(11010));

    const QJsonObject ping = root.value(QStringLiteral("ping")).toObject();
    // One of two probes was lost, hence 50 percent. The average is that of the single answer,
    // 1234, and with one answer there is no difference between round trips to make a jitter from,
    // hence null.
    EXPECT_EQ(ping.value(QStringLiteral("loss_percent")), QJsonValue(50.0));
    EXPECT_EQ(ping.value(QStringLiteral("avg_us")), QJsonValue(1234.0));
    EXPECT_TRUE(ping.value(QStringLiteral("jitter_us")).isNull());
    const QJsonObject options = root.value(QStringLiteral("run")).toObject().value(QStringLiteral("options")).toObject();
    EXPECT_EQ(options.value(QStringLiteral("count")), QJsonValue(2));
    EXPECT_EQ(options.value(QStringLiteral("ip")), QJsonValue(QStringLiteral("auto")));
}

TEST(JsonReportTest, TimesAreIsoTextsWithMicrosecondsAndTheirOffset)
{
    const QJsonObject root = parsed(SampleReports::ping());
    EXPECT_EQ(root.value(QStringLiteral("run")).toObject().value(QStringLiteral("start")).toString(),
              QStringLiteral("2026-12-31T06:04:05.123456+01:00"));
    // The run's start plus 1234 us: .123456 and .001234 make .124690. A report cut to milliseconds
    // would lose this.
    EXPECT_EQ(root.value(QStringLiteral("probes")).toArray()[0].toObject().value(QStringLiteral("time")).toString(),
              QStringLiteral("2026-12-31T06:04:05.124690+01:00"));
}

TEST(JsonReportTest, HostileTextsComeBackUnchanged)
{
    const QJsonObject root = parsed(SampleReports::trace());
    const QJsonObject hop = root.value(QStringLiteral("hops")).toArray()[1].toObject();
    // Compared after parsing, so the escaping is free to vary as long as the text comes back the
    // same.
    EXPECT_EQ(hop.value(QStringLiteral("names")).toArray()[0].toString(), SampleReports::HostileName);
    EXPECT_EQ(hop.value(QStringLiteral("verdict")).toString(), SampleReports::HostileName);
    EXPECT_EQ(hop.value(QStringLiteral("mtu")), QJsonValue(1400));
    // The first hop has no verdict, which is written as null and not as an empty text.
    EXPECT_TRUE(root.value(QStringLiteral("hops")).toArray()[0].toObject().value(QStringLiteral("verdict")).isNull());
    EXPECT_EQ(root.value(QStringLiteral("probes")).toArray()[1].toObject().value(QStringLiteral("port")),
              QJsonValue(33435));
}

TEST(JsonReportTest, JqReadsTheFieldsAScriptUses)
{
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (jq.isEmpty())
        GTEST_SKIP() << "jq is not installed";
    // Each filter is true for a report as the schema says (jq -e: exit 0 only for true).
    const struct {
        const char *name;
        RunReport report;
        const char *filter;
    } cases[] = {
        {"ping's figures are numbers", SampleReports::ping(),
         R"(.schema == "reruza-report/1" and (.probes[0].rtt_us | type) == "number"
            and .probes[1].rtt_us == null and (.ping.loss_percent | type) == "number"
            and ([.probes[] | select(.rtt_us != null) | .rtt_us] | add) == 1234)"},
        {"trace's hops are in order", SampleReports::trace(),
         R"([.hops[].hop] == [1, 2] and .hops[1].mtu == 1400 and .ping == null and .run.options.names == true)"},
        {"lookup's answers", SampleReports::lookup(),
         R"(.lookup.addresses == ["198.18.0.1", "2001:db8::1"] and .probes == [] and .run.outcome == "reached")"},
    };
    for (const auto &row : cases) {
        QProcess process;
        // The filter goes as an argument of its own with no shell in between, so its quotes and
        // bars need no escaping.
        process.start(jq, {QStringLiteral("-e"), QString::fromUtf8(row.filter)});
        ASSERT_TRUE(process.waitForStarted(5000)) << row.name;
        process.write(JsonReport::write(row.report));
        // jq reads until its input ends. Without closing the channel it would go on waiting, and
        // the wait below would time out.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(10000)) << row.name;
        // With -e jq exits with 1 when the last result is false or null, and with other codes when
        // the input or filter is faulty; its output is shown to tell these apart.
        EXPECT_EQ(process.exitCode(), 0) << row.name << ": " << process.readAllStandardOutput().toStdString()
                                         << process.readAllStandardError().toStdString();
    }
}

} // namespace
