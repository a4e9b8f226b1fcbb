#pragma once

#include "output/ResultWriter.h"
#include "output/ResultsRowObject.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ResultLines.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/results/ResultsTextView.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// A shown Results pane with a result writer on it, as the frame wires them,
// and a fixed clock for the start lines.
struct ResultsPaneRig {
    ResultsPaneRig()
    {
        pane.resize(820, 560);
        pane.show();
        QApplication::processEvents();
    }

    // The view's document, with the output held back for the next screen
    // refresh inserted.
    QTextDocument *document() const
    {
        pane.flushPendingOutput();
        return pane.textView()->document();
    }

    // Writes a ping of `echoes` packets as the ping worker does: start line,
    // header row (style 5), a reply to each echo but the last, which times
    // out (style 9), the success line (style 2) and the statistics.
    void writePingRun(quint32 echoes = 5)
    {
        writer.AppendStamped(formatString(loadString(StringId::StartPingLine), {u"127.0.0.1", u"%s"}));
        writer.AppendResult(loadString(StringId::PingHeaderRow), QString(), TextStyle::TableHeader);
        for (quint32 sequence = 1; sequence < echoes; ++sequence)
            writePingReply(sequence);
        writer.AppendResult(formatString(loadString(StringId::PingFailureRow),
                                         {echoes, loadString(StringBlock::IpStatusBase + 10)}),
                            QString(), TextStyle::FailedEcho);
        writer.AppendResult(loadString(StringId::RtfPingSuccessful), QString(), TextStyle::Heading);
        writer.AppendResult(
            formatString(loadString(StringId::PingLossLine), {echoes - 1, echoes, 100.0 / echoes, u"%"}),
            QString(), TextStyle::Plain);
        writer.AppendResult(formatString(loadString(StringId::PingRttLine), {qint32(1), qint32(0), qint32(0)}),
                            QString(), TextStyle::Plain);
    }

    void writePingReply(quint32 sequence)
    {
        writer.AppendResult(formatString(loadString(StringId::PingReplyRow),
                                         {sequence, u"127.0.0.1", quint32(0), quint32(64), quint32(64)}),
                            QString(), TextStyle::Plain);
    }

    // The table rows shown, in document order.
    QList<ResultsRowObject::PlacedRow> rows() const { return rowsOf(document()); }

    // The table rows in `document` as it stands, nothing flushed.
    static QList<ResultsRowObject::PlacedRow> rowsOf(const QTextDocument *document)
    {
        QList<ResultsRowObject::PlacedRow> rows;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            rows += ResultsRowObject::rowsIn(block);
        return rows;
    }

    // The view's cursor rectangle (the line) at a row's object.
    QRect lineRect(const ResultsRowObject::PlacedRow &row) const
    {
        QTextCursor cursor(document());
        cursor.setPosition(row.position);
        return pane.textView()->cursorRect(cursor);
    }

    // The viewport point `dx` pixels into the text of a row's cell.
    QPoint pointInRow(int rowIndex, int cellLeftTwips, int dx) const
    {
        const QRect line = lineRect(rows().at(rowIndex));
        const int dpi = pane.textView()->viewport()->logicalDpiX();
        return QPoint(line.left() + cellLeftTwips * dpi / 1440 + dx, line.center().y());
    }

    CStatusViewPane pane;
    ResultWriter writer{pane.resultsSink(), nullptr, &ResultLines::fixedNow};
};
