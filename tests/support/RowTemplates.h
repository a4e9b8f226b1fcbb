/*
 * Holds RTF table rows and report lines as constants and turns them into the bytes a reader
 * parses. A test puts sample values into a template with fill(), or builds a link row with
 * nameRow(), and passes the result to asReceived(). Apart from nameLink5024, each template closes
 * one brace more than it opens; asReceived() supplies the missing opening brace, so a fragment is
 * complete RTF only after that step.
 */
#pragma once

#include "output/RtfEscape.h"

#include <QString>
#include <QStringList>

// Copies of the program's row templates as the writer receives them, so the
// reader is tested against the real output. fill() formats one with sample
// values the way the senders do (each %u, %d or %s in order).
namespace RowTemplates {

// Each \cellx sets the right edge of a cell. The five edges here (1000, 3000, 4000, 5000, 7000)
// are the same in reply5001, which keeps titles and values in line. There is no placeholder to
// fill.
inline const QString header5500 = QStringLiteral(
    R"({\colortbl;\red160\green160\blue160;}\trowd \clcbpat1\clbrdrt\brdrw15\brdrs \clbrdrl\brdrw15\brdrs \clbrdrb\brdrw15\brdrs \clbrdrr\brdrw15\brdrs\cellx1000 \clcbpat1\clbrdrt\brdrw15\brdrs \clbrdrl\brdrw15\brdrs \clbrdrb\brdrw15\brdrs \clbrdrr\brdrw15\brdrs\cellx3000 \clcbpat1\clbrdrt\brdrw15\brdrs \clbrdrl\brdrw15\brdrs \clbrdrb\brdrw15\brdrs \clbrdrr\brdrw15\brdrs\cellx4000 \clcbpat1\clbrdrt\brdrw15\brdrs \clbrdrl\brdrw15\brdrs \clbrdrb\brdrw15\brdrs \clbrdrr\brdrw15\brdrs\cellx5000 \clcbpat1\clbrdrt\brdrw15\brdrs \clbrdrl\brdrw15\brdrs \clbrdrb\brdrw15\brdrs \clbrdrr\brdrw15\brdrs\cellx7000 \pard\intbl {\b  Ping #} \cell \pard\intbl {\b  IP Address} \cell \pard\intbl {\b  RTT(ms)} \cell \pard\intbl {\b  TTL} \cell \pard\intbl {\b  Bytes Received} \cell \row \pard })");

inline const QString reply5001 = QStringLiteral(
    R"(\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx1000 \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx3000 \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx4000 \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx5000 \clbrdrt\brdrw10\brdrs \clbrdrr\brdrw10\brdrs\clbrdrb\brdrw10\brdrs\cellx7000 \pard\intbl  %u \cell \pard\intbl %s  \cell \pard\intbl  %u \cell \pard\intbl  %u \cell \pard\intbl  %u \cell \row \pard })");

// A single cell as wide as the whole reply row, up to 7000. \cf1 picks the first colour of the
// row's own table, blue.
inline const QString returnedData5002 = QStringLiteral(
    R"({\colortbl;\red0\green0\blue255;}\trowd \clbrdrl\brdrw10\brdrs\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\clbrdrr\brdrw10\brdrs\cellx7000 \pard\intbl {Returned Data:  \cf1 %s}\cell \row \pard })");

// Takes four values, because the percent sign is one of them: "3", "4", "25.0" and "%" give "3 of
// 4 packets returned successfully : 25.0% PACKET LOSS".
inline const QString loss5003 = QStringLiteral(
    R"({%u of %u packets returned successfully : %.1f%s PACKET LOSS} \par })");

// Two cells only: the number keeps its column, and the message runs from 1000 to 7000 across the
// other four. \clcbpat1 paints both red.
inline const QString failedEcho5012 = QStringLiteral(
    R"({\colortbl;\red255\green0\blue0;}\trowd \clcbpat1\clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx1000 \clcbpat1\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\clbrdrr\brdrw10\brdrs\cellx7000 \pard\intbl  {%u} \cell  {%s} \cell \row \pard })");

// The colour table has grey as 1 and red as 2, so \cf1 writes the last cell in grey.
inline const QString hopNoName5007 = QStringLiteral(
    R"({\colortbl;\red160\green160\blue160;\red255\green0\blue0;}\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx1000\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx3000 \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx4000 \clbrdrt\brdrw10\brdrs \clbrdrr\brdrw10\brdrs\clbrdrb\brdrw10\brdrs \cellx9000 \pard\intbl { %u}\cell { %s}\cell { %u}\cell {\cf1  %s}\cell \row \pard })");

inline const QString hopName5008 = QStringLiteral(
    R"(\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx1000\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx3000 \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx4000 \clcbpat2\clbrdrt\brdrw10\brdrs \clbrdrr\brdrw10\brdrs\clbrdrb\brdrw10\brdrs \cellx9000 \pard\intbl { %u}\cell { %s}\cell { %u}\cell { %s}\cell \row \pard })");

// Ends at 4000 after three cells, without the wide fourth cell of hopNoName5007 and hopName5008.
inline const QString hop5009 = QStringLiteral(
    R"(\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx1000\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \cellx3000 \clbrdrt\brdrw10\brdrs \clbrdrr\brdrw10\brdrs\clbrdrb\brdrw10\brdrs \cellx4000 \pard\intbl { %u}\cell { %s}\cell { %u}\cell \row \pard})");

inline const QString hopFailed5010 = QStringLiteral(
    R"({\colortbl;\red255\green0\blue0;}\trowd \clcbpat1\clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx1000 \clcbpat1\clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs \clbrdrr\brdrw10\brdrs\cellx4000 \pard\intbl  %u \cell  %s \cell \row \pard })");

inline const QString addressFirst5021 = QStringLiteral(
    R"(\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx1500 \clbrdrr\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrl\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx5000 \pard\intbl { %s} \cell  {  %s} \cell  \row \pard })");

// The first cell has left and bottom lines but no top line, so it closes a label column that is
// open above.
inline const QString addressMore5022 = QStringLiteral(
    R"(\trowd \clbrdrb\brdrw10\brdrs\clbrdrl\brdrw10\brdrs \cellx1500\clbrdrb\brdrw10\brdrs\clbrdrl\brdrw10\brdrs\clbrdrr\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx5000 \pard\intbl { %s} \cell  {  %s} \cell  \row \pard })");

// The first cell has only a left line, so it stays open above and below, unlike the one in
// addressMore5022.
inline const QString addressMore5023 = QStringLiteral(
    R"(\trowd \clbrdrl\brdrw10\brdrs \cellx1500 \clbrdrl\brdrw10\brdrs\clbrdrr\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx5000 \pard\intbl { %s} \cell  {  %s} \cell  \row \pard })");

// Not a row but the content of a cell, with balanced braces. It has no colour table, so \cf1
// depends on the one in the row around it, as linkRow5025 provides.
inline const QString nameLink5024 = QStringLiteral(
    R"({\field{\*\fldinst{HYPERLINK http://%s }}{\fldrslt{\cf1\ul %s}}})");

inline const QString linkRow5025 = QStringLiteral(
    R"({\colortbl;\red0\green0\blue255;}\trowd \clbrdrl\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx1500 \clbrdrr\brdrw10\brdrs \clbrdrt\brdrw10\brdrs \clbrdrl\brdrw10\brdrs \clbrdrb\brdrw10\brdrs\cellx5000 \pard\intbl { %s} \cell  {\cf1  %s} \cell  \row \pard })");

// Replaces each printf placeholder (%u, %d, %s, %.1f) in order.
inline QString fill(const QString &templ, const QStringList &values)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        // Once the values are used up, later placeholders stay in the text as they are; surplus
        // values are ignored.
        if (templ[i] == u'%' && i + 1 < templ.size() && next < values.size()) {
            qsizetype end = i + 1;
            // Skips a precision such as the ".1" in "%.1f", so that end stops on the conversion
            // letter.
            while (end < templ.size() && (templ[end] == u'.' || templ[end].isDigit()))
                ++end;
            const QChar kind = end < templ.size() ? templ[end] : QChar();
            if (kind == u'u' || kind == u'd' || kind == u's' || kind == u'f') {
                // The value goes straight to the output and is not scanned again, so a percent
                // sign inside it cannot use up the next value.
                out += values[next++];
                // The loop's own ++i then steps past the conversion letter.
                i = end;
                continue;
            }
        }
        // Also reached by a percent sign that starts no known placeholder, which is kept as plain
        // text.
        out += templ[i];
    }
    return out;
}

// A lookup report row naming `name` (already escaped) as a link.
inline QString nameRow(const QString &label, const QString &name)
{
    // The link is filled first, with the name as both target and visible text, and then goes into
    // the row as one finished value.
    return fill(linkRow5025, {label, fill(nameLink5024, {name, name})});
}

// The fragment as the Results view receives it from the writer.
inline QByteArray asReceived(const QString &fragment)
{
    // The group opened here is closed by the extra brace at the end of the fragment.
    return rtfTo8Bit(QStringLiteral("{\\rtf1 ") + fragment);
}

} // namespace RowTemplates
