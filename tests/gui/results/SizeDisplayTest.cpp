#include "ResultsPaneRig.h"

#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/EventWait.h"
#include "output/ResultsDocument.h"
#include "output/RtfEscape.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes `characters` characters of text: lines of up to 10,000
// characters, each with its paragraph break (which counts as one), then
// the rest as an unfinished line.
void writeCharacters(ResultsPaneRig &rig, qint64 characters)
{
    constexpr qint64 line = 10'000;
    while (characters >= line) {
        rig.writer.AppendResult(QString(line - 1, u'x') + u"\\par }"_s, QString(), TextStyle::Plain);
        characters -= line;
    }
    if (characters > 0)
        rig.writer.AppendResult(QString(characters, u'y') + u"}"_s, QString(), TextStyle::Plain);
}

struct SizeCase {
    const char *name;
    int purgeLimitMB;
    qint64 bytes;
    QString text;
    QColor color;
    bool toolTip;
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.name;
}

const QColor green(0, 255, 0);
const QColor yellow(255, 255, 0);
const QColor tomato(255, 99, 71);

class SizeDisplay : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeDisplay, TextColourAndToolTip)
{
    const SizeCase &c = GetParam();
    ResultsPaneRig rig;
    rig.pane.setPurgeLimitMB(c.purgeLimitMB);
    writeCharacters(rig, c.bytes / 2);

    EXPECT_EQ(rig.pane.resultsTextSize(), c.bytes);
    EXPECT_EQ(rig.pane.sizePaneText(), c.text);
    EXPECT_EQ(rig.pane.sizePaneColor(), c.color);
    EXPECT_EQ(rig.pane.sizePaneToolTip(),
              c.toolTip ? u"Double-click here to clear the text in the \"Results\" window."_s : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SizeDisplay,
    ::testing::Values(SizeCase{"empty", 1, 0, u"Text Size: 0 Bytes"_s, green, false},
                      SizeCase{"one character", 1, 2, u"Text Size: 2 Bytes"_s, green, true},
                      SizeCase{"last size in bytes", 1, 99'998, u"Text Size: 99998 Bytes"_s, green, true},
                      SizeCase{"first size in megabytes", 1, 100'000, u"Text Size: 0.10 Mb"_s, green, true},
                      SizeCase{"last green", 5, 999'998, u"Text Size: 1.00 Mb"_s, green, true},
                      SizeCase{"first yellow", 5, 1'000'000, u"Text Size: 1.00 Mb"_s, yellow, true},
                      SizeCase{"last yellow", 5, 1'999'998, u"Text Size: 2.00 Mb"_s, yellow, true},
                      SizeCase{"first tomato", 5, 2'000'000, u"Text Size: 2.00 Mb"_s, tomato, true}),
    [](const ::testing::TestParamInfo<SizeCase> &testInfo) {
        std::string name = testInfo.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(SizeDisplay, RowsCountTheirCellsTextAndOneBreak)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    // " 1 " "127.0.0.1  " " 0 " " 64 " " 64 ": 25 characters, 4 tabs, and
    // the paragraph break.
    EXPECT_EQ(rig.pane.resultsTextSize(), 2 * (25 + 4 + 1));
}

TEST(SizeDisplay, SizeSignalOnEveryWrite)
{
    ResultsPaneRig rig;
    int emitted = 0;
    QObject::connect(&rig.pane, &CStatusViewPane::sizeChanged, [&] { ++emitted; });
    rig.writePingReply(1);
    rig.writePingReply(2);
    EXPECT_EQ(emitted, 2);
}

TEST(SizeDisplay, EditsOfTheUserAreCountedAtTheNextWrite)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    rig.writePingReply(2);
    const qint64 twoRows = rig.pane.resultsTextSize();

    // Delete the first row and its line break by hand, then write again.
    QTextCursor cursor(rig.document());
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
    cursor.removeSelectedText();
    rig.writer.AppendResult(u"ab}"_s, QString(), TextStyle::Plain);

    EXPECT_EQ(rig.pane.resultsTextSize(), twoRows / 2 + 4);
}

// The purge: at the limit nothing happens; one character more cuts the
// whole text to the clipboard and the display starts again from 0.
TEST(Purge, OneCharacterOverTheLimitCutsEverythingToTheClipboard)
{
    ResultsPaneRig rig;
    rig.pane.setPurgeLimitMB(1);
    writeCharacters(rig, 500'000);
    ASSERT_EQ(rig.pane.resultsTextSize(), 1'000'000);
    EXPECT_EQ(rig.pane.sizePaneColor(), yellow);
    const QString before = rig.pane.plainText();
    QGuiApplication::clipboard()->setText(u"old clipboard"_s);

    rig.writer.AppendResult(u"z}"_s, QString(), TextStyle::Plain);

    EXPECT_EQ(rig.pane.resultsTextSize(), 0);
    EXPECT_TRUE(rig.document()->isEmpty());
    EXPECT_EQ(rig.pane.sizePaneText(), u"Text Size: 0 Bytes"_s);
    EXPECT_EQ(rig.pane.sizePaneColor(), green);
    EXPECT_TRUE(rig.pane.sizePaneToolTip().isEmpty());
    const QString clipboard = QGuiApplication::clipboard()->text();
    EXPECT_EQ(clipboard.size(), 500'001);
    EXPECT_EQ(clipboard, before + u"z"_s);

    // Writing goes on in the emptied pane.
    rig.writePingReply(7);
    EXPECT_EQ(rig.pane.resultsTextSize(), 2 * (25 + 4 + 1));
}

// A burst of output (one batch of a worker's rows) refreshes the display
// once, at its end, to what it would show had it followed every write:
// the tooltip, which only a size below the yellow mark sets, included.
struct BurstCase {
    const char *name;
    int purgeLimitMB;
    qint64 before;   // characters written before the burst
    qint64 inBurst;  // characters written in it
};

void PrintTo(const BurstCase &c, std::ostream *out)
{
    *out << c.name;
}

class BurstSizeDisplay : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BurstSizeDisplay, ShownAtTheEndAsIfAfterEveryWrite)
{
    const BurstCase &c = GetParam();
    ResultsPaneRig burst;
    ResultsPaneRig everyWrite;
    for (ResultsPaneRig *rig : {&burst, &everyWrite}) {
        rig->pane.setPurgeLimitMB(c.purgeLimitMB);
        writeCharacters(*rig, c.before);
    }
    const QString textBefore = burst.pane.sizePaneText();

    burst.writer.holdLogEntries();
    writeCharacters(burst, c.inBurst);
    EXPECT_EQ(burst.pane.sizePaneText(), textBefore);
    burst.writer.writeHeldLogEntries();
    writeCharacters(everyWrite, c.inBurst);

    EXPECT_EQ(burst.pane.resultsTextSize(), everyWrite.pane.resultsTextSize());
    EXPECT_EQ(burst.pane.sizePaneText(), everyWrite.pane.sizePaneText());
    EXPECT_EQ(burst.pane.sizePaneColor(), everyWrite.pane.sizePaneColor());
    EXPECT_EQ(burst.pane.sizePaneToolTip(), everyWrite.pane.sizePaneToolTip());
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstSizeDisplay,
    ::testing::Values(BurstCase{"a few rows", 1, 40, 120},
                      BurstCase{"from empty past the yellow mark", 5, 0, 510'000},
                      BurstCase{"over the purge limit", 1, 495'000, 10'000}),
    [](const ::testing::TestParamInfo<BurstCase> &testInfo) {
        std::string name = testInfo.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(Purge, LimitIsClampedToOneToFive)
{
    CStatusViewPane pane;
    pane.setPurgeLimitMB(0);
    EXPECT_EQ(pane.purgeLimitMB(), 1);
    pane.setPurgeLimitMB(9);
    EXPECT_EQ(pane.purgeLimitMB(), 5);
}

} // namespace

namespace {

// Output written in a burst is counted at once and shown at the next
// screen refresh, in the order written.
TEST(HeldBackOutput, CountedAtOnceShownAtTheNextRefresh)
{
    ResultsPaneRig rig;
    rig.writePingReply(1);
    rig.writePingReply(2);
    EXPECT_EQ(rig.pane.resultsTextSize(), 2 * 2 * (25 + 4 + 1));
    EXPECT_TRUE(rig.pane.canSelectAll());
    EXPECT_TRUE(rig.pane.canPrint());

    QTextDocument *shown = rig.pane.textView()->document();
    EXPECT_TRUE(waitUntil([&] { return ResultsPaneRig::rowsOf(shown).size() == 2; }, 2000));
    EXPECT_EQ(rig.pane.resultsTextSize(), 2 * 2 * (25 + 4 + 1));
    EXPECT_EQ(rig.pane.plainText(), u" 1 \t127.0.0.1  \t 0 \t 64 \t 64 \n 2 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
}

// A flood is shown a slice at a time (the time budget here lets one
// fragment in per slice): the size counts everything written all along,
// and the rows come in the order written.
TEST(HeldBackOutput, ASliceAtATimeKeepsTheCountAndTheOrder)
{
    QTextDocument shown;
    ResultsDocument document(&shown);
    document.setFlushScheduler([] {});
    const QString reply = loadString(StringId::PingReplyRow);
    for (quint32 sequence = 1; sequence <= 3; ++sequence)
        document.appendRtf(rtfTo8Bit(formatString(reply, {sequence, u"127.0.0.1", quint32(0), quint32(64), quint32(64)})),
                           std::nullopt);
    const qint64 written = document.textSize();
    EXPECT_EQ(written, 3 * 2 * (25 + 4 + 1));

    for (int slice = 1; slice <= 3; ++slice) {
        EXPECT_EQ(document.flush(0), slice < 3) << "slice " << slice;
        EXPECT_EQ(ResultsPaneRig::rowsOf(&shown).size(), slice);
        EXPECT_EQ(document.textSize(), written) << "slice " << slice;
    }
    EXPECT_EQ(ResultsDocument::text(&shown, 0, shown.characterCount()),
              u" 1 \t127.0.0.1  \t 0 \t 64 \t 64 \n 2 \t127.0.0.1  \t 0 \t 64 \t 64 \n"
              u" 3 \t127.0.0.1  \t 0 \t 64 \t 64 \n"_s);
}

// Written faster than one refresh shows, the rows still all arrive
// without another write to bring them.
TEST(HeldBackOutput, AFloodIsShownToItsLastRow)
{
    ResultsPaneRig rig;
    constexpr int rows = 2000;
    for (quint32 sequence = 1; sequence <= rows; ++sequence)
        rig.writePingReply(sequence);
    QTextDocument *shown = rig.pane.textView()->document();
    EXPECT_TRUE(waitUntil([&] { return ResultsPaneRig::rowsOf(shown).size() == rows; }, 20000));
}

// A row after an unfinished line starts a line of its own; the break it
// adds is counted before it is shown.
TEST(HeldBackOutput, RowAfterAnUnfinishedLineCountsItsBreak)
{
    ResultsPaneRig rig;
    rig.writer.AppendResult(u"abc}"_s, QString(), TextStyle::Plain);
    rig.writePingReply(1);
    const qint64 counted = rig.pane.resultsTextSize();
    rig.document();
    EXPECT_EQ(rig.pane.resultsTextSize(), counted);
    EXPECT_EQ(counted, 2 * (3 + 1 + 25 + 4 + 1));
}

} // namespace
