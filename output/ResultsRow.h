#pragma once

#include "output/RtfReader.h"
#include "output/TextStyle.h"

#include <QList>
#include <QMetaType>
#include <QRgb>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

// One table row of the Results view as it was written: its cells' text,
// widths, shading and borders, the looks and links of its text, and the
// writer's style in force when it arrived (styles 5 and 9 colour whole
// rows). Immutable once built; the row object of the document shares it.
// Kept compact: one string for all cells, and everything else (flat lists
// of cells and runs, links, style) in a shape shared with an earlier row
// that has the same one, as the rows of one table mostly have. A pane at
// its purge limit holds tens of thousands of rows.
class ResultsRow {
public:
    // A stretch of one cell's text with one look.
    struct Run {
        int start = 0; // in the row's text
        int length = 0;
        bool bold = false;
        bool underline = false;
        bool hasColor = false;
        bool hasBackground = false;
        QRgb color = 0;
        QRgb background = 0;
        int link = -1; // index of the link target, -1 for none

        bool operator==(const Run &) const = default;
    };

    struct Cell {
        int rightEdgeTwips = 0; // \cellx: right edge from the row's left edge
        bool shaded = false;    // \clcbpat
        QRgb shading = 0;
        RtfBorders borders;
        int textStart = 0;
        int textLength = 0;
        int firstRun = 0;
        int runCount = 0;

        bool operator==(const Cell &) const = default;
    };

    ResultsRow(const QList<RtfCell> &cells, const std::optional<TextStyleFormat> &style);

    const QList<Cell> &cells() const { return m_shape->cells; }
    const QList<Run> &runs() const { return m_shape->runs; }
    const std::optional<TextStyleFormat> &style() const { return m_shape->style; }

    QString cellText(const Cell &cell) const { return m_text.mid(cell.textStart, cell.textLength); }
    QString runText(const Run &run) const { return m_text.mid(run.start, run.length); }
    QStringView runTextView(const Run &run) const { return QStringView(m_text).mid(run.start, run.length); }
    QString link(const Run &run) const { return run.link < 0 ? QString() : m_shape->links.value(run.link); }

    // The cells' texts separated by tabs: what Copy gives for the row.
    QString text() const;

    // The length of text() for a row of these cells, without building it.
    static qsizetype textLength(const QList<RtfCell> &cells);

    // All of a row but its text.
    struct Shape {
        QList<Cell> cells;
        QList<Run> runs;
        QStringList links;
        std::optional<TextStyleFormat> style;

        bool operator==(const Shape &) const = default;
    };

private:
    QString m_text; // the cells' texts separated by tabs
    std::shared_ptr<const Shape> m_shape;
};

using ResultsRowPointer = QSharedPointer<const ResultsRow>;
Q_DECLARE_METATYPE(ResultsRowPointer)
