/*
 * Feeds readRtf broken, oversized and randomly damaged RTF and checks that the output stays in
 * proportion to the input. A table of malformed documents and 2,000 mutated samples share one
 * measure, expectBounded, which says nothing about content; a crash or an endless loop would show
 * as a run that does not finish. Two tests in between do fix exact results, for nesting that is
 * too deep and for rows with too many cells.
 */
#include "output/RtfReader.h"

#include "tests/support/RowTemplates.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace RowTemplates;

namespace {

struct Totals {
    qsizetype blocks = 0;
    qsizetype cells = 0;
    qsizetype characters = 0;
};

Totals totals(const QList<RtfBlock> &blocks)
{
    Totals t;
    t.blocks = blocks.size();
    for (const RtfBlock &block : blocks) {
        // A block's own text and that of its cells are added up, so text in tables counts against
        // the limit too.
        t.characters += block.text().size();
        t.cells += block.cells.size();
        for (const RtfCell &cell : block.cells)
            t.characters += cell.text().size();
    }
    return t;
}

// What any input must satisfy: every character read costs at least one input
// byte, every block at least one token, and a row at most 64 cells.
void expectBounded(const QByteArray &input, const QList<RtfBlock> &blocks)
{
    const Totals t = totals(blocks);
    EXPECT_LE(t.characters, input.size());
    EXPECT_LE(t.blocks, input.size());
    EXPECT_LE(t.cells, 64 * t.blocks);
}

QByteArray repeated(const QByteArray &piece, int times)
{
    // The parameter turns a literal into a QByteArray, so table entries can join pieces with +.
    return piece.repeated(times);
}

struct MalformedCase {
    const char *name;
    QByteArray rtf;
};

void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfReaderMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(RtfReaderMalformed, ReturnsBoundedOutput)
{
    const QByteArray &rtf = GetParam().rtf;
    expectBounded(rtf, readRtf(rtf));
}

// The rows mix cut-off tokens, numbers too large for 32 bits, structure out of place and sheer
// size. Without a cap, 5000 cell definitions reused by 5000 rows would make 25 million cells; at
// 64 a row it is 320,000 at most.
INSTANTIATE_TEST_SUITE_P(
    Table, RtfReaderMalformed,
    ::testing::Values(
        MalformedCase{"empty", QByteArray()},
        MalformedCase{"lone backslash", "\\"},
        MalformedCase{"unclosed groups", "{{{{{\\rtf1 text"},
        MalformedCase{"extra closing braces", "}}}}}text}}}\\par"},
        MalformedCase{"truncated hex escape", "{\\rtf1 a\\'"},
        MalformedCase{"half a hex escape", "{\\rtf1 a\\'4"},
        MalformedCase{"bad hex digits", "{\\rtf1 \\'zz\\'g1"},
        MalformedCase{"truncated unicode", "{\\rtf1 \\u"},
        MalformedCase{"unicode minus only", "{\\rtf1 \\u-"},
        MalformedCase{"huge parameters", "{\\rtf1 \\cf99999999999999999999 \\u-99999999999999 \\cellx99999999999 \\uc2147483648 x}"},
        MalformedCase{"lone surrogate", "{\\rtf1 \\u-10179?}"},
        MalformedCase{"star at the end", "{\\rtf1 \\*"},
        MalformedCase{"overlong control word", "{\\rtf1 \\" + repeated("par", 5000) + " x}"},
        MalformedCase{"NUL bytes", QByteArray("{\\rtf1 a\0b\\\0c}", 13)},
        MalformedCase{"cell without row", "{\\rtf1 \\intbl a\\cell b\\cell"},
        MalformedCase{"row without definitions", "{\\rtf1 \\intbl a\\cell\\row\\row\\row}"},
        MalformedCase{"field without result", "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"x}}}"},
        MalformedCase{"result without field", "{\\rtf1 {\\fldrslt y}}"},
        MalformedCase{"unterminated colour table", "{\\rtf1 {\\colortbl;\\red300\\green-5\\blue"},
        MalformedCase{"colour index out of range", "{\\rtf1 {\\colortbl;\\red1;}\\cf-1 a\\cf7 b\\clcbpat99\\cellx10\\cell\\row}"},
        MalformedCase{"deep nesting", repeated("{", 100000) + "x" + repeated("}", 100000)},
        MalformedCase{"deep unbalanced nesting", repeated("{\\b", 50000)},
        MalformedCase{"many cell definitions reused by many rows",
                      "{\\rtf1 " + repeated("\\cellx1", 5000) + repeated("\\row", 5000) + "}"},
        MalformedCase{"many cells in one row", "{\\rtf1 \\intbl " + repeated("x\\cell ", 5000) + "\\row}"},
        MalformedCase{"unicode skip swallows structure", "{\\rtf1 \\uc16\\u233\\par\\cell\\row\\trowd x}"}),
    [](const ::testing::TestParamInfo<MalformedCase> &testInfo) {
        std::string name = testInfo.param.name;
        for (char &c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(RtfReaderMalformedSpecifics, TextAfterTooDeepNestingIsStillRead)
{
    // The reader has to keep count of braces even where nesting is too deep, otherwise the 1000
    // closing ones would not bring it back to the level where "kept" is read.
    const QByteArray rtf = repeated("{", 1000) + "lost" + repeated("}", 1000) + "kept";
    const QList<RtfBlock> blocks = readRtf(rtf);
    ASSERT_FALSE(blocks.isEmpty());
    // Looks at the last block, because it is left open whether "lost" makes one. No \par follows
    // "kept", so the end of input must finish the block.
    EXPECT_EQ(blocks.last().text(), u"kept"_s);
}

TEST(RtfReaderMalformedSpecifics, ExtraCellsAreCapped)
{
    const QList<RtfBlock> blocks = readRtf("{\\rtf1 \\intbl " + repeated("x\\cell ", 100) + "\\row}");
    ASSERT_EQ(blocks.size(), 1);
    // 63 cells take one x each and the 64th takes the rest: 100 - 63 = 37.
    ASSERT_EQ(blocks[0].cells.size(), 64);
    // Text beyond the last cell is kept in it rather than lost.
    EXPECT_EQ(blocks[0].cells.last().text(), QString(37, u'x'));
}

// Deterministic mutations of the real templates, a poor man's fuzzer that
// runs with every build. The salt is fixed so a failure repeats.
TEST(RtfReaderMutations, TwoThousandMutatedTemplatesReturnBounded)
{
    // Filled on its own first, because the finished link is an argument of a row below.
    const QString link = fill(nameLink5024, {u"host.test"_s, u"host.test"_s});
    const QList<QByteArray> samples = {
        asReceived(header5500),
        asReceived(fill(reply5001, {u"1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s})),
        asReceived(fill(returnedData5002, {u"abcdefgh"_s})),
        asReceived(fill(failedEcho5012, {u"3"_s, u"TIMED OUT"_s})),
        asReceived(fill(hopNoName5007, {u"2"_s, u"198.18.0.1"_s, u"4"_s, u"No DNS Name Found"_s})),
        asReceived(fill(linkRow5025, {u"Official Name:"_s, link})),
        asReceived(fill(addressMore5022, {QString(), u"127.0.0.2"_s})),
        asReceived(u" \\par {Starting ping to h\\u233?st - Mar 05, 2026  07:08:09} \\par }"_s),
    };
    // Bytes that matter to the reader, so mutations hit its paths often.
    static constexpr char interesting[] = "{}\\\\'*;-0123456789 uabcdefx\r\n\x80\xff";

    std::mt19937 random(20260305);
    // Gives 0 to n - 1, so n must be at least 1; the distribution is undefined for an empty range.
    auto below = [&random](qsizetype n) {
        return static_cast<qsizetype>(std::uniform_int_distribution<qsizetype>(0, n - 1)(random));
    };

    for (int round = 0; round < 2000; ++round) {
        QByteArray input = samples[below(samples.size())];
        const int mutations = 1 + static_cast<int>(below(8));
        // A truncation at 0 or a long deletion can empty the input, and below(0) is not allowed.
        // An empty input still goes to the reader.
        for (int m = 0; m < mutations && !input.isEmpty(); ++m) {
            const qsizetype at = below(input.size());
            switch (below(6)) {
            case 0: // flip a bit
                input[at] = static_cast<char>(input[at] ^ (1 << below(8)));
                break;
            case 1: // insert a byte the reader cares about
                // The - 1 leaves out the array's closing NUL.
                input.insert(at, interesting[below(sizeof interesting - 1)]);
                break;
            case 2: // delete a stretch
                input.remove(at, 1 + below(16));
                break;
            case 3: // duplicate a stretch
                // mid returns its own QByteArray, clipped at the end of the input, so the insert
                // does not read from bytes it is moving.
                input.insert(at, input.mid(at, 1 + below(64)));
                break;
            case 4: // truncate
                input.truncate(at);
                break;
            default: // splice in a piece of another template
            {
                // May pick the same template again. The piece is at most 128 bytes and can land
                // inside a control word.
                const QByteArray &other = samples[below(samples.size())];
                const qsizetype from = below(other.size());
                input.insert(at, other.mid(from, 1 + below(128)));
                break;
            }
            }
        }
        const QList<RtfBlock> blocks = readRtf(input);
        expectBounded(input, blocks);
        // Stops at the first bad round and prints its input, which the round number alone would
        // not show.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << " input: " << input.toStdString();
            return;
        }
    }
}

} // namespace
