#pragma once

#include "output/ResultsRow.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextLayout;

// The geometry of one Results row on one paint device: cell edges from the
// \cellx twips at the device's resolution, each cell's text laid out and
// wrapped at the cell's width, the row's height. Used to size, paint and
// hit-test the row's inline object, on screen and on the printer alike.
// The row must outlive the layout.
class ResultsRowLayout {
public:
    // `device` gives the resolution and font metrics; null means the screen.
    ResultsRowLayout(const ResultsRow &row, const QFont &font, QPaintDevice *device);
    ~ResultsRowLayout();
    ResultsRowLayout(const ResultsRowLayout &) = delete;
    ResultsRowLayout &operator=(const ResultsRowLayout &) = delete;

    QSizeF size() const { return m_size; }

    // The size alone, as size() would give it, without laying the text out
    // where a cell's text plainly fits on one line (the common case, and
    // the one the document layout asks for with every appended row).
    static QSizeF measure(const ResultsRow &row, const QFont &font, QPaintDevice *device);

    // Paints the row with its top-left corner at `origin`. `above` is the
    // row drawn right above it, if any: where its bottom border runs, this
    // row draws no top border, so stacked rows read as one table.
    void draw(QPainter *painter, const QPointF &origin, const ResultsRow *above) const;

    // The link target of the text at `point` (relative to the row's
    // top-left), or an empty string.
    QString linkAt(const QPointF &point) const;

    // Twips to device pixels at `dpi`.
    static int toPixels(int twips, int dpi);

private:
    struct Span {
        int left = 0;
        int right = 0;
    };
    struct LaidOutCell {
        Span span;
        std::shared_ptr<const QTextLayout> text;
    };
    struct Metrics;

    static QList<Span> cellSpans(const ResultsRow &row, int dpiX);
    static QFont baseFont(const ResultsRow &row, const QFont &font, QPaintDevice *device);
    static qreal cellTextWidth(const Metrics &metrics, const ResultsRow &row, const ResultsRow::Cell &cell);
    // The cell's text laid out at `width`; cells of the same text, looks,
    // font, device and width share one layout (the rows of a table repeat
    // most of their cells), so a newly shown row shapes little text.
    static std::shared_ptr<const QTextLayout> layOut(const ResultsRow &row, const ResultsRow::Cell &cell,
                                                     const QFont &base, QPaintDevice *device, qreal width);
    int borderPixels(int twips, int dpi) const;

    const ResultsRow &m_row;
    int m_dpiX = 96;
    int m_dpiY = 96;
    QSizeF m_size;
    int m_padX = 0;
    int m_padY = 0;
    std::vector<LaidOutCell> m_cells;
};
