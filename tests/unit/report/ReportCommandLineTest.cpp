/*
 * Feeds command lines to the report's parser and checks both alternatives of its answer: a command
 * with its fields filled in, or a usage error with its exact message and exit status 2. Two tables
 * of cases cover good and bad lines, and smaller tests cover the question whether a report is
 * wanted at all, the exit status and the options a report lists. The last test reads the help text
 * itself and tries every option it finds there, so that the help and the parser cannot drift apart
 * unnoticed.
 */
#include "output/report/ReportCommandLine.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Command = ReportCommand;

// Puts the program's name first, as in a real argument list, and splits the rest at spaces. Empty
// parts are dropped, so "" gives the name alone, and an argument that is empty or holds a space
// cannot be written this way.
QStringList argumentsOf(const char *line)
{
    return QStringLiteral("reruza ").append(QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

std::variant<Command, UsageError> parsed(const char *line)
{
    return parseReportCommandLine(argumentsOf(line));
}

TEST(ReportCommandLineTest, GoodCommandLines)
{
    // Each row's predicate looks at the fields that its line is about. Among the rules the rows
    // keep: options may stand before or after the host, a value may follow a space or an equals
    // sign, leading zeros are read as decimal (007 is 7), and --help wins over both a bad value
    // and --version.
    const struct {
        const char *line;
        std::function<bool(const Command &)> holds;
    } cases[] = {
        {"--report ping host.example",
         [](const Command &c) {
             // The line gives no more than the kind and the host, so the remaining values are the
             // defaults a user gets without asking.
             return c.action == Command::Action::Run && c.kind == RunReport::Kind::Ping && c.host == "host.example"
                 && c.count == 5 && c.timeoutSeconds == 5 && c.rounds == 1 && c.intervalSeconds == 2
                 && c.ip == Command::IpFamily::Automatic && c.format == ReportFormat::Text;
         }},
        {"--report trace 198.18.2.2",
         [](const Command &c) {
             // The port is empty by default, not zero: it has a meaning with udp or tcp alone, and
             // the parser refuses it for icmp.
             return c.kind == RunReport::Kind::Trace && c.hops == 30 && c.protocol == RunReport::Protocol::Icmp
                 && !c.port && !c.names;
         }},
        {"--report lookup host.example --format json",
         [](const Command &c) { return c.kind == RunReport::Kind::Lookup && c.format == ReportFormat::Json; }},
        {"host.example --count 3 --report ping", [](const Command &c) { return c.count == 3 && c.host == "host.example"; }},
        {"--report=ping --count=5000 --timeout=99 --interval 99 --rounds 5000 host",
         [](const Command &c) {
             // These are the upper ends of the ranges. One more, 5001 or 100, is refused among the
             // bad command lines for --count and --timeout.
             return c.count == 5000 && c.timeoutSeconds == 99 && c.intervalSeconds == 99 && c.rounds == 5000;
         }},
        {"--report ping --count 1 --timeout 1 --interval 1 --rounds 1 --ip 6 host",
         [](const Command &c) { return c.count == 1 && c.ip == Command::IpFamily::V6; }},
        {"--report trace --hops 255 --protocol udp --port 33434 --names --ip 4 --format csv host",
         [](const Command &c) {
             return c.hops == 255 && c.protocol == RunReport::Protocol::Udp && c.port == 33434 && c.names
                 && c.ip == Command::IpFamily::V4 && c.format == ReportFormat::Csv;
         }},
        {"--report trace --hops 1 --protocol tcp --port 65535 host",
         [](const Command &c) { return c.hops == 1 && c.protocol == RunReport::Protocol::Tcp && c.port == 65535; }},
        {"--report ping --format md 2001:db8::1", [](const Command &c) { return c.format == ReportFormat::Markdown && c.host == "2001:db8::1"; }},
        {"--report ping --format html -- host", [](const Command &c) { return c.format == ReportFormat::Html && c.host == "host"; }},
        {"--report ping --count 007 host", [](const Command &c) { return c.count == 7; }},
        {"--report ping --help", [](const Command &c) { return c.action == Command::Action::Help; }},
        {"--report ping --count x --help", [](const Command &c) { return c.action == Command::Action::Help; }},
        {"--version --report", [](const Command &c) { return c.action == Command::Action::Version; }},
        {"--version --help", [](const Command &c) { return c.action == Command::Action::Help; }},
    };
    for (const auto &row : cases) {
        const auto result = parsed(row.line);
        const Command *command = std::get_if<Command>(&result);
        // Stops before the null pointer could be used. The error is fetched when the assertion
        // fails, and then the variant does hold it.
        ASSERT_TRUE(command) << row.line << ": " << std::get<UsageError>(result).message.toStdString();
        EXPECT_TRUE(row.holds(*command)) << row.line;
    }
}

TEST(ReportCommandLineTest, BadCommandLinesSayWhyAndExitWithTwo)
{
    // The messages are compared whole, so a changed wording in the parser needs the same change
    // here. The numeric rows try values just outside a range, such as 0 and 5001 for 1 to 5000,
    // and also signs, fractions and a number too large for 32 bits. The words are case-sensitive:
    // "JSON" is refused though "json" is accepted.
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"", "--report ping|trace|lookup is missing"},
        {"host", "--report ping|trace|lookup is missing"},
        {"--report", "--report needs a value"},
        {"--report scan host", "--report takes ping|trace|lookup, not \"scan\""},
        {"--report ping", "HOST is missing"},
        {"--report ping a b", "one HOST only, not also \"b\""},
        {"--report ping --count 0 host", "--count takes a whole number from 1 to 5000, not \"0\""},
        {"--report ping --count 5001 host", "--count takes a whole number from 1 to 5000, not \"5001\""},
        {"--report ping --count -1 host", "--count takes a whole number from 1 to 5000, not \"-1\""},
        {"--report ping --count +5 host", "--count takes a whole number from 1 to 5000, not \"+5\""},
        {"--report ping --count 99999999999 host", "--count takes a whole number from 1 to 5000, not \"99999999999\""},
        {"--report ping --timeout 100 host", "--timeout takes a whole number from 1 to 99, not \"100\""},
        {"--report ping --timeout 1.5 host", "--timeout takes a whole number from 1 to 99, not \"1.5\""},
        {"--report ping --interval 0 host", "--interval takes a whole number from 1 to 99, not \"0\""},
        {"--report trace --hops 256 host", "--hops takes a whole number from 1 to 255, not \"256\""},
        {"--report trace --rounds 0 host", "--rounds takes a whole number from 1 to 5000, not \"0\""},
        {"--report trace --protocol udp --port 0 host", "--port takes a whole number from 1 to 65535, not \"0\""},
        {"--report trace --protocol udp --port 65536 host", "--port takes a whole number from 1 to 65535, not \"65536\""},
        {"--report ping --ip 5 host", "--ip takes 4|6, not \"5\""},
        {"--report trace --protocol sctp host", "--protocol takes icmp|udp|tcp, not \"sctp\""},
        {"--report ping --format xml host", "--format takes json|csv|md|html|text, not \"xml\""},
        {"--report ping --format JSON host", "--format takes json|csv|md|html|text, not \"JSON\""},
        {"--report ping --count", "--count needs a value"},
        {"--report ping --count 3 --count 4 host", "--count is given twice"},
        {"--report ping --colour host", "unknown option \"--colour\""},
        {"--report ping --colour=red host", "unknown option \"--colour\""},
        {"--report ping -c 3 host", "unknown option \"-c\""},
        {"--report trace --names=yes host", "--names takes no value"},
        {"--report ping --hops 3 host", "--hops applies to trace only"},
        {"--report ping --names host", "--names applies to trace only"},
        {"--report ping --protocol udp host", "--protocol applies to trace only"},
        {"--report trace --count 3 host", "--count applies to ping only"},
        {"--report lookup --timeout 3 host", "--timeout applies to ping and trace"},
        {"--report lookup --ip 4 host", "--ip applies to ping and trace"},
        {"--report trace --port 80 host", "--port needs --protocol udp or tcp"},
        {"--report trace --protocol icmp --port 80 host", "--port needs --protocol udp or tcp"},
    };
    for (const auto &row : cases) {
        const auto result = parsed(row.line);
        const UsageError *error = std::get_if<UsageError>(&result);
        ASSERT_TRUE(error) << row.line;
        EXPECT_EQ(error->message, QString::fromUtf8(row.message)) << row.line;
        // The cast compares the number itself, which is what a calling script sees.
        EXPECT_EQ(int(error->exitStatus), 2) << row.line;
    }
}

TEST(ReportCommandLineTest, AnEmptyHostIsRefused)
{
    // The list is built by hand because argumentsOf would drop the blank. A host of one space
    // counts as empty, with a message other than the "HOST is missing" of a line without a host.
    const auto result = parseReportCommandLine({"reruza", "--report", "ping", " "});
    ASSERT_TRUE(std::holds_alternative<UsageError>(result));
    EXPECT_EQ(std::get<UsageError>(result).message, QStringLiteral("HOST is empty"));
}

TEST(ReportCommandLineTest, OnlyAReportOptionBeforeTheEndOfOptionsAsksForAReport)
{
    EXPECT_TRUE(asksForReport(argumentsOf("--report ping host")));
    EXPECT_TRUE(asksForReport(argumentsOf("--report=trace host")));
    EXPECT_FALSE(asksForReport(argumentsOf("")));
    // Sharing the first letters of --report is not enough: the whole word must match, or an equals
    // sign must follow it.
    EXPECT_FALSE(asksForReport(argumentsOf("--reporting")));
    // After "--" the words are operands, so this --report would be a host's name.
    EXPECT_FALSE(asksForReport(argumentsOf("-- --report")));
    // The first entry is the name the program was started under and must be skipped even if it
    // looks like the option.
    EXPECT_FALSE(asksForReport({"--report"})) << "the program's own name";
}

TEST(ReportCommandLineTest, TheExitStatusFollowsTheOutcome)
{
    // A run that was not permitted shares status 2 with a bad command line, while 1 is kept for a
    // host that did not answer. Scripts can thus tell an unreachable host from a run that could
    // not be made.
    EXPECT_EQ(int(reportExitStatus(RunReport::Outcome::Reached)), 0);
    EXPECT_EQ(int(reportExitStatus(RunReport::Outcome::NotReached)), 1);
    EXPECT_EQ(int(reportExitStatus(RunReport::Outcome::NotPermitted)), 2);
}

TEST(ReportCommandLineTest, TheReportListsTheOptionsThatShapedTheRun)
{
    const auto trace = std::get<Command>(parsed("--report trace --protocol tcp --port 443 --names host"));
    const QList<RunReport::Option> options = trace.reportOptions();
    // A missing key gives an invalid QVariant, which differs from a valid one holding false or 0.
    // The check for "count" below relies on that.
    const auto valueOf = [&](const char *key) {
        for (const RunReport::Option &option : options)
            if (option.key == QLatin1String(key))
                return option.value;
        return QVariant();
    };
    // The line does not set --hops, so a report also lists values that were left at their
    // defaults.
    EXPECT_EQ(valueOf("hops"), QVariant(30));
    EXPECT_EQ(valueOf("protocol"), QVariant(QStringLiteral("tcp")));
    EXPECT_EQ(valueOf("port"), QVariant(443));
    EXPECT_EQ(valueOf("names"), QVariant(true));
    EXPECT_FALSE(valueOf("count").isValid()) << "a ping's option in a trace's report";
    EXPECT_TRUE(std::get<Command>(parsed("--report lookup host")).reportOptions().isEmpty());
}

// Every option as --help states it, for every kind: the kinds it names
// take it at both ends of its range and with each of its words, one
// beyond either end is refused, and the other kinds refuse it.
TEST(ReportCommandLineTest, EveryOptionInTheHelpTakesTheEndsOfItsRangeAndEachWordForEachKindItNames)
{
    // The groups are the option's name, the placeholder of its value, the kinds it applies to and
    // the description. A line such as "  --hops N  trace: most hops, 1-255" gives "hops", "N",
    // "trace" and "most hops, 1-255". An option without a value needs at least two spaces before
    // its text; after a single space the first word would be taken for a placeholder.
    static const QRegularExpression optionLine(
        QStringLiteral(R"(^  --([a-z]+)(?: (\S+))? +(?:((?:ping|trace|lookup)(?:, (?:ping|trace|lookup))*): )?(.*)$)"));
    // A range counts when a comma and a space stand before it, as in ", 1-255".
    static const QRegularExpression range(QStringLiteral(R"(, (\d+)-(\d+)\b)"));
    // Finds a list of at least two words joined by pipes, such as "icmp|udp|tcp"; a single word is
    // not a list.
    static const QRegularExpression words(QStringLiteral(R"((?:^| |, )([a-z0-9]+(?:\|[a-z0-9]+)+)\b)"));
    // Counts the options tried: if the help's layout changed and no line matched, the loop would
    // check nothing and the test would pass without this number.
    int optionsSeen = 0;
    for (const QString &line : reportUsageText().split(u'\n')) {
        const QRegularExpressionMatch match = optionLine.match(line);
        // These two choose another action instead of shaping a report, so they have no kinds or
        // values to try.
        if (!match.hasMatch() || match.captured(1) == QStringLiteral("help") || match.captured(1) == QStringLiteral("version"))
            continue;
        ++optionsSeen;
        const QString option = QStringLiteral("--") + match.captured(1);
        // A line that names no kind speaks for all three.
        const QStringList kinds = match.captured(3).isEmpty() ? QStringList{"ping", "trace", "lookup"}
                                                              : match.captured(3).split(QStringLiteral(", "));
        QStringList good;
        QStringList bad;
        // A range is looked for first, and a word list if there is none. For ", 1-255" the good
        // values are 1 and 255 and the bad ones 0 and 256. The list may stand in the placeholder
        // or in the description, so both are searched as one text. Word lists give no bad values.
        if (const QRegularExpressionMatch bounds = range.match(match.captured(4)); bounds.hasMatch()) {
            good = {bounds.captured(1), bounds.captured(2)};
            bad = {QString::number(bounds.captured(1).toInt() - 1), QString::number(bounds.captured(2).toInt() + 1)};
        } else if (const QRegularExpressionMatch list = words.match(match.captured(2) + u' ' + match.captured(4));
                   list.hasMatch()) {
            good = list.captured(1).split(u'|');
        }
        for (const QString &kind : kinds) {
            // A port wants a protocol that has ports.
            const QStringList base = QStringList{"reruza", "--report", kind, "host"}
                + (option == QStringLiteral("--port") ? QStringList{"--protocol", "udp"} : QStringList{});
            // Adds the option and its value after a line that is complete without them, so a
            // refusal can be put down to the option.
            const auto accepts = [&](const QStringList &value) {
                return std::holds_alternative<Command>(parseReportCommandLine(base + QStringList{option} + value));
            };
            // No placeholder means a plain switch, which must be accepted with nothing after it.
            // With a placeholder there must be a range or a word list to draw from; otherwise the
            // test fails, so that a new option cannot be listed in the help and stay untried.
            if (match.captured(2).isEmpty()) {
                EXPECT_TRUE(accepts({})) << line.toStdString() << " for " << kind.toStdString();
            } else {
                EXPECT_FALSE(good.isEmpty()) << "no value to try: " << line.toStdString();
            }
            for (const QString &value : good)
                EXPECT_TRUE(accepts({value})) << line.toStdString() << " " << value.toStdString();
            for (const QString &value : bad)
                EXPECT_FALSE(accepts({value})) << line.toStdString() << " " << value.toStdString();
        }
        // The first good value goes along, or none for a switch, so that the refusal below is
        // about the kind and not about a missing or wrong value.
        const QStringList given = QStringList{option} + good.mid(0, 1);
        for (const QString &kind : QStringList{"ping", "trace", "lookup"}) {
            if (kinds.contains(kind))
                continue;
            const auto result = parseReportCommandLine(QStringList{"reruza", "--report", kind, "host"} + given);
            ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << line.toStdString() << " for " << kind.toStdString();
            // Any refusal would not do: the message has to give the kind as the reason. No
            // protocol is added for --port here, so the kind must be reported ahead of a missing
            // protocol.
            EXPECT_TRUE(std::get<UsageError>(result).message.contains(QStringLiteral("applies to")))
                << line.toStdString() << " for " << kind.toStdString();
        }
    }
    EXPECT_GT(optionsSeen, 0) << "no option lines in --help";
}

} // namespace
