/*
 * Feeds RTF to readRtf and checks the blocks, cells and runs that come back. The template tests
 * fill a row template with values, and readRow passes the result through asReceived and insists on
 * exactly one table row. Other tests hand readRtf a complete document or a paragraph fragment and
 * look at runs and at whether a paragraph was ended. The RtfReaderText table compares only the
 * joined text of the blocks, one small document per case. No state is shared between tests, so
 * their order does not matter.
 */
#include "output/RtfReader.h"

#include "tests/support/RowTemplates.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace RowTemplates;

namespace {

// Trimming keeps the templates' padding blanks out of the comparison. Tests for which blanks
// matter compare the text of the run or block directly.
QStringList trimmedCellTexts(const RtfBlock &row)
{
    QStringList texts;
    for (const RtfCell &cell : row.cells)
        texts += cell.text().trimmed();
    return texts;
}

// Edges are positions, not widths: with {1000, 3000, 4000} the second cell ends at 3000 and is
// 2000 twips wide.
QList<int> rightEdges(const RtfBlock &row)
{
    QList<int> edges;
    for (const RtfCell &cell : row.cells)
        edges += cell.rightEdgeTwips;
    return edges;
}

// In the brace lists passed here the order is left, top, right, bottom, so {10, 10, 0, 10} is a
// cell without a right border.
bool bordersEqual(const RtfBorders &a, const RtfBorders &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Reads a fragment that must be exactly one table row.
RtfBlock readRow(const QString &fragment)
{
    const QList<RtfBlock> blocks = readRtf(asReceived(fragment));
    EXPECT_EQ(blocks.size(), 1);
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // block. The failure is recorded by EXPECT instead, and this guard keeps blocks[0] from
    // indexing an empty list. With several blocks the test is marked failed but goes on with the
    // first.
    if (blocks.isEmpty())
        return {};
    EXPECT_EQ(blocks[0].kind, RtfBlock::Kind::TableRow);
    return blocks[0];
}

TEST(RtfReaderTemplates, PingHeaderRow)
{
    const RtfBlock row = readRow(header5500);

    EXPECT_EQ(trimmedCellTexts(row),
              QStringList({u"Ping #"_s, u"IP Address"_s, u"RTT(ms)"_s, u"TTL"_s, u"Bytes Received"_s}));
    EXPECT_EQ(rightEdges(row), QList<int>({1000, 3000, 4000, 5000, 7000}));
    for (const RtfCell &cell : row.cells) {
        EXPECT_EQ(cell.shading, QColor(160, 160, 160));
        EXPECT_TRUE(bordersEqual(cell.borders, {15, 15, 15, 15}));
        for (const RtfRun &run : cell.runs) {
            // Blank runs are exempt, because padding looks the same whether or not it is bold.
            if (!run.text.trimmed().isEmpty()) {
                EXPECT_TRUE(run.bold) << run.text.toStdString();
            }
        }
    }
}

TEST(RtfReaderTemplates, PingReplyRow)
{
    const RtfBlock row = readRow(fill(reply5001, {u"1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s}));

    EXPECT_EQ(trimmedCellTexts(row), QStringList({u"1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s}));
    EXPECT_EQ(rightEdges(row), QList<int>({1000, 3000, 4000, 5000, 7000}));
    // The row is boxed: left border on the first cell, right on the last.
    EXPECT_TRUE(bordersEqual(row.cells[0].borders, {10, 10, 0, 10}));
    // Inner cells have only top and bottom lines, so no vertical lines appear between the columns.
    EXPECT_TRUE(bordersEqual(row.cells[2].borders, {0, 10, 0, 10}));
    EXPECT_TRUE(bordersEqual(row.cells[4].borders, {0, 10, 10, 10}));
    for (const RtfCell &cell : row.cells) {
        // Tests for an unset shading, which is not the same as a shading that happens to be white.
        // The run colour below is checked in the same way.
        EXPECT_FALSE(cell.shading);
        for (const RtfRun &run : cell.runs) {
            EXPECT_FALSE(run.bold);
            EXPECT_FALSE(run.color);
        }
    }
}

TEST(RtfReaderTemplates, FailedEchoRowIsRedShaded)
{
    const RtfBlock row = readRow(fill(failedEcho5012, {u"3"_s, u"TIMED OUT"_s}));

    EXPECT_EQ(trimmedCellTexts(row), QStringList({u"3"_s, u"TIMED OUT"_s}));
    // The status cell runs from 1000 to 7000, covering the four columns that follow the number in
    // a reply row, so both kinds of row end at the same edge.
    EXPECT_EQ(rightEdges(row), QList<int>({1000, 7000}));
    for (const RtfCell &cell : row.cells)
        EXPECT_EQ(cell.shading, QColor(255, 0, 0));
}

TEST(RtfReaderTemplates, ReturnedDataIsBlue)
{
    const RtfBlock row = readRow(fill(returnedData5002, {u"abcdefgh"_s}));

    ASSERT_EQ(row.cells.size(), 1);
    const QList<RtfRun> &runs = row.cells[0].runs;
    // The change of colour splits the cell's text into two runs: the label in the default colour,
    // then the value in blue. The label's two trailing blanks belong to the first run.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, u"Returned Data:  "_s);
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(runs[1].text, u"abcdefgh"_s);
    EXPECT_EQ(runs[1].color, QColor(0, 0, 255));
    EXPECT_TRUE(bordersEqual(row.cells[0].borders, {10, 10, 10, 10}));
}

TEST(RtfReaderTemplates, TraceRows)
{
    const RtfBlock noName = readRow(fill(hopNoName5007, {u"2"_s, u"198.18.0.1"_s, u"4"_s, u"No DNS Name Found"_s}));
    EXPECT_EQ(trimmedCellTexts(noName), QStringList({u"2"_s, u"198.18.0.1"_s, u"4"_s, u"No DNS Name Found"_s}));
    EXPECT_EQ(rightEdges(noName), QList<int>({1000, 3000, 4000, 9000}));
    // The grey belongs to the text at the end of the cell, so only the last run is checked.
    EXPECT_EQ(noName.cells[3].runs.last().color, QColor(160, 160, 160));

    // \clcbpat2 without a colour table names no colour: no shading.
    const RtfBlock named = readRow(fill(hopName5008, {u"2"_s, u"198.18.0.1"_s, u"4"_s, u"r1.test"_s}));
    EXPECT_EQ(trimmedCellTexts(named), QStringList({u"2"_s, u"198.18.0.1"_s, u"4"_s, u"r1.test"_s}));
    EXPECT_FALSE(named.cells[3].shading);

    // This template has no name column; the comparison of the whole list also proves that there is
    // no empty fourth cell.
    const RtfBlock plain = readRow(fill(hop5009, {u"1"_s, u"127.0.0.1"_s, u"0"_s}));
    EXPECT_EQ(trimmedCellTexts(plain), QStringList({u"1"_s, u"127.0.0.1"_s, u"0"_s}));

    const RtfBlock failed = readRow(fill(hopFailed5010, {u"5"_s, u"TIMED OUT"_s}));
    EXPECT_EQ(trimmedCellTexts(failed), QStringList({u"5"_s, u"TIMED OUT"_s}));
    EXPECT_EQ(failed.cells[1].shading, QColor(255, 0, 0));
}

TEST(RtfReaderTemplates, LookupAddressRowBorders)
{
    struct Row {
        const char *name;
        QString templ;
        RtfBorders label;
        RtfBorders address;
    };
    // The label cell never has a right border, because the address cell's left border already
    // draws that line. Across the three rows the label loses first its top and then its bottom
    // border, while the address cell stays boxed.
    const Row rows[] = {
        {"5021 first address, fully boxed", addressFirst5021, {10, 10, 0, 10}, {10, 10, 10, 10}},
        {"5022 label cell open at the top", addressMore5022, {10, 0, 0, 10}, {10, 10, 10, 10}},
        {"5023 label cell left border only", addressMore5023, {10, 0, 0, 0}, {10, 10, 10, 10}},
    };
    for (const Row &row : rows) {
        const RtfBlock block = readRow(fill(row.templ, {u"IP address:"_s, u"127.0.0.1"_s}));
        // The cells are indexed below, so a wrong count must stop here. It ends the whole test,
        // and later rows of the table are then not tried.
        ASSERT_EQ(block.cells.size(), 2) << row.name;
        EXPECT_EQ(trimmedCellTexts(block), QStringList({u"IP address:"_s, u"127.0.0.1"_s})) << row.name;
        EXPECT_EQ(rightEdges(block), QList<int>({1500, 5000})) << row.name;
        EXPECT_TRUE(bordersEqual(block.cells[0].borders, row.label)) << row.name;
        EXPECT_TRUE(bordersEqual(block.cells[1].borders, row.address)) << row.name;
    }
}

TEST(RtfReaderTemplates, LookupNameRowCarriesTheLink)
{
    // The link is built first and then goes into the row as its second value, so fill has to
    // insert it as RTF and not as escaped text.
    const QString link = fill(nameLink5024, {u"host.test"_s, u"host.test"_s});
    const RtfBlock row = readRow(fill(linkRow5025, {u"Official Name:"_s, link}));

    EXPECT_EQ(trimmedCellTexts(row), QStringList({u"Official Name:"_s, u"host.test"_s}));
    // The cell may hold other runs besides the link, so the run is searched by its text. The
    // pointer stays valid because row is const and outlives the loop.
    const RtfRun *linked = nullptr;
    for (const RtfRun &run : row.cells[1].runs) {
        if (run.text == u"host.test"_s)
            linked = &run;
    }
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->link, u"http://host.test"_s);
    EXPECT_TRUE(linked->underline);
    EXPECT_EQ(linked->color, QColor(0, 0, 255));
    EXPECT_TRUE(row.cells[0].runs.constLast().link.isEmpty());
}

TEST(RtfReaderTemplates, QuotedHyperlinkInAParagraph)
{
    const QList<RtfBlock> blocks = readRtf(
        R"({\rtf1 {ReRuza 3.0 - {\field{\*\fldinst{HYPERLINK "mailto:support@example.invalid"}}{\fldrslt{\ul mail us}}}} \par })");

    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].text(), u"ReRuza 3.0 - mail us "_s);
    // The runs are the text before the field, the underlined link text, and the blank between the
    // closing braces and \par.
    ASSERT_EQ(blocks[0].runs.size(), 3);
    EXPECT_EQ(blocks[0].runs[1].link, u"mailto:support@example.invalid"_s);
    EXPECT_TRUE(blocks[0].runs[1].underline);
    EXPECT_TRUE(blocks[0].runs[2].link.isEmpty()); // the link ends with its field
}

TEST(RtfReaderTemplates, StartLineIsAnEmptyParagraphThenTheText)
{
    const QList<RtfBlock> blocks =
        readRtf(asReceived(u" \\par {Starting ping to x - Mar 05, 2026  07:08:09} \\par }"_s));

    // The final \par ends the second paragraph without opening a third, empty one.
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].kind, RtfBlock::Kind::Paragraph);
    EXPECT_TRUE(blocks[0].ended);
    // The blank between the header's delimiter and \par is the only text.
    EXPECT_EQ(blocks[0].text(), u" "_s);
    EXPECT_EQ(blocks[1].text(), u"Starting ping to x - Mar 05, 2026  07:08:09 "_s);
    EXPECT_TRUE(blocks[1].ended);
}

TEST(RtfReaderTemplates, StatisticsLine)
{
    // The percent sign is passed as a value of its own and must come out directly behind 0.0.
    const QList<RtfBlock> blocks = readRtf(asReceived(fill(loss5003, {u"4"_s, u"4"_s, u"0.0"_s, u"%"_s})));

    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].text(), u"4 of 4 packets returned successfully : 0.0% PACKET LOSS "_s);
}

TEST(RtfReader, TextWithoutParStaysOpen)
{
    const QList<RtfBlock> blocks = readRtf("{\\rtf1 first\\par second}");

    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].ended);
    EXPECT_EQ(blocks[1].text(), u"second"_s);
    // A caller can tell from this flag that the line is unfinished and that later text may
    // continue it.
    EXPECT_FALSE(blocks[1].ended);
}

TEST(RtfReader, FormattingIsScopedToItsGroup)
{
    // The colour table starts with an empty entry, which is index 0, so \cf1 and \highlight1 both
    // name the colour 1, 2, 3. The blank after a control word is its delimiter and not text, which
    // is why each run holds a single letter.
    const QList<RtfBlock> blocks = readRtf(
        R"({\rtf1 {\colortbl;\red1\green2\blue3;}a{\b\ul\cf1\highlight1 b}c\b d\b0 e\par })");

    ASSERT_EQ(blocks.size(), 1);
    const QList<RtfRun> &runs = blocks[0].runs;
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0].text, u"a"_s);
    EXPECT_EQ(runs[1].text, u"b"_s);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_TRUE(runs[1].underline);
    EXPECT_EQ(runs[1].color, QColor(1, 2, 3));
    EXPECT_EQ(runs[1].background, QColor(1, 2, 3));
    // The closing brace restores the formatting from before the group. Further on, \b0 switches
    // bold off without any group.
    EXPECT_EQ(runs[2].text, u"c"_s);
    EXPECT_FALSE(runs[2].bold);
    EXPECT_FALSE(runs[2].color);
    EXPECT_EQ(runs[3].text, u"d"_s);
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[4].text, u"e"_s);
    EXPECT_FALSE(runs[4].bold);
}

struct TextCase {
    const char *name;
    // Bytes rather than a QString, so that raw values such as 0xe9 reach the reader undecoded.
    QByteArray rtf;
    QString text; // all paragraph text joined
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would dump the parameter's raw bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfReaderText : public ::testing::TestWithParam<TextCase> {};

// Joining adds nothing between blocks, so a paragraph end does not show in the text: "a", a break
// and "b" compare as "ab".
TEST_P(RtfReaderText, Decodes)
{
    QString text;
    for (const RtfBlock &block : readRtf(GetParam().rtf))
        text += block.text();
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfReaderText,
    ::testing::Values(
        TextCase{"unicode escape skips its fallback", "{\\rtf1 caf\\u233?s}", u"cafés"_s},
        TextCase{"negative unicode value", "{\\rtf1 \\u-223?}", u"\uff21"_s},
        TextCase{"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", u"\U0001F600"_s},
        TextCase{"uc0 has no fallback", "{\\rtf1 \\uc0\\u233 x}", u"éx"_s},
        TextCase{"uc2 skips two", "{\\rtf1 \\uc2\\u233??x}", u"éx"_s},
        TextCase{"uc is scoped to its group", "{\\rtf1 {\\uc0 \\u233}\\u233?x}", u"ééx"_s},
        TextCase{"hex escape counts as one fallback", "{\\rtf1 \\u233\\'e9x}", u"éx"_s},
        TextCase{"hex escape is Windows-1252", "{\\rtf1 \\'e9\\'80\\'96}", u"é€–"_s},
        TextCase{"raw high byte is Windows-1252", "{\\rtf1 \xe9\x80}", u"é€"_s},
        TextCase{"control symbols", "{\\rtf1 \\\\\\{\\}}", u"\\{}"_s},
        TextCase{"non-breaking space and tab", "{\\rtf1 a\\~b\\tab c}", u"a\u00a0b\tc"_s},
        TextCase{"delimiter space belongs to the word", "{\\rtf1 \\b  two}", u" two"_s},
        TextCase{"line ends in the source are ignored", "{\\rtf1 a\r\nb}", u"ab"_s},
        TextCase{"unknown word ignored", "{\\rtf1 \\foo12 x\\bar-3y}", u"xy"_s},
        TextCase{"ignorable destination skipped", "{\\rtf1 {\\*\\unknown hidden {deeper}}shown}", u"shown"_s},
        TextCase{"font table skipped", "{\\rtf1 {\\fonttbl{\\f0 Arial;}}x}", u"x"_s},
        TextCase{"field instruction is not text", "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK x}}{\\fldrslt y}}}", u"y"_s},
        TextCase{"colour table is not text", "{\\rtf1 {\\colortbl;\\red1\\green2\\blue3;}z}", u"z"_s},
        TextCase{"hex-escaped control character dropped", "{\\rtf1 a\\'0d\\'0ab}", u"ab"_s},
        TextCase{"backslash newline is a paragraph end", "{\\rtf1 a\\\nb}", u"ab"_s}),
    [](const ::testing::TestParamInfo<TextCase> &testInfo) {
        std::string name = testInfo.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "uc2 skips
        // two" becomes uc2_skips_two. Case names must still differ after this replacement. The
        // cast is needed because isalnum is undefined for negative char values.
        for (char &c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
