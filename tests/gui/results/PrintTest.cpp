#include "PrintedText.h"
#include "ResultsPaneRig.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Prints the pane to a PDF file and reads its text layer back with
// pdftotext (poppler-utils).
class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!canReadPrintedText())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        rig.writePingRun();
    }

    QString printed(bool selectionOnly) { return printedText(rig.pane, selectionOnly, dir); }

    QTemporaryDir dir;
    ResultsPaneRig rig;
};

TEST_F(PrintToPdf, WholeTextWithTheTableRows)
{
    const QString text = printed(false);
    for (const QString &expected : {u"Starting ping to 127.0.0.1 - Mar 05, 2026 07:08:09"_s, u"Ping #"_s,
                                    u"IP Address"_s, u"Bytes Received"_s, u"127.0.0.1"_s, u"TIMED OUT"_s,
                                    u"Ping Successful"_s, u"4 of 5 packets returned successfully"_s,
                                    u"Maximum/ Minimum/Average: 1/0/0"_s}) {
        // simplified() reduces each run of blanks to one, since -layout pads the text to keep its
        // columns.
        EXPECT_TRUE(text.simplified().contains(expected.simplified())) << expected.toStdString() << "\n---\n"
                                                                      << text.toStdString();
    }
    // Each reply row's cells come out on one line, in order.
    EXPECT_TRUE(text.contains(QRegularExpression(u"3\\s+127\\.0\\.0\\.1\\s+0\\s+64\\s+64"_s))) << text.toStdString();
}

TEST_F(PrintToPdf, SelectionOnly)
{
    // find() returns a cursor with the match selected, so setting it on the view makes the
    // selection to print.
    const QTextCursor found = rig.document()->find(u"Ping Successful"_s);
    ASSERT_FALSE(found.isNull());
    rig.pane.textView()->setTextCursor(found);

    const QString text = printed(true);
    EXPECT_TRUE(text.contains(u"Ping Successful"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Ping #"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"PACKET LOSS"_s)) << text.toStdString();
}

TEST_F(PrintToPdf, ManyRowsRunOverSeveralPages)
{
    // SetUp has already written sequences 1 to 5, the fifth as a timeout.
    for (quint32 sequence = 6; sequence <= 150; ++sequence)
        rig.writePingReply(sequence);
    const QString text = printed(false);
    EXPECT_GE(text.count(u'\f'), 2); // pdftotext ends each page with a form feed
    // Every row once: none lost or repeated at a page break.
    for (int sequence = 1; sequence <= 150; ++sequence) {
        // The leading group keeps row 5 from matching inside "15", and the address after the
        // number keeps the 64s of the TTL and size columns from counting as row 64.
        const QRegularExpression row(u"(^|\\s)%1\\s+(127\\.0\\.0\\.1|TIMED OUT)"_s.arg(sequence));
        EXPECT_EQ(text.count(row), 1) << "row " << sequence;
    }
}

} // namespace
