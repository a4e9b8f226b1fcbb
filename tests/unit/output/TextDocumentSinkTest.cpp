/*
 * Sends result fragments through a ResultWriter into a TextDocumentSink and reads the outcome back
 * from the QTextDocument. The writer receives a text, a value for its %s and a style number; the
 * tests then look at the paragraphs and character formats that arrived. Each test gets a fresh
 * document, sink and writer from the fixture. Within a test the order of the appends matters,
 * because an unfinished line is continued by the next one.
 */
#include "output/ResultWriter.h"
#include "output/TextDocumentSink.h"

#include "tests/support/RowTemplates.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace RowTemplates;

namespace {

class TextDocumentSinkTest : public ::testing::Test {
protected:
    // Declared before the sink and the writer, which refer to it directly or through each other.
    // Members are destroyed in reverse order, so the document goes last.
    QTextDocument document;
    TextDocumentSink sink{&document};
    // The fixed clock makes stamped lines predictable: they always read "Mar 05, 2026  07:08:09".
    ResultWriter writer{sink, nullptr, [] { return QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)); }};

    // A finished paragraph leaves an empty block behind it for the next text, which is why the
    // expected lists end with an empty string.
    QStringList blockTexts() const
    {
        QStringList texts;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            texts += block.text();
        return texts;
    }

    // The format of the character at `offset` within the first occurrence
    // of `text`.
    QTextCharFormat formatOf(const QString &text, int offset = 0) const
    {
        const QTextCursor found = document.find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        // QTextCursor takes a non-const document, but this cursor only reads, so the cast changes
        // nothing.
        QTextCursor at(const_cast<QTextDocument *>(&document));
        at.setPosition(found.selectionStart() + offset + 1); // format of the char before
        return at.charFormat();
    }
};

TEST_F(TextDocumentSinkTest, UndoIsOffAndAnEmptyDocumentMeasuresZero)
{
    EXPECT_FALSE(document.isUndoRedoEnabled());
    // Even an empty QTextDocument has one block and a character count of 1. The expected zero
    // means that this last separator is not counted.
    sink.UpdateResultsSize();
    EXPECT_EQ(sink.textSize(), 0);
}

TEST_F(TextDocumentSinkTest, StartLineBecomesABlankParagraphThenBoldText)
{
    writer.AppendStamped(u"Starting ping to x - %s"_s);

    EXPECT_EQ(blockTexts(), QStringList({u" "_s, u"Starting ping to x - Mar 05, 2026  07:08:09 "_s, QString()}));
    EXPECT_EQ(formatOf(u"Starting"_s).fontWeight(), QFont::Bold);
}

TEST_F(TextDocumentSinkTest, ParagraphsAndMeasure)
{
    // The first call ends its line and the second leaves its line open. The third adds to it: 4
    // characters of "open", 10 of " continued" and the blank before \par make the 15 counted
    // below.
    writer.AppendResult(u"{first} \\par }"_s, QString(), 0);
    writer.AppendResult(u"{open}"_s, QString(), 0);
    writer.AppendResult(u"{ continued} \\par }"_s, QString(), 0);

    // A fragment without \par continues the line the next one writes to.
    EXPECT_EQ(blockTexts(), QStringList({u"first "_s, u"open continued "_s, QString()}));
    // "first " + break + "open continued " + break
    EXPECT_EQ(sink.textSize(), 6 + 1 + 15 + 1);
}

TEST_F(TextDocumentSinkTest, StyleIsTheBaseFormat)
{
    writer.AppendResult(u"{Ping Successful} \\par }"_s, QString(), 2);
    writer.AppendResult(u"{Ping canceled} \\par }"_s, QString(), 3);
    writer.AppendResult(u"{plain} \\par }"_s, QString(), 0);

    const QTextCharFormat success = formatOf(u"Ping Successful"_s);
    EXPECT_EQ(success.fontWeight(), QFont::Bold);
    EXPECT_EQ(success.foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(success.background().color(), QColor(255, 255, 255));

    const QTextCharFormat canceled = formatOf(u"Ping canceled"_s);
    EXPECT_EQ(canceled.fontWeight(), QFont::Bold);
    EXPECT_EQ(canceled.foreground().color(), QColor(255, 0, 0));

    // Style 0 starts from the defaults, not from the previous line's look.
    const QTextCharFormat plain = formatOf(u"plain"_s);
    EXPECT_NE(plain.fontWeight(), QFont::Bold);
    // The brushes must be absent, not merely black and white, so that the view's own palette
    // applies.
    EXPECT_FALSE(plain.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(plain.hasProperty(QTextFormat::BackgroundBrush));
}

TEST_F(TextDocumentSinkTest, RowIsOneTabSeparatedParagraph)
{
    writer.AppendResult(header5500, QString(), 5);
    writer.AppendResult(fill(reply5001, {u"1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s}), QString(), 0);

    const QStringList texts = blockTexts();
    // Two rows and the empty block after them.
    ASSERT_EQ(texts.size(), 3);
    // Five parts mean four tabs: they stand between the cells, with none after the last.
    EXPECT_EQ(texts[0].split(u'\t').size(), 5);
    QStringList cells;
    for (const QString &cell : texts[1].split(u'\t'))
        cells += cell.trimmed();
    EXPECT_EQ(cells, QStringList({u"1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s}));

    const QTextCharFormat header = formatOf(u"IP Address"_s);
    EXPECT_EQ(header.fontWeight(), QFont::Bold);
    // A row is plain text here and not a QTextTable, so the cell's shading has to appear as the
    // background of its characters.
    EXPECT_EQ(header.background().color(), QColor(160, 160, 160));
}

TEST_F(TextDocumentSinkTest, FailedEchoCellsKeepTheirShading)
{
    writer.AppendResult(fill(failedEcho5012, {u"3"_s, u"TIMED OUT"_s}), QString(), 9);

    const QTextCharFormat status = formatOf(u"TIMED OUT"_s);
    EXPECT_EQ(status.foreground().color(), QColor(255, 255, 255));
    // The red is the cell's own shading, which the line's style must not replace.
    EXPECT_EQ(status.background().color(), QColor(255, 0, 0));
}

TEST_F(TextDocumentSinkTest, CellShadingShowsWithoutAStyle)
{
    // Style 0 sets no background, so the red can come only from the cell.
    writer.AppendResult(fill(hopFailed5010, {u"5"_s, u"TIMED OUT"_s}), QString(), 0);

    EXPECT_EQ(formatOf(u"TIMED OUT"_s).background().color(), QColor(255, 0, 0));
}

TEST_F(TextDocumentSinkTest, LinkBecomesAnAnchor)
{
    const QString link = fill(nameLink5024, {u"host.test"_s, u"host.test"_s});
    writer.AppendResult(fill(linkRow5025, {u"Official Name:"_s, link}), QString(), 0);

    const QTextCharFormat name = formatOf(u"host.test"_s);
    EXPECT_TRUE(name.isAnchor());
    EXPECT_EQ(name.anchorHref(), u"http://host.test"_s);
    EXPECT_TRUE(name.fontUnderline());
    EXPECT_EQ(name.foreground().color(), QColor(0, 0, 255));
    // The label shares the paragraph with the link but must not become part of the anchor.
    EXPECT_FALSE(formatOf(u"Official Name:"_s).isAnchor());
}

TEST_F(TextDocumentSinkTest, NonAsciiArrivesIntact)
{
    // U+1F600 takes two UTF-16 units, so this also checks that a surrogate pair survives the way
    // through RTF.
    writer.AppendResult(u"{%s} \\par }"_s, u"Grüße \U0001F600"_s, 0);

    EXPECT_EQ(blockTexts().value(0), u"Grüße \U0001F600 "_s);
}

} // namespace
