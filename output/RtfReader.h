#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A reader for the RTF subset the program writes into the Results view and
// the log: groups, \par, \pard, \b, \ul, \plain, colour tables with \cf, \cb
// and \highlight, table rows (\trowd, \cellx, \clcbpat, \clbrdrl/t/r/b with
// \brdrw, \intbl, \cell, \row), HYPERLINK fields, \'hh and \u escapes.
// Unknown control words are ignored; \* destinations, font tables, style
// sheets, info and pictures are skipped. It turns a fragment into a neutral
// model that the views render; it never throws, always terminates and its
// output is at most proportional to its input, whatever the bytes.

// One stretch of text with one look. Colours not set are the view's own.
struct RtfRun {
    QString text;
    bool bold = false;
    bool underline = false;
    std::optional<QColor> color;
    std::optional<QColor> background;
    QString link; // target of the HYPERLINK field the text is the result of

    bool sameLook(const RtfRun &other) const;
};

// Border widths of a table cell in twips; 0 = no border on that side.
struct RtfBorders {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const RtfBorders &) const = default;
};

struct RtfCell {
    int rightEdgeTwips = 0; // \cellx: right edge from the row's left edge
    std::optional<QColor> shading; // \clcbpat
    RtfBorders borders;
    QList<RtfRun> runs;

    QString text() const;
};

struct RtfBlock {
    enum class Kind { Paragraph, TableRow };

    Kind kind = Kind::Paragraph;
    QList<RtfRun> runs; // Paragraph
    // Paragraph: true when a \par ended it. Trailing text without one stays
    // open: it continues the line the next fragment writes to.
    bool ended = true;
    QList<RtfCell> cells; // TableRow

    QString text() const; // a paragraph's text
};

// Reads one RTF text (8-bit, as the result writer hands it over: ASCII with
// \u escapes; other bytes are taken as Windows-1252).
QList<RtfBlock> readRtf(QByteArrayView rtf8bit);
