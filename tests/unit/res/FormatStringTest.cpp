/*
 * Checks the printf-like formatString, first against a table of formats and then with templates
 * from the string table. Each table row runs through two tests: one compares the finished text,
 * the other rebuilds that text from the separate pieces and the marked format. A new row therefore
 * has to hold for both ways. The template tests pin the order in which arguments are passed as
 * well as the wording, so an edit to one of those strings has to be matched here.
 */
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct FormatCase
{
    const char *name;
    const char16_t *format;
    std::vector<FormatArg> args;
    const char16_t *expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const FormatCase &row, std::ostream *os)
{
    *os << row.name;
}

class FormatStringTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatStringTest, Formats)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatString(QString::fromUtf16(c.format), std::span<const FormatArg>(c.args)),
              QString::fromUtf16(c.expected));
}

// The text in pieces: the format with its conversions marked, each mark
// replaced by its piece, is the formatted text.
TEST_P(FormatStringTest, PiecesFillTheMarkedFormat)
{
    const FormatCase &c = GetParam();
    const QString format = QString::fromUtf16(c.format);
    QStringList pieces;
    EXPECT_EQ(formatString(format, std::span<const FormatArg>(c.args), pieces), QString::fromUtf16(c.expected));
    // Each conversion becomes one private use character that carries its index, so a mark cannot
    // be confused with the table's own texts. For "%.1f%s" with 25.0 and "%", the two marks are
    // replaced by "25.0" and "%".
    const QString marked = markConversions(format, [](int index) { return QString(QChar(char16_t(0xE000 + index))); });
    QString filled;
    for (const QChar ch : marked) {
        // The subtraction is done in int, so an ordinary character such as 'A' gives a negative
        // index and is copied as it is.
        const int index = ch.unicode() - 0xE000;
        if (index >= 0 && index < 0x100)
            filled += pieces.value(index, QStringLiteral("<none>"));
        else
            filled += ch;
    }
    EXPECT_EQ(filled, QString::fromUtf16(c.expected));
}

// The conversion decides how a number is read: -1 under %u prints 4294967295, 0xFFFFFFFF under %d
// prints -1, and -2.9 under %d is cut to -2. A conversion that is not supported stays in the text
// and uses up no argument: in "%99999d|%u" the 1 goes to %u, and in "%b %d, %Y" the 15 goes to %d.
// Text put in by %s is not scanned again.
const FormatCase formatCases[] = {
    {"LossOfAQuarter", u"%.1f%s", {25.0, u"%"}, u"25.0%"},
    {"LossOfAll", u"%.1f%s PACKET LOSS", {100.0, u"%"}, u"100.0% PACKET LOSS"},
    {"LossRoundsLikePrintf", u"%.1f", {100.0 / 3.0}, u"33.3"},
    {"UnsignedAboveSignedRange", u"%u", {quint32(4000000000u)}, u"4000000000"},
    {"UnsignedMaximum", u"%u", {quint32(0xFFFFFFFFu)}, u"4294967295"},
    {"NegativeCountdownUnderUnsigned", u"%u seconds", {qint32(-1)}, u"4294967295 seconds"},
    {"SignedNegative", u"%d/%d/%d", {qint32(-7), 0, 2147483647}, u"-7/0/2147483647"},
    {"UnsignedUnderSigned", u"%d", {quint32(0xFFFFFFFFu)}, u"-1"},
    {"VersionPair", u"{Version: %d.%d} \\par }", {1, 1}, u"{Version: 1.1} \\par }"},
    {"PercentPercent", u"100%% of %u", {quint32(4)}, u"100% of 4"},
    {"ZeroDecimals", u"Text Size: %.0f Bytes", {99998.0}, u"Text Size: 99998 Bytes"},
    {"TwoDecimals", u"Log Size: %.2f Mb", {0.1}, u"Log Size: 0.10 Mb"},
    {"PlainFloatSixDecimals", u"%f", {1.5}, u"1.500000"},
    {"IntegerUnderFloat", u"%.1f", {quint32(3)}, u"3.0"},
    {"StringArgument", u"Pinging  %s  [%s]....", {u"host", u"198.18.0.1"},
     u"Pinging  host  [198.18.0.1]...."},
    {"Latin1AndUtf8Arguments", u"%s-%s", {QLatin1String("a"), "\xC3\xA9"}, u"a-\u00E9"},
    {"RtfBracesAndBackslashesStay", u"{Host lookup failed (%s)} \\par }", {u"Host not found"},
     u"{Host lookup failed (Host not found)} \\par }"},
    {"RtfRowWithBracedPlaceholders", u"\\pard\\intbl  {%u} \\cell  {%s} \\cell \\row \\pard }",
     {quint32(3), u"TIMED OUT"}, u"\\pard\\intbl  {3} \\cell  {TIMED OUT} \\cell \\row \\pard }"},
    {"ArgumentIsNeverReadAsFormat", u"Starting ping to %s - %s", {u"50%d {x}", u"%s"},
     u"Starting ping to 50%d {x} - %s"},
    {"MissingArgumentsPrintNothing", u"[%u|%s|%.1f]", {quint32(1)}, u"[1||]"},
    {"NoArgumentsAtAll", u"%s could not be contacted.", {}, u" could not be contacted."},
    {"SurplusArgumentsIgnored", u"%u", {quint32(1), quint32(2)}, u"1"},
    {"StringUnderNumericConversion", u"%u|%.1f", {u"abc", u"x"}, u"abc|x"},
    {"NumberUnderString", u"%s %s %s", {quint32(5), qint32(-5), 2.5}, u"5 -5 2.5"},
    {"NonIntegralDoubleUnderSigned", u"%d", {-2.9}, u"-2"},
    {"WidthAndFlags", u"[%5u][%-4d][%05d][%+d]", {quint32(42), 7, 42, 3}, u"[   42][7   ][00042][+3]"},
    {"StringWidthAndPrecision", u"[%6s][%-6s][%.2s]", {u"abc", u"abc", u"abcdef"}, u"[   abc][abc   ][ab]"},
    {"LengthModifiersIgnored", u"%lu %ld %ls", {quint32(1), 2, u"three"}, u"1 2 three"},
    {"StrftimeLettersStayVerbatim", u"%b %d, %Y", {15}, u"%b 15, %Y"},
    {"LonePercentAtEnd", u"50%", {}, u"50%"},
    {"PercentBeforeLetterThatIsNoConversion", u"50% off, %u", {quint32(9)}, u"50% off, 9"},
    {"StarWidthUnsupported", u"%*d", {3, 4}, u"%*d"},
    {"HugeWidthCopiedVerbatim", u"%99999d|%u", {quint32(1)}, u"%99999d|1"},
    {"NaNUnderInteger", u"%d", {std::numeric_limits<double>::quiet_NaN()}, u"0"},
    {"NonAsciiTextStays", u"\u00C4 %s \u00DF", {u"\u20AC"}, u"\u00C4 \u20AC \u00DF"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FormatString, FormatStringTest, ::testing::ValuesIn(formatCases),
                         [](const ::testing::TestParamInfo<FormatCase> &testInfo) { return std::string(testInfo.param.name); });

// The loss and round-trip lines as a run of 4 sent and 3 received, with replies of 10,
// 20 and 31 ms, writes them.
TEST(FormatStringTemplates, PingStatisticsLines)
{
    // The received count comes before the sent count. One lost out of 4 is 25.0 percent, and the
    // percent sign is itself an argument.
    EXPECT_EQ(formatString(loadString(StringId::PingLossLine), {quint32(3), quint32(4), 25.0, u"%"}),
              u"{3 of 4 packets returned successfully : 25.0% PACKET LOSS} \\par }");
    // The order is maximum, minimum, average. The replies add up to 61, and the integer division
    // by 3 gives 20.
    EXPECT_EQ(formatString(loadString(StringId::PingRttLine), {31, 10, 61 / 3}),
              u"{Round Trip Time (in milliseconds) Maximum/ Minimum/Average: 31/10/20}\\par }");
}

TEST(FormatStringTemplates, FailureRowKeepsItsRtf)
{
    const QString row = formatString(loadString(StringId::PingFailureRow), {quint32(2), u"TIMED OUT"});
    EXPECT_TRUE(row.startsWith(u"{\\colortbl;\\red255\\green0\\blue0;}\\trowd "));
    EXPECT_TRUE(row.endsWith(u"\\pard\\intbl  {2} \\cell  {TIMED OUT} \\cell \\row \\pard }"));
    // Neither argument holds a percent sign, so one left in the row would be a conversion that was
    // not filled in.
    EXPECT_FALSE(row.contains(u'%'));
}

TEST(FormatStringTemplates, MainTitle)
{
    // The product text is loaded from the string table but spelled out in the expected title, so a
    // change of that text fails here too.
    EXPECT_EQ(formatString(loadString(StringId::MainTitleLocalHost),
                           {loadString(StringId::ProductText), u"box", u"127.0.1.1"}),
              u"ReRuza 3.0   Local Host Name:  box   Local IP Address:  127.0.1.1");
}

} // namespace
