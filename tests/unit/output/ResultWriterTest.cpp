/*
 * Follows a result through ResultWriter: the fragment goes to the log sink as text, then to the
 * results sink as 8-bit RTF with "{\rtf1 " in front, and last comes a request to update the size.
 * One Recorder plays both sinks, so a single list of calls shows content and order. The time is
 * passed in as a function, which lets stamped lines be compared with fixed strings.
 */
#include "output/LogSink.h"
#include "output/ResultWriter.h"
#include "output/ResultsSink.h"
#include "output/RtfEscape.h"
#include "tests/support/ResultLines.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records every call of both sinks in one list, so the order shows too.
struct Recorder : ResultsSink, LogSink {
    // One entry per call. Members the kind does not use stay empty, and format is also empty for
    // an rtf call whose style sets nothing.
    struct Call {
        QString kind; // "log", "rtf" or "size"
        QString fragment;
        QByteArray rtf;
        std::optional<TextStyleFormat> format;
    };
    QList<Call> calls;

    void AppendLogFragment(const QString &fragment) override { calls.append({u"log"_s, fragment, {}, {}}); }
    void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format) override
    {
        calls.append({u"rtf"_s, {}, rtf, format});
    }
    void UpdateResultsSize() override { calls.append({u"size"_s, {}, {}, {}}); }

    QStringList kinds() const
    {
        QStringList out;
        for (const Call &call : calls)
            out += call.kind;
        return out;
    }
};

class ResultWriterTest : public ::testing::Test {
protected:
    Recorder sinks;
    // Declared after sinks, so it is built after them and destroyed before them; the writer is
    // given their address.
    ResultWriter writer{sinks, &sinks, &ResultLines::fixedNow};
};

TEST_F(ResultWriterTest, LogsTheFragmentThenInsertsItThenMeasures)
{
    // The fragment closes one brace more than it opens: the last one ends the group that the
    // writer starts with "{\rtf1 ".
    writer.AppendResult(u"{Ping Successful} \\par }"_s, QString(), TextStyle::Heading);

    ASSERT_EQ(sinks.kinds(), QStringList({u"log"_s, u"rtf"_s, u"size"_s}));
    EXPECT_EQ(sinks.calls[0].fragment, u"{Ping Successful} \\par }"_s);
    EXPECT_EQ(sinks.calls[1].rtf, QByteArray("{\\rtf1 {Ping Successful} \\par }"));
}

TEST_F(ResultWriterTest, EmptyArgumentLeavesPercentSignsAlone)
{
    const QString text = u"{4 of 4 packets returned successfully : 0.0% PACKET LOSS %s %d} \\par }"_s;
    writer.AppendResult(text, QString(), TextStyle::Plain);

    EXPECT_EQ(sinks.calls[0].fragment, text);
    EXPECT_EQ(sinks.calls[1].rtf, rtfTo8Bit(u"{\\rtf1 "_s + text));
}

TEST_F(ResultWriterTest, ArgumentFillsTheFirstPlaceholderOnly)
{
    // The argument holds a %s itself; a second pass over the result would fill that one or the
    // later placeholder.
    writer.AppendResult(u"{%s then %s 100%} \\par }"_s, u"50% %s %d"_s, TextStyle::Plain);

    EXPECT_EQ(sinks.calls[0].fragment, u"{50% %s %d then %s 100%} \\par }"_s);
}

TEST_F(ResultWriterTest, NonAsciiReachesTheLogAsTextAndThePaneEscaped)
{
    writer.AppendResult(u"{%s} \\par }"_s, u"Köln"_s, TextStyle::Plain);

    EXPECT_EQ(sinks.calls[0].fragment, u"{Köln} \\par }"_s);
    EXPECT_EQ(sinks.calls[1].rtf, QByteArray("{\\rtf1 {K\\u246?ln} \\par }"));
}

TEST(ResultWriterStyles, EachStyleSetsItsFormat)
{
    struct Row {
        int style;
        std::optional<TextStyleFormat> expected;
    };
    const QColor red(255, 0, 0), white(255, 255, 255), black(0, 0, 0);
    const Row rows[] = {
        {0, std::nullopt},
        {1, TextStyleFormat{red, white, false}},
        {2, TextStyleFormat{black, white, true}},
        {3, TextStyleFormat{red, white, true}},
        {4, TextStyleFormat{QColor(0, 0, 255), white, false}},
        {5, TextStyleFormat{black, QColor(160, 160, 160), true}},
        {9, TextStyleFormat{white, red, false}},
        {7, std::nullopt}, // unused values set nothing
    };
    for (const Row &row : rows) {
        Recorder sinks;
        // With no log sink the log call drops out, so calls[0] is the rtf call here.
        ResultWriter writer(sinks, nullptr, &ResultLines::fixedNow);
        writer.AppendResult(u"x\\par }"_s, QString(), TextStyle(row.style));
        ASSERT_EQ(sinks.kinds(), QStringList({u"rtf"_s, u"size"_s})) << "style " << row.style;
        const std::optional<TextStyleFormat> &format = sinks.calls[0].format;
        // Stops on a mismatch, because the lines below dereference row.expected whenever format is
        // set.
        ASSERT_EQ(format.has_value(), row.expected.has_value()) << "style " << row.style;
        if (format) {
            EXPECT_EQ(format->foreground, row.expected->foreground) << "style " << row.style;
            EXPECT_EQ(format->background, row.expected->background) << "style " << row.style;
            EXPECT_EQ(format->bold, row.expected->bold) << "style " << row.style;
        }
    }
}

TEST(ResultWriterStamp, MonthStaysEnglishUnderAGermanLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The C library's time locale too, where the system has it installed.
    const std::string previousTime = setlocale(LC_TIME, nullptr);
    // setlocale returns null and changes nothing when this locale is not installed; the test then
    // covers Qt's default locale alone.
    setlocale(LC_TIME, "de_DE.UTF-8");

    Recorder sinks;
    // December is shortened differently in the two languages, Dez against Dec, so a localised
    // month would show.
    ResultWriter writer(sinks, &sinks, [] { return QDateTime(QDate(2026, 12, 5), QTime(17, 8, 9)); });
    writer.AppendStamped(u"Starting ping to host - %s"_s);

    // Both locales go back before the first ASSERT, which could leave the function early and pass
    // German settings on to later tests.
    setlocale(LC_TIME, previousTime.c_str());
    QLocale::setDefault(previous);

    ASSERT_EQ(sinks.kinds(), QStringList({u"log"_s, u"rtf"_s, u"size"_s}));
    EXPECT_EQ(sinks.calls[0].fragment, u" \\par {Starting ping to host - Dec 05, 2026  17:08:09} \\par }"_s);
    ASSERT_TRUE(sinks.calls[1].format);
    EXPECT_TRUE(sinks.calls[1].format->bold); // style 2
}

TEST(ResultWriterStamp, StampTextFormat)
{
    struct Row {
        QDateTime when;
        QString expected;
    };
    const Row rows[] = {
        {QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), u"Mar 05, 2026  07:08:09"_s},
        {QDateTime(QDate(2025, 1, 31), QTime(0, 0, 0)), u"Jan 31, 2025  00:00:00"_s},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), u"Feb 29, 2024  23:59:59"_s},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ResultWriter::stampText(row.when), row.expected);
}

TEST_F(ResultWriterTest, StampReplacesOnlyTheTrailingPlaceholder)
{
    // Unlike AppendResult, which fills the first %s, this takes the one at the end.
    writer.AppendStamped(u"Tracing %s at 100% - %s"_s);

    EXPECT_EQ(sinks.calls[0].fragment, u" \\par {Tracing %s at 100% - Mar 05, 2026  07:08:09} \\par }"_s);
}

TEST_F(ResultWriterTest, EscapedHostKeepsBraceEscapedAndPercentUnchanged)
{
    // The caller escapes the host. The writer must not do it again, or a\{b\}%c would gain more
    // backslashes.
    const QString host = escapeRtf(u"a{b}%c"_s);
    writer.AppendStamped(u"Starting ping to "_s + host + u" - %s"_s);
    writer.AppendResult(u"{Pinging %s} \\par }"_s, host, TextStyle::Failure);

    const QString stamped = u" \\par {Starting ping to a\\{b\\}%c - Mar 05, 2026  07:08:09} \\par }"_s;
    const QString row = u"{Pinging a\\{b\\}%c} \\par }"_s;
    // Each append makes three calls, so the second one's log and rtf calls sit at 3 and 4.
    ASSERT_EQ(sinks.kinds(), QStringList({u"log"_s, u"rtf"_s, u"size"_s, u"log"_s, u"rtf"_s, u"size"_s}));
    EXPECT_EQ(sinks.calls[0].fragment, stamped);
    EXPECT_EQ(sinks.calls[1].rtf, rtfTo8Bit(u"{\\rtf1 "_s + stamped));
    EXPECT_EQ(sinks.calls[3].fragment, row);
    EXPECT_EQ(sinks.calls[4].rtf, rtfTo8Bit(u"{\\rtf1 "_s + row));
}

} // namespace
