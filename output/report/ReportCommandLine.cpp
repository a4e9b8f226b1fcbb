/*
 * Turns the program's arguments into a ReportCommand or a usage error, and writes the help text
 * from the same table of options. split matches the arguments to entries of Rules without judging
 * their values, valueOf checks a value, and the entry's apply stores it in the command.
 * parseReportCommandLine does this in a fixed order: help and version, splitting, the kind of run,
 * the options, the check across options and last the host. The first error found ends the parse.
 */
#include "output/report/ReportCommandLine.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

using Kind = RunReport::Kind;

// Which kinds of run an option applies to.
enum KindMask : unsigned {
    // The kind's number is its bit position, and kindsText and the parser shift by the same
    // number. With the kinds numbered as in KindWords, ping is 1, trace 2 and look-up 4, so an
    // option for ping and trace holds 3.
    Ping = 1u << unsigned(Kind::Ping),
    Trace = 1u << unsigned(Kind::Trace),
    Lookup = 1u << unsigned(Kind::Lookup),
    // A new kind has to be added here too: the help names the kinds of an option only when its
    // mask differs from this one.
    AnyKind = Ping | Trace | Lookup,
};

// How an option takes its value: none (a switch), a whole number in a
// range, or one word of a list (its index handed on).
enum class Takes { Nothing, Number, Word };

// One option with its check, its effect and its help. The entries of Rules fill these fields by
// position, so a new or moved field means going through all of them. apply is a plain function
// pointer, so its lambdas cannot capture; it receives a value that valueOf has accepted and does
// no checking itself.
struct OptionRule {
    const char *name;
    Takes takes;
    int minimum; // Number: the range; Word: unused
    int maximum;
    QStringList words;
    // Bits of KindMask; the parser refuses the option if the bit of the chosen kind is not set.
    unsigned kinds;
    void (*apply)(ReportCommand &command, int value);
    // For --help: what the value is called (a word's list when none), what
    // the option does and its default; no help for --report, which the usage
    // line shows.
    const char *valueName;
    const char *help;
    const char *byDefault;
};

// Each list in the order of its enumeration (RunReport::Kind, Protocol):
// apply() takes the word's index for its value.
const QStringList KindWords{QStringLiteral("ping"), QStringLiteral("trace"), QStringLiteral("lookup")};
// Not in the order of an enumeration: IpFamily also has Automatic, which has no word, so apply
// compares the index with 0 instead of casting it.
const QStringList IpWords{QStringLiteral("4"), QStringLiteral("6")};
const QStringList ProtocolWords{QStringLiteral("icmp"), QStringLiteral("udp"), QStringLiteral("tcp")};
// Here the index only finds the word again, and reportFormatNamed turns it into the format. Each
// word must be one that function knows, as apply uses the result without testing it. The lists
// stand above Rules because Rules copies from them, and objects in one source file are initialised
// in the order of their definition.
const QStringList FormatWords{QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("md"),
                              QStringLiteral("html"), QStringLiteral("text")};

// The ranges are Options.def's: Packets 5000, Timeout 99, Hops 255, the
// continuous interval 99; rounds share the packets' limit. The defaults
// are ReportCommand's.
const std::array<OptionRule, 11> Rules{{
    {"report", Takes::Word, 0, 0, KindWords, AnyKind, [](ReportCommand &c, int v) { c.kind = Kind(v); }, nullptr,
     nullptr, nullptr},
    {"count", Takes::Number, 1, 5000, {}, Ping, [](ReportCommand &c, int v) { c.count = v; }, "N",
     "echoes per round", "5"},
    {"timeout", Takes::Number, 1, 99, {}, Ping | Trace, [](ReportCommand &c, int v) { c.timeoutSeconds = v; }, "S",
     "seconds to wait for an answer", "5"},
    {"hops", Takes::Number, 1, 255, {}, Trace, [](ReportCommand &c, int v) { c.hops = v; }, "N", "the hop limit", "30"},
    {"rounds", Takes::Number, 1, 5000, {}, Ping | Trace, [](ReportCommand &c, int v) { c.rounds = v; }, "N",
     "rounds to run", "1"},
    {"interval", Takes::Number, 1, 99, {}, Ping | Trace, [](ReportCommand &c, int v) { c.intervalSeconds = v; }, "S",
     "seconds between rounds", "2"},
    {"ip", Takes::Word, 0, 0, IpWords, Ping | Trace,
     [](ReportCommand &c, int v) { c.ip = v == 0 ? ReportCommand::IpFamily::V4 : ReportCommand::IpFamily::V6; }, nullptr,
     "which of a name's addresses to probe", "the first"},
    {"protocol", Takes::Word, 0, 0, ProtocolWords, Trace,
     [](ReportCommand &c, int v) { c.protocol = RunReport::Protocol(v); }, "P", "how hops are probed", "icmp"},
    {"port", Takes::Number, 1, 65535, {}, Trace, [](ReportCommand &c, int v) { c.port = quint16(v); }, "N",
     "the port of udp or tcp probes", "the protocol's usual"},
    {"names", Takes::Nothing, 0, 0, {}, Trace, [](ReportCommand &c, int) { c.names = true; }, nullptr,
     "look up every hop's name", nullptr},
    {"format", Takes::Word, 0, 0, FormatWords, AnyKind,
     [](ReportCommand &c, int v) { c.format = *reportFormatNamed(FormatWords[v]); }, "F", "the report's format", "text"},
}};

// The name must match whole and in the same case: "hop" does not find "hops". The pointer leads
// into Rules, which lives as long as the program, so comparing two such pointers tells whether
// they mean the same option.
const OptionRule *ruleNamed(const QString &name)
{
    for (const OptionRule &rule : Rules)
        if (name == QLatin1String(rule.name))
            return &rule;
    return nullptr;
}

QString optionText(const OptionRule &rule)
{
    return QStringLiteral("--") + QLatin1String(rule.name);
}

// "ping only", "ping and trace"; with a separator, the bare list.
QString kindsText(unsigned kinds, const QString &separator = QString())
{
    // A mask of 3 gives "ping and trace" for an error message, or "ping, trace" with the separator
    // the help passes.
    QStringList names;
    for (qsizetype kind = 0; kind < KindWords.size(); ++kind)
        if (kinds & (1u << kind))
            names.append(KindWords[kind]);
    // In this form a single kind stands alone, without "only".
    if (!separator.isEmpty())
        return names.join(separator);
    return names.size() == 1 ? names[0] + QStringLiteral(" only") : names.join(QStringLiteral(" and "));
}

// An option as given, before its value is checked.
struct GivenOption {
    // Points into Rules and is not null, as split turns an unknown name into an error before
    // building this.
    const OptionRule *rule;
    // The text as typed; empty for a switch.
    QString value;
};

// The value's meaning for apply(), or an error text.
std::variant<int, QString> valueOf(const GivenOption &given)
{
    const OptionRule &rule = *given.rule;
    // The 0 only fills the place of a value: the switch's apply ignores its argument.
    if (rule.takes == Takes::Nothing)
        return 0;
    if (rule.takes == Takes::Word) {
        // The comparison is exact, so "JSON" is not taken for "json".
        const qsizetype index = rule.words.indexOf(given.value);
        if (index >= 0)
            return int(index);
        return QStringLiteral("%1 takes %2, not \"%3\"")
            .arg(optionText(rule), rule.words.join(u'|'), given.value);
    }
    // Digits only: toInt() would also take a sign or surrounding blanks.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // At most nine digits keep the number within an int, so toInt() cannot overflow. Anything else
    // becomes -1, which lies below the minimum of every number option and so ends in the range
    // error: "+5" is refused, "05" is 5.
    const int number = digits.match(given.value).hasMatch() ? given.value.toInt() : -1;
    if (number >= rule.minimum && number <= rule.maximum)
        return number;
    return QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
        .arg(optionText(rule), QString::number(rule.minimum), QString::number(rule.maximum), given.value);
}

// Both lists keep the order of the command line, and no option occurs twice in the first.
struct Split {
    QList<GivenOption> options;
    QStringList operands;
};

// The arguments after the program as options and operands, or an error text.
std::variant<Split, QString> split(const QStringList &arguments)
{
    Split result;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as an operand, and so does everything after the first "--", which lets
        // an operand begin with a hyphen.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QStringLiteral("-")) {
            result.operands.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // There are no short options, so "-h" is reported as unknown.
        if (!argument.startsWith(QStringLiteral("--")))
            return QStringLiteral("unknown option \"%1\"").arg(argument);
        const qsizetype equals = argument.indexOf(u'=');
        // For "--count=5" the "=" is at 7, so five characters from position 2 give "count";
        // without "=" the length of -1 takes the rest. Only the first "=" divides, so a value may
        // contain another.
        const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionRule *rule = ruleNamed(name);
        if (!rule)
            return QStringLiteral("unknown option \"%1\"").arg(argument.left(equals < 0 ? argument.size() : equals));
        // Compares the rules and not the texts, so "--count 5 --count=6" is caught although the
        // two are written differently.
        const bool givenBefore = std::any_of(result.options.cbegin(), result.options.cend(),
                                             [rule](const GivenOption &option) { return option.rule == rule; });
        if (givenBefore)
            return QStringLiteral("%1 is given twice").arg(optionText(*rule));
        GivenOption given{rule, {}};
        if (rule->takes == Takes::Nothing) {
            if (equals >= 0)
                return QStringLiteral("%1 takes no value").arg(optionText(*rule));
        } else if (equals >= 0) {
            given.value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like, and steps past it so that it is not
            // read again as an option or operand. In "--count --names" the value is therefore
            // "--names", which valueOf then refuses.
            given.value = arguments[++i];
        } else {
            return QStringLiteral("%1 needs a value").arg(optionText(*rule));
        }
        result.options.append(given);
    }
    return result;
}

// "--help" or "--version" before any "--", in that order of precedence.
std::optional<ReportCommand::Action> askedAction(const QStringList &arguments)
{
    // Searches the raw arguments before split sees them, so help is given even beside an unknown
    // option or without a host. With the program, "--help", "--" and a host, end is 2 and just the
    // one argument between is searched.
    const qsizetype end = arguments.indexOf(QStringLiteral("--"));
    const QStringList options = arguments.mid(1, end < 0 ? -1 : end - 1);
    if (options.contains(QStringLiteral("--help")))
        return ReportCommand::Action::Help;
    if (options.contains(QStringLiteral("--version")))
        return ReportCommand::Action::Version;
    return std::nullopt;
}

// Parse errors get their exit status here and nowhere else, so they all end the program with the
// same one.
UsageError usageError(const QString &message)
{
    return UsageError{message, ReportExitStatus::Failed};
}

} // namespace

ReportExitStatus reportExitStatus(RunReport::Outcome outcome)
{
    // Without a default label a compiler can warn when Outcome gains a value that is not handled
    // here. The return below the switch covers a number outside the enumeration.
    switch (outcome) {
    case RunReport::Outcome::Reached: return ReportExitStatus::Reached;
    case RunReport::Outcome::NotReached: return ReportExitStatus::NotReached;
    case RunReport::Outcome::NotPermitted: return ReportExitStatus::Failed;
    }
    return ReportExitStatus::Failed;
}

// Lists the settings that matter for this kind of run, including those left at their defaults, so
// that the report shows what the run used and not just what was typed.
QList<RunReport::Option> ReportCommand::reportOptions() const
{
    const auto option = [](const char *key, QVariant value) { return RunReport::Option{QLatin1String(key), value}; };
    // The variant holds a text for "auto" but a number for 4 or 6, and the JSON report keeps that
    // difference.
    const QVariant ipValue = ip == IpFamily::Automatic ? QVariant(QStringLiteral("auto"))
                                                       : QVariant(ip == IpFamily::V4 ? 4 : 6);
    switch (kind) {
    case Kind::Ping:
        return {option("count", count), option("timeout", timeoutSeconds), option("rounds", rounds),
                option("interval", intervalSeconds), option("ip", ipValue)};
    case Kind::Trace: {
        QList<RunReport::Option> options{option("hops", hops), option("timeout", timeoutSeconds),
                                         option("rounds", rounds), option("interval", intervalSeconds),
                                         option("ip", ipValue), option("protocol", reportName(protocol))};
        // Without a given port the entry is left out, so the report does not name a number nobody
        // chose.
        if (port)
            options.append(option("port", int(*port)));
        options.append(option("names", names));
        return options;
    }
    case Kind::Lookup: return {};
    }
    return {};
}

std::variant<ReportCommand, UsageError> parseReportCommandLine(const QStringList &arguments)
{
    // Starts with ReportCommand's defaults; each option given overwrites its own field.
    ReportCommand command;
    if (const auto action = askedAction(arguments)) {
        command.action = *action;
        return command;
    }
    const auto splitOrError = split(arguments);
    if (const QString *error = std::get_if<QString>(&splitOrError))
        return usageError(*error);
    const Split &parts = std::get<Split>(splitOrError);

    // --report may stand anywhere among the options, so it is looked up before any of them is
    // applied.
    const auto reportOption = std::find_if(parts.options.cbegin(), parts.options.cend(),
                                           [](const GivenOption &option) { return option.rule == ruleNamed(QStringLiteral("report")); });
    if (reportOption == parts.options.cend())
        return usageError(QStringLiteral("--report ping|trace|lookup is missing"));
    // The kind first: whether the other options apply depends on it.
    const auto kindOrError = valueOf(*reportOption);
    if (const QString *error = std::get_if<QString>(&kindOrError))
        return usageError(*error);
    command.kind = Kind(std::get<int>(kindOrError));

    // The loop meets --report again and stores the same kind a second time, which changes nothing.
    for (const GivenOption &given : parts.options) {
        // Tested before the value, so a look-up with "--count x" is told that --count applies to
        // ping only, and not that x is no number.
        if (!(given.rule->kinds & (1u << unsigned(command.kind))))
            return usageError(QStringLiteral("%1 applies to %2")
                                  .arg(optionText(*given.rule), kindsText(given.rule->kinds)));
        const auto value = valueOf(given);
        if (const QString *error = std::get_if<QString>(&value))
            return usageError(*error);
        given.rule->apply(command, std::get<int>(value));
    }
    // Has to wait until all options are applied, as --port may come before --protocol. The
    // protocol is icmp by default, so --port without --protocol is refused too.
    if (command.port && command.protocol == RunReport::Protocol::Icmp)
        return usageError(QStringLiteral("--port needs --protocol udp or tcp"));

    // Operands are checked after the options, so a mistake in an option is reported before a
    // missing host.
    if (parts.operands.isEmpty())
        return usageError(QStringLiteral("HOST is missing"));
    if (parts.operands.size() > 1)
        return usageError(QStringLiteral("one HOST only, not also \"%1\"").arg(parts.operands[1]));
    command.host = parts.operands[0].trimmed();
    // An operand of nothing but blanks passes the count above and becomes empty only through
    // trimming, hence this second test.
    if (command.host.isEmpty())
        return usageError(QStringLiteral("HOST is empty"));
    return command;
}

// Scans the raw arguments without parsing them, so a command line with mistakes still counts as a
// request for a report. It stops at "--" and takes "--report" alone or with "=", but not a longer
// name such as "--reports".
bool asksForReport(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QStringLiteral("--"); ++i)
        if (arguments[i] == QStringLiteral("--report") || arguments[i].startsWith(QStringLiteral("--report=")))
            return true;
    return false;
}

QString reportUsageText(const QString &programName)
{
    QString text = QStringLiteral("Usage: %1 --report ping|trace|lookup HOST [options]\n\n"
                                  "Runs one ping, trace or look-up of HOST without a window and prints its "
                                  "report.\n\n")
                       .arg(programName);
    // Pads the option to 18 characters so that the help texts line up: "--interval S" has 12 and
    // gets 6 blanks. A longer option would not be cut but would push its help to the right.
    const auto line = [](const QString &option, const QString &help) {
        return QStringLiteral("  ") + option.leftJustified(18) + u' ' + help + u'\n';
    };
    // The help lists the options in the order of Rules, so moving an entry there moves its line
    // here.
    for (const OptionRule &rule : Rules) {
        if (!rule.help)
            continue;
        const QString wordList = rule.words.join(u'|');
        QString option = optionText(rule);
        // Without a name for the value its words stand in its place, as in "--ip 4|6"; with one,
        // as in "--format F", the words follow in the help text further down.
        if (rule.takes != Takes::Nothing)
            option += u' ' + (rule.valueName ? QString::fromLatin1(rule.valueName) : wordList);
        QString help = QLatin1String(rule.help);
        if (rule.kinds != AnyKind)
            help = kindsText(rule.kinds, QStringLiteral(", ")) + QStringLiteral(": ") + help;
        // The pieces add up from left to right: for --hops the text reads "trace: the hop limit,
        // 1-255 (30)".
        if (rule.takes == Takes::Number)
            help += QStringLiteral(", %1-%2").arg(rule.minimum).arg(rule.maximum);
        else if (rule.takes == Takes::Word && rule.valueName)
            help += QStringLiteral(", ") + wordList;
        if (rule.byDefault)
            help += QStringLiteral(" (%1)").arg(QLatin1String(rule.byDefault));
        text += line(option, help);
    }
    // These two have no entry in Rules, as askedAction deals with them before the options are
    // split, so their lines are written by hand.
    text += line(QStringLiteral("--help"), QStringLiteral("this text"));
    text += line(QStringLiteral("--version"), QStringLiteral("the program's version"));
    // The numbers are plain text here and have to be kept in step with ReportExitStatus by hand.
    return text
        + QStringLiteral("\nExit status: 0 the host answered, 1 it did not, "
                         "2 bad arguments or no permission to probe.\n");
}
