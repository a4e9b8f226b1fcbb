// The pane's blocks of a line filled in from its template read once must be
// the blocks the line's RTF reads as: the same rows, cells, borders,
// shading, colours, texts and links, whatever the event. Every line of a
// table of events goes both ways; where a template or an argument cannot be
// filled in, the line must fall back to reading its RTF.

#include "output/ProbeEventFormatter.h"
#include "output/ResultEventWriter.h"
#include "output/ResultsRow.h"
#include "platform/IpStatus.h"
#include "res/FormatString.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace {

using platform::EchoOutcome;
using platform::EchoResult;
using platform::IpAddress;

IpAddress address(const char *text)
{
    return IpAddress::parse(QString::fromLatin1(text)).value();
}

RunTag run(RunKind kind, const char *destination, const QString &host = QStringLiteral("target"))
{
    RunTag tag;
    tag.runId = 7;
    tag.kind = kind;
    // Only a Trace run gets round 1; Ping and ContinuousPing keep 0.
    tag.round = kind == RunKind::Trace ? 1 : 0;
    tag.destination = address(destination);
    tag.host = host;
    return tag;
}

// Statistics are on in every row; the three flags are positional, so verbose(false, true) shows
// returned data without names, and verbose(false, false, true) sets just the don't-fragment
// detail.
ShownDetail verbose(bool names = false, bool returnedData = false, bool dontFragment = false)
{
    ShownDetail detail;
    detail.verbose = true;
    detail.statistics = true;
    detail.names = names;
    detail.returnedData = returnedData;
    detail.dontFragment = dontFragment;
    return detail;
}

// An answer need not come from the destination: the rows pass status 0 for a reply from the target
// itself, and an error status for one from a router on the way or from the target refusing the
// request.
EchoResult answer(const char *from, quint32 status, int ms, const QByteArray &data = {})
{
    EchoResult result;
    result.outcome = EchoOutcome::Answered;
    result.status = status;
    result.address = address(from);
    result.ttl = 64;
    result.roundTrip = std::chrono::milliseconds(ms);
    result.data = data;
    return result;
}

EchoResult silence(EchoOutcome outcome, quint32 status)
{
    EchoResult result = EchoResult::withOutcome(outcome);
    // Set after withOutcome(), so the row's status replaces whatever that call put there.
    result.status = status;
    return result;
}

ProbeEvent echo(RunTag tag, ShownDetail detail, EchoResult result, quint64 sequence = 3)
{
    EchoEvent event = makeRunEvent<EchoEvent>(std::move(tag), detail);
    event.sequence = sequence;
    event.result = std::move(result);
    return event;
}

// The nested optional keeps three cases apart. Left out, the event is not marked as named; holding
// an empty inner optional, it is named but has no name, as in HopWithoutNameFound; holding a
// string, it carries that name.
ProbeEvent hop(RunTag tag, ShownDetail detail, quint32 number, EchoResult result,
               std::optional<std::optional<QString>> name = std::nullopt)
{
    HopEvent event = makeRunEvent<HopEvent>(std::move(tag), detail);
    event.hop = number;
    event.result = std::move(result);
    // This asks the outer optional only, so a lookup that found nothing still counts as named.
    event.named = name.has_value();
    if (name)
        event.name = *name;
    return event;
}

ProbeEvent contact(RunTag tag, ShownDetail detail, bool contacted)
{
    ContactEvent event = makeRunEvent<ContactEvent>(std::move(tag), detail);
    event.contacted = contacted;
    return event;
}

ProbeEvent start(RunTag tag)
{
    return makeRunEvent<RunStartEvent>(std::move(tag), verbose());
}

ProbeEvent end(RunTag tag, RunEndEvent::Ending ending, bool reached = true)
{
    RunEndEvent event = makeRunEvent<RunEndEvent>(std::move(tag), verbose());
    event.ending = ending;
    event.reached = reached;
    // Four sent against three replies leaves one request unanswered, and the values 2, 5 and 1
    // come in no sorted order.
    event.counts.sent = 4;
    event.counts.countReply(2);
    event.counts.countReply(5);
    event.counts.countReply(1);
    return event;
}

ProbeEvent notice(Notice kind, const QString &text)
{
    // A notice belongs to no run here, so it is built directly, without makeRunEvent() and its tag
    // and detail.
    NoticeEvent event;
    event.notice = kind;
    event.text = text;
    return event;
}

struct Case {
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // hold only letters, digits and underscores, as googletest demands.
    const char *name;
    ProbeEvent event;
    // Every line of the event that keeps its template is filled in, the last
    // one only where this is set: its argument is plain text, not markup or
    // non-ASCII text that must be read.
    bool lastFilled;
};

// googletest finds this overload by argument-dependent lookup when it prints a parameter; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class FilledRowsTest : public testing::TestWithParam<Case> {};

void expectSameRuns(const QList<RtfRun> &filled, const QList<RtfRun> &read)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the caller goes on
    // with its own checks.
    ASSERT_EQ(filled.size(), read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(filled[i].text, read[i].text);
        EXPECT_TRUE(filled[i].sameLook(read[i])) << filled[i].text.toStdString();
    }
}

void expectSameRow(const ResultsRow &filled, const ResultsRow &read)
{
    EXPECT_EQ(filled.text(), read.text());
    EXPECT_EQ(filled.cells(), read.cells());
    EXPECT_EQ(filled.runs(), read.runs());
    EXPECT_EQ(filled.style(), read.style());
    // The runs of the read row are put to both rows, which makes sense because the two lists of
    // runs were compared just above.
    for (const ResultsRow::Run &run : read.runs())
        EXPECT_EQ(filled.link(run), read.link(run));
}

void expectSamePrepared(const ResultWriter::Prepared &filled, const ResultWriter::Prepared &read)
{
    EXPECT_EQ(filled.fragment, read.fragment);
    EXPECT_EQ(filled.style, read.style);
    // Stops before the loop, which walks the read blocks and would index past the end of a shorter
    // filled list.
    ASSERT_EQ(filled.blocks.size(), read.blocks.size());
    for (qsizetype i = 0; i < read.blocks.size(); ++i) {
        const ResultsBlock &a = filled.blocks[i];
        const ResultsBlock &b = read.blocks[i];
        EXPECT_EQ(a.ended, b.ended);
        expectSameRuns(a.runs, b.runs);
        // Both blocks must be table rows or neither. Since this returns on a mismatch, testing
        // b.row alone below is enough to dereference both.
        ASSERT_EQ(bool(a.row), bool(b.row));
        if (b.row)
            expectSameRow(*a.row, *b.row);
    }
}

// Formats the event into lines, then prepares each line twice, by prepareLine() and by reading its
// RTF, and compares the results. A second check asks filled() directly, because prepareLine()
// falls back to reading and would hide a template that was never filled in.
TEST_P(FilledRowsTest, FilledAsRead)
{
    const Case &c = GetParam();
    const QList<FormattedLine> lines = formatProbeEvent(c.event);
    ASSERT_FALSE(lines.isEmpty());
    // Stays -1 when no line keeps a template, as for the rows that expect plain reading.
    qsizetype lastTemplate = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].rowTemplate.isEmpty())
            lastTemplate = i;
    }
    // A row that sets lastFilled must have a template line; otherwise the check on filled() below
    // would never run and the flag would prove nothing.
    EXPECT_TRUE(lastTemplate >= 0 || !c.lastFilled);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const FormattedLine &line = lines[i];
        SCOPED_TRACE(line.text.toStdString());
        const ResultWriter::Prepared read = ResultWriter::prepare(line.text, line.argument, line.style);
        expectSamePrepared(ResultEventWriter::prepareLine(line), read);
        if (!line.rowTemplate.isEmpty()) {
            EXPECT_EQ(ResultEventWriter::filled(line).has_value(), i < lastTemplate || c.lastFilled);
        }
    }
}

// Taken as RTF, this name would turn bold, end a paragraph and close a cell, and its %s would pass
// for a placeholder if the text were formatted again. It has to come out as literal text.
const QString markupName = QStringLiteral("{\\b bold}\\par name\\cell%s");
// 12 times 22 characters plus 7 gives 271, so the length of an argument alone must not stop a line
// from being filled in.
const QString longName = QString(QStringLiteral("very-long-router-name.")).repeated(12) + QStringLiteral("example");

// The last value of each row is lastFilled. Names and data that look like links are still expected
// to be filled in, so filling must find the same links as reading does. The lambda names each test
// after its row, for example Events/FilledRowsTest.FilledAsRead/HopWithName.
INSTANTIATE_TEST_SUITE_P(
    Events, FilledRowsTest,
    testing::Values(
        Case{"PingHeader", start(run(RunKind::Ping, "198.18.0.2")), true},
        Case{"EchoReply", echo(run(RunKind::Ping, "198.18.0.2"), verbose(), answer("198.18.0.2", 0, 12)), true},
        Case{"EchoReplyIpv6", echo(run(RunKind::Ping, "2001:db8:1111:2222:3333:4444:5555:6666"), verbose(),
                                   answer("2001:db8:1111:2222:3333:4444:5555:6666", 0, 0, QByteArray(32, 'a'))),
             true},
        Case{"EchoReplyWithData",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(false, true), answer("198.18.0.2", 0, 3, "abcdefgh\0\0")),
             true},
        Case{"ReturnedDataWithMarkup",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(false, true), answer("198.18.0.2", 0, 3, "{\\b x}\0\0")),
             false},
        Case{"ReturnedDataWithLink",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(false, true),
                  answer("198.18.0.2", 0, 3, "see http://198.18.0.2/x, www.example.net.\0\0")),
             true},
        Case{"EchoTimedOut",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(), silence(EchoOutcome::TimedOut, IpStatus::TimedOut), 4096),
             true},
        Case{"EchoRefusedWithDontFragment",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(false, false, true),
                  silence(EchoOutcome::SendFailed, IpStatus::PacketTooBig)),
             true},
        Case{"DestinationPortUnreachable",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(), answer("198.18.0.2", IpStatus::DestPortUnreachable, 1)),
             true},
        Case{"RouterAnswered",
             echo(run(RunKind::Ping, "198.18.0.2"), verbose(), answer("198.18.1.1", IpStatus::DestHostUnreachable, 1)),
             true},
        Case{"ContinuousRouterAnswered",
             echo(run(RunKind::ContinuousPing, "198.18.0.2"), verbose(),
                  answer("198.18.1.1", IpStatus::TtlExpiredTransit, 1)),
             true},
        Case{"TraceHeader", contact(run(RunKind::Trace, "198.18.0.2"), verbose(), true), true},
        Case{"TraceNamesHeaderIpv6", contact(run(RunKind::Trace, "2001:db8::2"), verbose(true), true), true},
        Case{"NotContactedMarkupHost",
             contact(run(RunKind::Trace, "198.18.0.2", markupName), verbose(true), false), true},
        Case{"HopWithoutNames", hop(run(RunKind::Trace, "198.18.0.2"), verbose(), 1, answer("198.18.1.1", 11013, 7)),
             true},
        Case{"DestinationHop", hop(run(RunKind::Trace, "198.18.0.2"), verbose(), 3, answer("198.18.0.2", 0, 9)),
             true},
        Case{"HopWithName",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 2, answer("198.18.1.1", 11013, 7),
                 QStringLiteral("router-1.example.net")),
             true},
        Case{"HopWithNameLikeALink",
             hop(run(RunKind::Trace, "2001:db8::2"), verbose(true), 2, answer("2001:db8::1", 11013, 7),
                 QStringLiteral("www.example.net")),
             true},
        Case{"HopWithLongName",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 2, answer("198.18.1.1", 11013, 7), longName), true},
        Case{"HopWithMarkupName",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 2, answer("198.18.1.1", 11013, 7), markupName),
             false},
        Case{"HopWithNonAsciiName",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 2, answer("198.18.1.1", 11013, 7),
                 QStringLiteral("r\u00f6uter.example")),
             false},
        Case{"HopWithoutNameFound",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 2, answer("198.18.1.1", 11013, 7),
                 std::optional<QString>()),
             true},
        Case{"SilentHop",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(), 4, silence(EchoOutcome::TimedOut, IpStatus::TimedOut)),
             true},
        Case{"SilentHopWithNames",
             hop(run(RunKind::Trace, "198.18.0.2"), verbose(true), 4,
                 silence(EchoOutcome::TimedOut, IpStatus::TimedOut)),
             true},
        // Lines that keep no template are read: the writer's own way.
        Case{"PingSummary", end(run(RunKind::Ping, "198.18.0.2"), RunEndEvent::Ending::Stopped), false},
        Case{"TraceNotReached", end(run(RunKind::Trace, "198.18.0.2"), RunEndEvent::Ending::Completed, false), false},
        Case{"LookingUpMarkupHost", notice(Notice::LookingUpAddress, markupName), false}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

// Templates that filling in could read differently are refused, so their
// lines are read; the result is the same either way.
struct TemplateCase {
    const char *name;
    const char *rowTemplate;
    // May hold fewer arguments than the template has placeholders, as ArgumentMissing does on
    // purpose.
    QList<FormatArg> arguments;
};

void PrintTo(const TemplateCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedTemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(RefusedTemplateTest, ReadInstead)
{
    const TemplateCase &c = GetParam();
    FormattedLine line;
    line.rowTemplate = QString::fromLatin1(c.rowTemplate);
    // filled() receives nothing but the line, so template, text and pieces must all be set on it
    // first. The span only borrows the list, which lives in the test parameter and outlasts the
    // call.
    line.text = formatString(line.rowTemplate, std::span<const FormatArg>(c.arguments.constData(), c.arguments.size()),
                             line.pieces);
    // Checked on its own, since the comparison below would also pass if the template were filled
    // in and happened to give the right blocks.
    EXPECT_FALSE(ResultEventWriter::filled(line).has_value());
    expectSamePrepared(ResultEventWriter::prepareLine(line), ResultWriter::prepare(line.text, QString(), line.style));
}

// In each row the argument is not simply a run of visible text. After \cf, the 1 becomes the
// control word's number; after \b, "old" turns it into the different word \bold. In the colour
// table and in the field instruction, the argument lands in a part that is not shown as text.
// ArgumentMissing has two placeholders for one argument, and BlankArgument puts a lone space in a
// cell, right after the space that ends \intbl.
INSTANTIATE_TEST_SUITE_P(
    Templates, RefusedTemplateTest,
    testing::Values(TemplateCase{"AfterControlWord", "{\\colortbl;\\red255\\green0\\blue0;}{\\cf%u x} \\par }", {1u}},
                    TemplateCase{"AfterLetter", "{\\b%s} \\par }", {"old"}},
                    TemplateCase{"InColourTable", "{\\colortbl;\\red0\\green0\\blue255; %s}{\\cf1 x} \\par }", {"y"}},
                    TemplateCase{"InField", "{\\field{\\*\\fldinst HYPERLINK \"%s\"}{\\fldrslt here}} \\par }",
                                 {"http://198.18.0.2/"}},
                    TemplateCase{"ArgumentMissing", "{ %s and %s} \\par }", {"one"}},
                    TemplateCase{"BlankArgument", "\\trowd \\cellx1000 \\pard\\intbl %s\\cell \\row \\pard }", {" "}}),
    [](const testing::TestParamInfo<TemplateCase> &row) { return std::string(row.param.name); });

} // namespace
