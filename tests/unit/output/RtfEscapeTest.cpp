#include "output/RtfEscape.h"
#include "output/RtfReader.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both functions get the same raw text; neither expected column is fed from the other.
struct EscapeCase {
    const char *name;
    QString text;
    QString escaped;   // escapeRtf(text)
    QByteArray eightBit; // rtfTo8Bit(text)
};

// GoogleTest finds this by argument type and prints the case name in failures instead of the
// struct's bytes.
void PrintTo(const EscapeCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(RtfEscapeTest, EscapesAndConverts)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(escapeRtf(c.text), c.escaped);
    EXPECT_EQ(rtfTo8Bit(c.text), c.eightBit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfEscapeTest,
    ::testing::Values(
        EscapeCase{"empty", QString(), QString(), QByteArray()},
        EscapeCase{"plain ASCII", u"host-1.example"_s, u"host-1.example"_s, "host-1.example"},
        EscapeCase{"backslash", u"a\\b"_s, u"a\\\\b"_s, "a\\b"},
        EscapeCase{"braces", u"{x}"_s, u"\\{x\\}"_s, "{x}"},
        EscapeCase{"percent unchanged", u"50% %s"_s, u"50% %s"_s, "50% %s"},
        EscapeCase{"e acute", u"caf\u00e9"_s, u"caf\\u233?"_s, "caf\\u233?"},
        EscapeCase{"euro sign", u"\u20ac"_s, u"\\u8364?"_s, "\\u8364?"},
        // U+FF21 FULLWIDTH LATIN CAPITAL A: 65313 - 65536 = -223.
        EscapeCase{"above 32767 is negative", u"\uff21"_s, u"\\u-223?"_s, "\\u-223?"},
        // U+1F600 is the pair D83D DE00: -10179 and -8704.
        EscapeCase{"surrogate pair", u"\U0001F600"_s, u"\\u-10179?\\u-8704?"_s, "\\u-10179?\\u-8704?"},
        EscapeCase{"tab kept", u"a\tb"_s, u"a\tb"_s, "a\tb"},
        EscapeCase{"CR LF as hex escapes", u"a\r\n"_s, u"a\\'0d\\'0a"_s, "a\r\n"},
        EscapeCase{"NUL as hex escape", QString(QChar(0)), u"\\'00"_s, QByteArray(1, '\0')},
        EscapeCase{"escaped brace before non-ASCII", u"}\u00fc"_s, u"\\}\\u252?"_s, "}\\u252?"}),
    [](const ::testing::TestParamInfo<EscapeCase> &testInfo) {
        // Test names may hold letters, digits and underscores, so "plain ASCII" becomes
        // plain_ASCII. Names must still differ after this.
        std::string name = testInfo.param.name;
        for (char &c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Whatever the sender escapes must come back out of the reader as it was,
// apart from control characters, which the view drops.
TEST(RtfEscapeRoundTrip, ReaderReturnsTheOriginalText)
{
    const QString texts[] = {
        u"plain"_s,
        u"{braces} and \\backslashes\\"_s,
        u"100% of %s"_s,
        u"Grüße aus Köln – €5"_s,
        u"\uff21\U0001F600 mixed ? marks ?"_s,
        u"\\u233? looks like an escape"_s,
        u"\\'e9 too"_s,
        u"tab\tinside"_s,
    };
    for (const QString &text : texts) {
        const QByteArray rtf = rtfTo8Bit(u"{\\rtf1 {"_s + escapeRtf(text) + u"} \\par }"_s);
        const QList<RtfBlock> blocks = readRtf(rtf);
        ASSERT_EQ(blocks.size(), 1) << text.toStdString();
        // The extra blank stands between the inner group's closing brace and \par, outside the
        // escaped text.
        EXPECT_EQ(blocks[0].text(), text + u' ') << text.toStdString();
    }
}

TEST(RtfEscapeRoundTrip, ControlCharactersAreDroppedInTheView)
{
    const QByteArray rtf = rtfTo8Bit(u"{\\rtf1 "_s + escapeRtf(u"a\r\nb\u0001c"_s) + u"\\par }"_s);
    const QList<RtfBlock> blocks = readRtf(rtf);
    // One block: a decoded line feed must not start a second one.
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].text(), u"abc"_s);
}

} // namespace
