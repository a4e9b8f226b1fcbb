/*
 * Checks how result templates appear in the pane, as text, as table rows and as pixels.
 * EveryTemplate formats one string-table entry per case, writes it to a new rig and compares the
 * plain text, the running size and the cell counts. PingTablePixels grabs one image of a whole
 * ping run in SetUp, and its tests look up pixels there by row rectangles, which combine a line
 * position from the view with a size from ResultsRowLayout. The remaining tests cover character
 * styles, rows across text blocks, copied text and an optional screenshot. Output is held back
 * until it is flushed, which rig.document() does.
 */
#include "ResultsPaneRig.h"

#include "output/ResultsDocument.h"
#include "output/ResultsRowLayout.h"

#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One line of the pane as the test compares it: a paragraph's text or a
// row's cells, each trimmed of the blanks the templates pad them with.
QStringList trimmedLines(const QString &text)
{
    // Just one trailing empty entry is dropped, so blank lines that belong to the output stay:
    // "\n" splits into two empty strings and gives one empty line, as the "20004 empty line" case
    // expects.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the open line after the last paragraph break
    for (QString &line : lines) {
        QStringList cells = line.split(u'\t');
        for (QString &cell : cells)
            cell = cell.trimmed();
        line = cells.join(u'|');
    }
    return lines;
}

struct TemplateCase {
    const char *name;
    int id;
    QList<FormatArg> args;
    // Cast to TextStyle for AppendResult; a stamped case does not use it, because AppendStamped
    // takes the text alone.
    int style;
    bool stamped;            // written with AppendStamped
    QList<int> cellCounts;   // of each row, in order
    QStringList lines;       // trimmed; cells joined by "|"
};

void PrintTo(const TemplateCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString timedOut = u"TIMED OUT"_s;

class EveryTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(EveryTemplate, RendersItsRowsAndTexts)
{
    // Each case builds its own rig, so the expected lines are the whole content of the pane.
    const TemplateCase &c = GetParam();
    ResultsPaneRig rig;
    // The arguments come from a list in the case, so they go in as a span over it. The span owns
    // nothing, and c outlives the call.
    const QString text = formatString(loadString(c.id), std::span<const FormatArg>(c.args.data(), c.args.size()));
    // The start lines pass "%s" as an argument, which has to come through formatString unchanged
    // so that AppendStamped can put the fixed clock's time there. The lookup start line passes
    // none, and its expected text ends at the dash.
    if (c.stamped)
        rig.writer.AppendStamped(text);
    else
        rig.writer.AppendResult(text, QString(), TextStyle(c.style));

    EXPECT_EQ(trimmedLines(rig.pane.plainText()), c.lines);
    // The running size count agrees with a count of the whole text.
    EXPECT_EQ(rig.pane.resultsTextSize(), ResultsDocument::countTextSize(rig.document()));
    // Paragraphs add nothing here, so a template without a table row must give an empty list.
    QList<int> cellCounts;
    for (const ResultsRowObject::PlacedRow &row : rig.rows())
        cellCounts.append(static_cast<int>(row.row->cells().size()));
    EXPECT_EQ(cellCounts, c.cellCounts);
}

// The filled 5024 field, used as an argument of the 5025 row, so that one case covers both
// templates.
const QString lookupLink = formatString(loadString(StringId::LookupHyperlink), {u"host.example", u"host.example"});

// An empty string at the start of the expected lines stands for a blank line that the template
// itself puts before its text. The failed hop and failed echo rows have two cells, as the status
// text takes the place of the separate columns of a reply.
INSTANTIATE_TEST_SUITE_P(
    StringTable, EveryTemplate,
    ::testing::Values(
        TemplateCase{"2000 start banner", StringId::StartBanner, {}, 0, false, {},
                     {u"ReRuza 3.0 from Ondrel Software - Ping, Trace and Lookup.  Questions and comments: tavi@ondrel.example"_s}},
        TemplateCase{"5500 ping header", StringId::PingHeaderRow, {}, 5, false, {5},
                     {u"Ping #|IP Address|RTT(ms)|TTL|Bytes Received"_s}},
        TemplateCase{"5001 ping reply", StringId::PingReplyRow, {1u, u"127.0.0.1", 0u, 64u, 64u}, 0, false, {5},
                     {u"1|127.0.0.1|0|64|64"_s}},
        TemplateCase{"5002 returned data", StringId::ReturnedDataRow, {u"abcdefgh"}, 0, false, {1},
                     {u"Returned Data:  abcdefgh"_s}},
        TemplateCase{"5003 loss line", StringId::PingLossLine, {4u, 5u, 20.0, u"%"}, 0, false, {},
                     {u"4 of 5 packets returned successfully : 20.0% PACKET LOSS"_s}},
        TemplateCase{"5004 round trip line", StringId::PingRttLine, {3, 1, 2}, 0, false, {},
                     {u"Round Trip Time (in milliseconds) Maximum/ Minimum/Average: 3/1/2"_s}},
        TemplateCase{"5005 trace header", StringId::TraceHeaderRow, {}, 5, false, {3},
                     {u"Hops|IP Address|RTT(ms)"_s}},
        TemplateCase{"5006 trace header with names", StringId::TraceDnsHeaderRow, {}, 5, false, {4},
                     {u"Hops|IP Address|RTT(ms)|DNS Name"_s}},
        TemplateCase{"5007 hop without name", StringId::TraceNoDnsNameRow, {2u, u"198.18.0.1", 4u, u"No DNS Name Found"},
                     0, false, {4}, {u"2|198.18.0.1|4|No DNS Name Found"_s}},
        TemplateCase{"5008 hop with name", StringId::TraceDnsReplyRow, {2u, u"198.18.0.1", 4u, u"r1.example"}, 0, false,
                     {4}, {u"2|198.18.0.1|4|r1.example"_s}},
        TemplateCase{"5009 hop", StringId::TraceReplyRow, {1u, u"127.0.0.1", 0u}, 0, false, {3},
                     {u"1|127.0.0.1|0"_s}},
        TemplateCase{"5010 failed hop", StringId::TraceFailureRow, {5u, timedOut}, 9, false, {2},
                     {u"5|TIMED OUT"_s}},
        TemplateCase{"5011 failed hop with names", StringId::TraceDnsFailureRow, {5u, timedOut}, 9, false, {2},
                     {u"5|TIMED OUT"_s}},
        TemplateCase{"5012 failed echo", StringId::PingFailureRow, {3u, timedOut}, 9, false, {2},
                     {u"3|TIMED OUT"_s}},
        TemplateCase{"5021 first address", StringId::LookupFirstAddressRow, {u"IP address:", u"127.0.0.1"}, 0, false,
                     {2}, {u"IP address:|127.0.0.1"_s}},
        TemplateCase{"5022 further address", StringId::LookupMoreAddressRow, {u"", u"127.0.0.2"}, 0, false, {2},
                     {u"|127.0.0.2"_s}},
        TemplateCase{"5023 further address before an alias", StringId::LookupMoreAddressBeforeAliasRow,
                     {u"", u"127.0.0.3"}, 0, false, {2}, {u"|127.0.0.3"_s}},
        TemplateCase{"5025 name row with 5024 link", StringId::LookupLinkRow, {u"Official Name:", lookupLink}, 0,
                     false, {2}, {u"Official Name:|host.example"_s}},
        TemplateCase{"20004 empty line", StringId::RtfEmptyLine, {}, 0, false, {}, {u""_s}},
        TemplateCase{"20010 ping start line", StringId::StartPingLine, {u"127.0.0.1", u"%s"}, 2, true, {},
                     {u""_s, u"Starting ping to 127.0.0.1 - Mar 05, 2026  07:08:09"_s}},
        TemplateCase{"20011 trace start line", StringId::StartTraceLine, {u"h.example", u"%s"}, 2, true, {},
                     {u""_s, u"Starting trace to h.example - Mar 05, 2026  07:08:09"_s}},
        TemplateCase{"20012 continuous start line", StringId::StartContinuousPingLine, {u"h.example", u"%s"}, 2, true,
                     {}, {u""_s, u"Starting continuous ping to h.example - Mar 05, 2026  07:08:09"_s}},
        TemplateCase{"20013 lookup start line", StringId::StartLookupLine, {u"h.example"}, 2, true, {},
                     {u""_s, u"Starting lookup on h.example -"_s}},
        TemplateCase{"20020 canceling ping", StringId::RtfCancelingPing, {}, 1, false, {}, {u"Canceling ping..."_s}},
        TemplateCase{"20021 canceling trace", StringId::RtfCancelingTrace, {}, 1, false, {}, {u"Canceling trace..."_s}},
        TemplateCase{"20022 looking up", StringId::RtfLookingUpAddress, {u"h.example"}, 0, false, {},
                     {u""_s, u"Looking up IP Address for 'h.example'...."_s}},
        TemplateCase{"20023 lookup failed", StringId::RtfLookupRequestFailed, {u"Host not found"}, 1, false, {},
                     {u""_s, u"Host lookup failed (Host not found)"_s}},
        TemplateCase{"20024 reverse lookup failed", StringId::RtfReverseLookupRequestFailed, {u"x"}, 1, false, {},
                     {u"Host lookup failed (x)"_s}},
        TemplateCase{"20025 exiting ping", StringId::RtfExitingPing, {}, 1, false, {},
                     {u"Exiting...Shutting down ping operation first..."_s}},
        TemplateCase{"20026 exiting trace", StringId::RtfExitingTrace, {}, 1, false, {},
                     {u"Exiting...Shutting down trace operation first..."_s}},
        TemplateCase{"20030 local lookup failed", StringId::RtfLocalHostLookupFailed, {u"x"}, 1, false, {},
                     {u"Local Host lookup failed (x)"_s}},
        TemplateCase{"20031 host lookup failed", StringId::RtfHostLookupFailed, {u"x"}, 1, false, {},
                     {u"Host lookup failed (x)"_s}},
        TemplateCase{"20032 additional address", StringId::RtfAdditionalLocalAddress, {u"127.0.0.2"}, 0, false, {},
                     {u"Additional Local IP address: 127.0.0.2"_s}},
        TemplateCase{"20033 no lookup", StringId::RtfNoLookupInProgress, {}, 0, false, {},
                     {u""_s, u"No host lookup in progress."_s}},
        TemplateCase{"20034 lookup canceled", StringId::RtfHostLookupCanceled, {}, 1, false, {},
                     {u"Host lookup canceled."_s}},
        TemplateCase{"20035 cancel lookup failed", StringId::RtfCancelLookupFailed, {u"x"}, 1, false, {},
                     {u""_s, u"\"Cancel host lookup\" failed (x)."_s}},
        TemplateCase{"20040 host responded", StringId::RtfHostResponded, {u"127.0.0.1"}, 3, false, {},
                     {u"ERROR - HOST 127.0.0.1 RESPONDED"_s}},
        TemplateCase{"20041 ping canceled", StringId::RtfPingCanceled, {}, 3, false, {}, {u"Ping canceled"_s}},
        TemplateCase{"20042 ping successful", StringId::RtfPingSuccessful, {}, 2, false, {}, {u"Ping Successful"_s}},
        TemplateCase{"20043 ping unsuccessful", StringId::RtfPingUnsuccessful, {}, 3, false, {},
                     {u"Ping Unsuccessful"_s}},
        TemplateCase{"20050 not contacted", StringId::RtfNotContacted, {u"h.example"}, 1, false, {},
                     {u"h.example could not be contacted."_s}},
        TemplateCase{"20051 host reached", StringId::RtfHostReached, {}, 2, false, {}, {u"Host reached"_s}},
        TemplateCase{"20052 trace canceled", StringId::RtfTraceCanceled, {}, 3, false, {}, {u"Trace canceled"_s}},
        TemplateCase{"20053 host not reached", StringId::RtfHostNotReached, {}, 2, false, {},
                     {u"Host not reached."_s}},
        TemplateCase{"20060 winsock failed", StringId::RtfWinsockStartupFailed, {u"x"}, 3, false, {},
                     {u"Winsock startup failed ( x)"_s}},
        TemplateCase{"20061 winsock started", StringId::RtfWinsockStarted, {u"Sockets 2.2"}, 4, false, {},
                     {u"Sockets 2.2  started OK."_s}},
        TemplateCase{"20062 local name failed", StringId::RtfLocalHostNameFailed, {u"x"}, 1, false, {},
                     {u"Local Host lookup failed ( x)."_s}},
        TemplateCase{"20063 winsock title", StringId::RtfWinsockInfoTitle, {}, 2, false, {},
                     {u""_s, u"Winsock Information"_s}},
        TemplateCase{"20064 winsock version", StringId::RtfWinsockVersion, {2, 2}, 0, false, {}, {u"Version: 2.2"_s}},
        TemplateCase{"20065 winsock description", StringId::RtfWinsockDescription, {u"d"}, 0, false, {},
                     {u"Description: d"_s}},
        TemplateCase{"20066 winsock status", StringId::RtfWinsockSystemStatus, {u"Running"}, 0, false, {},
                     {u"System Status: Running"_s}},
        TemplateCase{"20067 max sockets", StringId::RtfWinsockMaxSockets, {1024u}, 0, false, {},
                     {u"Maximum sockets per process: 1024"_s}},
        TemplateCase{"20068 max datagram", StringId::RtfWinsockMaxDatagram, {65507u}, 0, false, {},
                     {u"Maximum datagram packet size: 65507"_s}}),
    [](const ::testing::TestParamInfo<TemplateCase> &testInfo) {
        // Every character other than a letter or digit becomes an underscore, as GoogleTest
        // requires, so "5001 ping reply" turns into "5001_ping_reply". The number in front keeps
        // the names distinct, which they must be. The cast is needed because std::isalnum is
        // undefined for negative values.
        std::string name = testInfo.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Styles set the look of the paragraph text they are written with.
TEST(ResultsStyles, ParagraphTextTakesTheWritersStyle)
{
    struct Case {
        int style;
        QColor foreground;
        bool bold;
    };
    // Style 9 has white text because failed echo rows are shaded red.
    const Case cases[] = {{1, QColor(255, 0, 0), false}, {2, QColor(0, 0, 0), true}, {3, QColor(255, 0, 0), true},
                          {4, QColor(0, 0, 255), false}, {9, QColor(255, 255, 255), false}};
    for (const Case &c : cases) {
        ResultsPaneRig rig;
        rig.writer.AppendResult(u"{Some text} \\par }"_s, QString(), TextStyle(c.style));
        QTextCursor cursor(rig.document());
        // charFormat() describes the character before the cursor, so position 2 reads the second
        // letter of "Some text". Position 0 has no character before it to read.
        cursor.setPosition(2);
        const QTextCharFormat format = cursor.charFormat();
        EXPECT_EQ(format.foreground().color(), c.foreground) << "style " << c.style;
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << "style " << c.style;
    }
}

// The rendered ping table: cell widths from the twips, the header's grey
// and the failed echo's red shading, rows stacked without gaps or double
// lines.
class PingTablePixels : public ::testing::Test {
protected:
    // The order matters: the flush puts the rows into the document, the scroll to 0 brings the
    // header into view, and the events are processed before the picture is taken. Later tests must
    // not scroll or write, or the row rectangles would no longer fit the image.
    void SetUp() override
    {
        rig.writePingRun();
        // Called for its flush; the returned document is not needed here.
        rig.document();
        rig.pane.textView()->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        // The tests use viewport coordinates as image pixels, which holds for a device pixel ratio
        // of 1.
        image = rig.pane.textView()->viewport()->grab().toImage();
        rows = rig.rows();
        // The tests index rows and call first() and last(), so a wrong count has to stop here.
        ASSERT_EQ(rows.size(), 6); // header, 4 replies, failed echo
        dpi = rig.pane.textView()->viewport()->logicalDpiX();
    }

    QRect rowRect(const ResultsRowObject::PlacedRow &row) const
    {
        // The row's box starts at the top of its line.
        const QRect line = rig.lineRect(row);
        // The view's cursor rectangle gives the line's position but not the row's width, so the
        // row is laid out again with the document's default font to get its size.
        ResultsRowLayout layout(*row.row, rig.document()->defaultFont(), nullptr);
        return QRect(line.left(), line.top(), qRound(layout.size().width()), qRound(layout.size().height()));
    }

    // Uses the layout's own conversion, so the expected edges are rounded the same way as the
    // drawn ones.
    int px(int twips) const { return ResultsRowLayout::toPixels(twips, dpi); }

    ResultsPaneRig rig;
    QImage image;
    QList<ResultsRowObject::PlacedRow> rows;
    // SetUp replaces this with the viewport's value; px() depends on it.
    int dpi = 96;
};

TEST_F(PingTablePixels, RowsAreAsWideAsTheirLastCellEdge)
{
    // The two cells of the failed echo must reach the same 7000 twips as the five cells of the
    // header and the replies.
    for (const ResultsRowObject::PlacedRow &row : rows)
        EXPECT_EQ(rowRect(row).width(), px(7000));
}

TEST_F(PingTablePixels, RowsFollowEachOtherWithoutGaps)
{
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1: a row with top
    // 100 and height 20 has bottom 119, and the next one must start at 120.
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rowRect(rows[i]).top(), rowRect(rows[i - 1]).bottom() + 1) << "row " << i;
}

TEST_F(PingTablePixels, HeaderIsGreyAndTheFailedEchoRed)
{
    const QRect header = rowRect(rows.first());
    const QRect failed = rowRect(rows.last());
    // A point in each row's padding, clear of text and borders.
    const int y = 3;
    // The x is 4 pixels left of the first cell's right edge at 1000 twips. For the failed echo
    // below, it is 4 pixels inside the row's right end, so its shading must reach across to the
    // last cell.
    EXPECT_EQ(QColor(image.pixel(header.left() + px(1000) - 4, header.top() + y)), QColor(160, 160, 160));
    EXPECT_EQ(QColor(image.pixel(failed.left() + px(7000) - 4, failed.top() + y)), QColor(255, 0, 0));
    // The reply rows are not shaded.
    const QRect reply = rowRect(rows[1]);
    // White is the view's plain background, so this shows that the header's grey does not run on
    // into the rows below.
    EXPECT_EQ(QColor(image.pixel(reply.left() + px(1000) - 4, reply.top() + y)), QColor(255, 255, 255));
}

TEST_F(PingTablePixels, OneLineBetweenStackedRows)
{
    // Down through the middle of the "IP Address" column's right half:
    // each boundary between rows is one black line, as thick as the
    // table's top edge (one border, not the two of both rows).
    const int x = rowRect(rows.first()).left() + px(2800);
    const int top = rowRect(rows.first()).top();
    const int bottom = rowRect(rows.last()).bottom();
    QList<int> thickness;
    bool inLine = false;
    // Both ends are included, so the top edge of the header and the bottom edge of the last row
    // are counted too.
    for (int y = top; y <= bottom; ++y) {
        // Only pure black counts as a line. The column at x has to miss the text, since a black
        // pixel of a letter would count as another line.
        const bool black = QColor(image.pixel(x, y)) == QColor(0, 0, 0);
        // A change to black starts a new entry at 0, and each black pixel then adds 1 to it:
        // black, black, white, black gives the list 2, 1.
        if (black && !inLine)
            thickness.append(0);
        if (black)
            ++thickness.last();
        inLine = black;
    }
    // Six rows have five shared boundaries plus the outer top and bottom, so seven lines. If
    // neighbours each drew a border on the shared edge, a line would come out thicker than the
    // first or split in two.
    ASSERT_EQ(thickness.size(), rows.size() + 1);
    for (qsizetype i = 1; i < thickness.size(); ++i)
        EXPECT_EQ(thickness[i], thickness.first()) << "line " << i;
}

TEST_F(PingTablePixels, CellEdgesAtTheirTwips)
{
    // The header has a border on every side of every cell: a vertical
    // line at each \cellx edge.
    const QRect header = rowRect(rows.first());
    // Half the row's height is well away from the top and bottom borders, so a black pixel here
    // comes from a vertical line.
    const int y = header.top() + header.height() / 2;
    // Inner edges are checked at the exact pixel where the next cell begins. The row's right
    // border lies inside its width instead, so below it is looked for at px(7000) - 1, and the
    // pixel just outside must not be black.
    for (const int edge : {1000, 3000, 4000, 5000}) {
        const int x = header.left() + px(edge);
        EXPECT_EQ(QColor(image.pixel(x, y)), QColor(0, 0, 0)) << "edge " << edge;
    }
    EXPECT_EQ(QColor(image.pixel(header.left() + px(7000) - 1, y)), QColor(0, 0, 0));
    EXPECT_NE(QColor(image.pixel(header.left() + px(7000) + 1, y)), QColor(0, 0, 0));
}

// A long table's rows share text blocks, some dozens to a block: from one
// row to the next, inside a block or across to the next one, the distance
// is the row's height, so the rows touch everywhere.
TEST(LongTable, RowsFollowEachOtherAcrossTextBlocks)
{
    ResultsPaneRig rig;
    // Reply rows have the same make-up, so the height of the first one serves as the expected
    // distance for all 70.
    for (quint32 sequence = 1; sequence <= 70; ++sequence)
        rig.writePingReply(sequence);
    const QList<ResultsRowObject::PlacedRow> rows = rig.rows();
    ASSERT_EQ(rows.size(), 70);
    const int height = qRound(ResultsRowLayout(*rows.first().row, rig.document()->defaultFont(), nullptr).size().height());
    int blocks = 1;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // Both tops are relative to the viewport, so the scroll position cancels out and rows
        // below the visible part can be measured as well.
        EXPECT_EQ(rig.lineRect(rows[i]).top() - rig.lineRect(rows[i - 1]).top(), height) << "row " << i;
        // The count starts at 1 for the first row's block and grows each time two neighbouring
        // rows lie in different blocks.
        if (rig.document()->findBlock(rows[i].position) != rig.document()->findBlock(rows[i - 1].position))
            ++blocks;
    }
    // More than one block means some of the 69 distances cross a block boundary, and fewer than 70
    // means some lie inside a block, so both kinds were measured.
    EXPECT_GT(blocks, 1);
    EXPECT_LT(blocks, 70);
}

// Copy gives the rows' text with tabs between the cells.
TEST(ResultsText, RowsCopyAsTabSeparatedCells)
{
    ResultsPaneRig rig;
    rig.writer.AppendResult(loadString(StringId::PingHeaderRow), QString(), TextStyle::TableHeader);
    rig.writePingReply(1);
    // Compared untrimmed, unlike in EveryTemplate: the blanks with which the templates pad their
    // cells are part of the text, and each row ends in a line break.
    EXPECT_EQ(rig.pane.plainText(), u" Ping # \t IP Address \t RTT(ms) \t TTL \t Bytes Received \n 1 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
}

} // namespace

namespace {

// Not a check: saves the pane after a banner and a ping run as a PNG to
// look at, when RERUZA_RESULTS_PNG names the file.
TEST(ResultsScreenshot, PingRun)
{
    // An unset variable and an empty one both read as an empty string, and either skips the test.
    const QString path = qEnvironmentVariable("RERUZA_RESULTS_PNG");
    if (path.isEmpty())
        GTEST_SKIP() << "set RERUZA_RESULTS_PNG to save a picture of the pane";
    ResultsPaneRig rig;
    rig.writer.AppendResult(loadString(StringId::StartBanner), QString(), TextStyle::Plain);
    rig.writePingRun();
    const QString link = formatString(loadString(StringId::LookupHyperlink), {u"host.example", u"host.example"});
    // A lookup follows the ping run, with a link row, address rows and a returned-data row, so
    // that the picture shows tables with different columns below each other.
    rig.writer.AppendStamped(formatString(loadString(StringId::StartLookupLine), {u"host.example"}));
    rig.writer.AppendResult(formatString(loadString(StringId::LookupLinkRow), {u"Official Name:", link}), QString(), TextStyle::Plain);
    rig.writer.AppendResult(formatString(loadString(StringId::LookupFirstAddressRow), {u"IP addresses:", u"198.18.0.1"}), QString(), TextStyle::Plain);
    rig.writer.AppendResult(formatString(loadString(StringId::LookupMoreAddressBeforeAliasRow), {u"", u"198.18.0.2"}), QString(), TextStyle::Plain);
    rig.writer.AppendResult(formatString(loadString(StringId::LookupMoreAddressRow), {u"", u"198.18.0.3"}), QString(), TextStyle::Plain);
    rig.writer.AppendResult(formatString(loadString(StringId::ReturnedDataRow), {loadString(StringId::DefaultPingData)}), QString(), TextStyle::Plain);
    // Flushes the held-back output; the events are processed next so that the view can catch up
    // before it is grabbed.
    rig.document();
    QApplication::processEvents();
    // With no format given, QPixmap::save goes by the file name's suffix. It returns false if the
    // file can't be written, and the test then fails.
    EXPECT_TRUE(rig.pane.grab().save(path));
}

} // namespace
