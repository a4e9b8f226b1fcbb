/*
 * Turns a row's cell edges in twips and its formatted runs into pixel spans and wrapped text, then
 * paints them or finds the link under a point. measure() and the constructor share their steps:
 * baseFont() picks the font, cellSpans() the edges and layOut() wraps the text, which measure()
 * skips where summed character advances prove one line enough. The constructor takes its height
 * from measure() and keeps spans and layouts for draw() and linkAt(), which apply the same
 * padding. Font metrics and finished text layouts sit in static caches that outlive a single row.
 * Changes to font, padding or width must reach both measure() and the constructor, or text and
 * height disagree.
 */
#include "output/ResultsRowLayout.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A cell without a usable \cellx (missing, or not right of the cell before
// it) gets this width, so malformed rows still show their text.
constexpr int defaultCellTwips = 1000;
// Room between a cell's borders and its text; the templates pad the texts
// with blanks themselves.
constexpr int paddingXTwips = 15;
constexpr int paddingYTwips = 30;

const QColor borderColor(0, 0, 0);
const QColor linkColor(0, 0, 255);

// Without a device the primary screen decides, and 96 stands in when there is no screen either, so
// callers get a usable resolution from a null device.
int deviceDpiX(QPaintDevice *device)
{
    if (device)
        return device->logicalDpiX();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

int deviceDpiY(QPaintDevice *device)
{
    if (device)
        return device->logicalDpiY();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The run's own colour wins, then link blue, then the row style's foreground, then black. Bold
// adds up: either the run or the row's style is enough. A link is underlined even if its run does
// not ask for it. Whatever is read here must also go into the key in layOut(), or cells of
// different looks would share one layout.
QTextCharFormat runFormat(const ResultsRow &row, const ResultsRow::Run &run)
{
    const std::optional<TextStyleFormat> &style = row.style();
    QTextCharFormat format;
    format.setFontWeight(run.bold || (style && style->bold) ? QFont::Bold : QFont::Normal);
    const bool link = run.link >= 0;
    if (run.underline || link)
        format.setFontUnderline(true);
    if (run.hasColor)
        format.setForeground(QColor::fromRgb(run.color));
    else if (link)
        format.setForeground(linkColor);
    else
        format.setForeground(style ? style->foreground : QColor(0, 0, 0));
    if (run.hasBackground)
        format.setBackground(QColor::fromRgb(run.background));
    return format;
}

} // namespace

// Adding 720, half of the 1440 twips in an inch, rounds to the nearest pixel: at 96 dpi 15 twips
// give 2160 / 1440 = 1 and 1000 give 96720 / 1440 = 67. The 64-bit product cannot overflow where
// an int one might.
int ResultsRowLayout::toPixels(int twips, int dpi)
{
    return static_cast<int>((static_cast<qint64>(twips) * dpi + 720) / 1440);
}

QList<ResultsRowLayout::Span> ResultsRowLayout::cellSpans(const ResultsRow &row, int dpiX)
{
    QList<Span> spans;
    spans.reserve(row.cells().size());
    int leftTwips = 0;
    for (const ResultsRow::Cell &cell : row.cells()) {
        // With right edges 1000, 900, 3000 the second is not right of 1000, so it becomes 2000 and
        // the third stays 3000. At 96 dpi the spans are 0-67, 67-133 and 133-200.
        const int rightTwips = cell.rightEdgeTwips > leftTwips ? cell.rightEdgeTwips : leftTwips + defaultCellTwips;
        spans.append(Span{toPixels(leftTwips, dpiX), toPixels(rightTwips, dpiX)});
        // The next cell starts from the twips, not from the rounded pixels, so rounding errors do
        // not add up along the row and neighbours share exactly the same pixel edge.
        leftTwips = rightTwips;
    }
    return spans;
}

QFont ResultsRowLayout::baseFont(const ResultsRow &row, const QFont &font, QPaintDevice *device)
{
    // Tying the font to the device makes a size in points come out at that device's resolution,
    // for example on a printer.
    QFont base = device ? QFont(font, device) : font;
    if (row.style() && row.style()->bold)
        base.setWeight(QFont::Bold);
    return base;
}

// Zero or negative twips mean no border. At 96 dpi 5 twips would round to 0 and are raised to 1.
int ResultsRowLayout::borderPixels(int twips, int dpi) const
{
    // A declared border is never thinner than one device pixel.
    return twips <= 0 ? 0 : std::max(1, toPixels(twips, dpi));
}

// Advances of the Latin-1 characters in the regular and the bold face of
// the row's font, kept per font and resolution (UI thread only).
struct ResultsRowLayout::Metrics {
    using Advances = std::array<qreal, 256>;

    // The metrics of the fonts asked for lately: every appended row asks,
    // and loading them costs more than measuring the row.
    static const Metrics &of(const QFont &base, QPaintDevice *device, int dpi)
    {
        struct Entry {
            QFont font;
            QPaintDevice *device;
            int dpi;
            // Held by pointer so that the metrics stay put while entries are swapped or the vector
            // grows. A reference from of() is good until its entry is dropped, so use it before
            // asking for other fonts.
            std::unique_ptr<Metrics> metrics;
        };
        static std::vector<Entry> recent;
        // A copy of the font asked for last is found without comparing
        // every attribute.
        if (!recent.empty() && recent.back().device == device && recent.back().dpi == dpi
            && recent.back().font.isCopyOf(base))
            return *recent.back().metrics;
        for (Entry &entry : recent) {
            if (entry.device == device && entry.dpi == dpi && entry.font == base) {
                // The entry found trades places with the last one, which makes the age order only
                // approximate: after A, B, C a request for A leaves C, B, A, and C is then the
                // first to go.
                std::swap(entry, recent.back());
                // An equal font need not be a copy of the stored one. Storing the caller's font
                // lets its next request succeed in the quick isCopyOf() test.
                recent.back().font = base;
                return *recent.back().metrics;
            }
        }
        constexpr size_t kept = 8;
        if (recent.size() == kept)
            recent.erase(recent.begin());
        recent.push_back(Entry{base, device, dpi, std::make_unique<Metrics>(base, device)});
        return *recent.back().metrics;
    }

    Metrics(const QFont &base, QPaintDevice *device)
    {
        // For a row whose style is bold, baseFont() has already made the base bold, so both tables
        // then hold bold advances.
        QFont boldFont = base;
        boldFont.setWeight(QFont::Bold);
        regularHeight = QFontMetricsF(base, device).height();
        boldHeight = QFontMetricsF(boldFont, device).height();
        fill(regular, base, device);
        fill(bold, boldFont, device);
    }

    static void fill(Advances &advances, const QFont &font, QPaintDevice *device)
    {
        const QFontMetricsF metrics(font, device);
        for (int c = 0; c < 256; ++c)
            advances[static_cast<size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    }

    qreal regularHeight = 0;
    qreal boldHeight = 0;
    Advances regular{};
    Advances bold{};
};

qreal ResultsRowLayout::cellTextWidth(const Metrics &metrics, const ResultsRow &row, const ResultsRow::Cell &cell)
{
    // The sum of the characters' own advances; shaping only ever makes a
    // line of Latin text narrower (kerning, ligatures). Anything else, and
    // line breaks, take the full layout.
    qreal width = 0;
    for (int r = cell.firstRun; r < cell.firstRun + cell.runCount; ++r) {
        const ResultsRow::Run &run = row.runs()[r];
        // Only the run's own flag is checked: in a bold row the regular table was measured with
        // the bold base font, so it fits there too.
        const Metrics::Advances &advances = run.bold ? metrics.bold : metrics.regular;
        for (const QChar ch : row.runTextView(run)) {
            // The table ends at 0xff, and a tab's width depends on where it starts. Infinity fails
            // the comparison in measure() and so forces the full layout.
            if (ch.unicode() > 0xff || ch == u'\t')
                return std::numeric_limits<qreal>::infinity();
            width += advances[ch.unicode()];
        }
    }
    return width;
}

QSizeF ResultsRowLayout::measure(const ResultsRow &row, const QFont &font, QPaintDevice *device)
{
    const int dpiX = deviceDpiX(device);
    const int dpiY = deviceDpiY(device);
    const int padX = toPixels(paddingXTwips, dpiX);
    const int padY = toPixels(paddingYTwips, dpiY);
    const QFont base = baseFont(row, font, device);
    const Metrics &metrics = Metrics::of(base, device, dpiX);
    const bool rowBold = row.style() && row.style()->bold;

    const QList<Span> spans = cellSpans(row, dpiX);
    // Starting from one line's height keeps a row with no cells or only empty ones from collapsing
    // to its padding.
    qreal textHeight = rowBold ? metrics.boldHeight : metrics.regularHeight;
    for (qsizetype i = 0; i < row.cells().size(); ++i) {
        const ResultsRow::Cell &cell = row.cells()[i];
        // The same formula as in the constructor: both must ask layOut() for the same width, or
        // the height measured here would not match the text painted. The minimum of 1 covers cells
        // narrower than their padding. A 67 pixel cell at 96 dpi leaves 65, so text up to 64 wide
        // takes the short way.
        const qreal available = std::max(1, spans[i].right - spans[i].left - 2 * padX);
        // One pixel to spare for rounding between advances and glyphs.
        if (cellTextWidth(metrics, row, cell) + 1 <= available) {
            bool bold = rowBold;
            for (int r = cell.firstRun; r < cell.firstRun + cell.runCount; ++r)
                bold = bold || row.runs()[r].bold;
            // One bold run is enough to count the bold face's height for the whole line, as the
            // tallest run sets the height of a line.
            textHeight = std::max(textHeight, bold ? std::max(metrics.boldHeight, metrics.regularHeight) : metrics.regularHeight);
            continue;
        }
        const std::shared_ptr<const QTextLayout> layout = layOut(row, cell, base, device, available);
        textHeight = std::max(textHeight, layout->boundingRect().height());
    }
    const int width = spans.isEmpty() ? 0 : spans.last().right;
    // The tallest cell sets the height for the row. Text 15.2 high at 96 dpi gives 16 + 2 * 2 =
    // 20.
    return QSizeF(width, std::ceil(textHeight) + 2 * padY);
}

std::shared_ptr<const QTextLayout> ResultsRowLayout::layOut(const ResultsRow &row, const ResultsRow::Cell &cell,
                                                            const QFont &base, QPaintDevice *device, qreal width)
{
    // Everything the layout depends on: the text, each run's place and
    // look, the font, the device and its resolution, the width.
    QString key = row.cellText(cell);
    key += QStringLiteral("|%1|%2|%3|%4|%5")
               .arg(base.key())
               .arg(quintptr(device))
               .arg(deviceDpiX(device))
               .arg(deviceDpiY(device))
               .arg(width);
    for (int r = cell.firstRun; r < cell.firstRun + cell.runCount; ++r) {
        const ResultsRow::Run &run = row.runs()[r];
        // Run starts count from the cell's text, so equal cells at different places in their rows
        // get equal keys. Of a link only its presence counts, since the target does not change the
        // look; linkAt() takes the target from its own row.
        key += QStringLiteral("|%1,%2,%3%4,%5,%6,%7")
                   .arg(run.start - cell.textStart)
                   .arg(run.length)
                   .arg(run.bold ? 'b' : '-')
                   .arg(run.underline ? 'u' : '-')
                   .arg(run.hasColor ? qint64(run.color) : -1)
                   .arg(run.hasBackground ? qint64(run.background) : -1)
                   .arg(run.link >= 0 ? 1 : 0);
    }
    // The row's own style colours its runs (runFormat).
    if (row.style())
        key += QStringLiteral("|s%1,%2,%3")
                   .arg(row.style()->foreground.rgba())
                   .arg(row.style()->background.rgba())
                   .arg(row.style()->bold ? 1 : 0);
    // Each thread has its own cache of up to 512 layouts. It holds shared pointers, so a layout
    // pushed out lives on while a row still uses it.
    static thread_local QCache<QString, std::shared_ptr<const QTextLayout>> shared(512);
    if (const std::shared_ptr<const QTextLayout> *cached = shared.object(key))
        return *cached;

    QList<QTextLayout::FormatRange> formats;
    formats.reserve(cell.runCount);
    for (int r = cell.firstRun; r < cell.firstRun + cell.runCount; ++r) {
        const ResultsRow::Run &run = row.runs()[r];
        // Runs are placed in the row's whole text, but the layout holds only this cell's, hence
        // the shift by textStart.
        formats.append({run.start - cell.textStart, run.length, runFormat(row, run)});
    }

    QTextOption option;
    // Breaks between words where possible and inside a word that is wider than the cell, so that
    // long words do not run into the next cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto layout = std::make_shared<QTextLayout>(row.cellText(cell), base, device);
    layout->setTextOption(option);
    layout->setFormats(formats);
    // Keeps the shaped text after endLayout(), which would otherwise be dropped and worked out
    // again for drawing.
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    // createLine() returns an invalid line once the text is used up. Lines are stacked from 0
    // without padding; draw() and linkAt() add it.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    std::shared_ptr<const QTextLayout> made = std::move(layout);
    shared.insert(key, new std::shared_ptr<const QTextLayout>(made));
    return made;
}

// measure() runs in the initialiser list, before the padding members are set, and works out its
// own. Layouts it had to make are usually found again in the cache by the loop below.
ResultsRowLayout::ResultsRowLayout(const ResultsRow &row, const QFont &font, QPaintDevice *device)
    : m_row(row)
    , m_dpiX(deviceDpiX(device))
    , m_dpiY(deviceDpiY(device))
    , m_size(measure(row, font, device))
{
    m_padX = toPixels(paddingXTwips, m_dpiX);
    m_padY = toPixels(paddingYTwips, m_dpiY);
    const QFont base = baseFont(row, font, device);
    const QList<Span> spans = cellSpans(row, m_dpiX);
    m_cells.reserve(static_cast<size_t>(row.cells().size()));
    for (qsizetype i = 0; i < row.cells().size(); ++i) {
        LaidOutCell cell;
        cell.span = spans[i];
        const qreal width = std::max(1, cell.span.right - cell.span.left - 2 * m_padX);
        cell.text = layOut(row, row.cells()[i], base, device, width);
        m_cells.push_back(std::move(cell));
    }
}

ResultsRowLayout::~ResultsRowLayout() = default;

void ResultsRowLayout::draw(QPainter *painter, const QPointF &origin, const ResultsRow *above) const
{
    const qreal height = m_size.height();
    const auto box = [&](qreal left, qreal top, qreal width, qreal h) {
        return QRectF(origin.x() + left, origin.y() + top, width, h);
    };
    const QList<ResultsRow::Cell> &cells = m_row.cells();

    // Shading first, so that text and borders are drawn over it (\clcbpat).
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (cells[i].shaded) {
            const Span &span = m_cells[static_cast<size_t>(i)].span;
            painter->fillRect(box(span.left, 0, span.right - span.left, height), QColor::fromRgb(cells[i].shading));
        }
    }

    // The pen serves text that no run's format colours. Saving and restoring hands the painter
    // back with the pen it came with.
    painter->save();
    painter->setPen(QColor(0, 0, 0));
    for (const LaidOutCell &cell : m_cells)
        cell.text->draw(painter, origin + QPointF(cell.span.left + m_padX, m_padY));
    painter->restore();

    // Vertical borders: where two cells meet, one line as wide as the wider
    // of the two borders, so neighbouring cells do not draw a double line.
    const qsizetype count = cells.size();
    // There is one edge more than cells: k = 0 is the row's left edge, k = count its right one.
    // Without cells both widths are 0 and the loop goes on before m_cells is indexed.
    for (qsizetype k = 0; k <= count; ++k) {
        const int leftOfEdge = k > 0 ? borderPixels(cells[k - 1].borders.right, m_dpiX) : 0;
        const int rightOfEdge = k < count ? borderPixels(cells[k].borders.left, m_dpiX) : 0;
        const int width = std::max(leftOfEdge, rightOfEdge);
        if (width == 0)
            continue;
        // A line starts at its edge and runs into the cell on the right; the last one is moved
        // inwards to stay within the row's width. With spans 0-67 and 67-133 and borders of 1 and
        // 2 pixels meeting at 67, the line covers 67-69, and a 1 pixel right border sits at 132.
        const int x = k < count ? m_cells[static_cast<size_t>(k)].span.left
                                : m_cells[static_cast<size_t>(k - 1)].span.right - width;
        painter->fillRect(box(x, 0, width, height), borderColor);
    }

    // Bottom borders always; top borders only where the row above has no
    // bottom border of its own, so stacked rows share one line.
    const QList<Span> aboveSpans = above ? cellSpans(*above, m_dpiX) : QList<Span>();
    for (qsizetype i = 0; i < count; ++i) {
        const RtfBorders &borders = cells[i].borders;
        const Span &span = m_cells[static_cast<size_t>(i)].span;
        if (const int width = borderPixels(borders.bottom, m_dpiY))
            painter->fillRect(box(span.left, height - width, span.right - span.left, width), borderColor);
        const int top = borderPixels(borders.top, m_dpiY);
        if (top == 0)
            continue;
        // The parts of this cell's top edge not covered by a bottom border above.
        int from = span.left;
        // Walks the row above from left to right, with `from` as the start of what is still
        // undrawn. For a cell 0-100 under bordered cells 0-30 and 60-100 and an unbordered one
        // 30-60, `from` goes to 30, the gap 30-60 is painted, and `from` ends at 100 with nothing
        // left. With no row above, the whole edge is painted after the loop.
        for (qsizetype j = 0; j < aboveSpans.size() && from < span.right; ++j) {
            if (above->cells()[j].borders.bottom <= 0)
                continue;
            const Span &covered = aboveSpans[j];
            if (covered.right <= from || covered.left >= span.right)
                continue;
            if (covered.left > from)
                painter->fillRect(box(from, 0, covered.left - from, top), borderColor);
            from = std::max(from, covered.right);
        }
        if (from < span.right)
            painter->fillRect(box(from, 0, span.right - from, top), borderColor);
    }
}

QString ResultsRowLayout::linkAt(const QPointF &point) const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const LaidOutCell &laidOut = m_cells[i];
        // The right edge is excluded, so a point on a shared edge belongs to the right-hand cell
        // alone.
        if (point.x() < laidOut.span.left || point.x() >= laidOut.span.right)
            continue;
        // Undoes the offset that draw() gives the text; the two must change together.
        const QPointF local = point - QPointF(laidOut.span.left + m_padX, m_padY);
        for (int l = 0; l < laidOut.text->lineCount(); ++l) {
            const QTextLine line = laidOut.text->lineAt(l);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            // Blank space beside the end of a line is not part of a link, even if the line's last
            // run is one.
            if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth())
                return QString();
            const ResultsRow::Cell &cell = m_row.cells()[static_cast<qsizetype>(i)];
            // CursorOnCharacter picks the character under the point instead of the nearest gap
            // between two. Adding textStart leads back to the row's text, where runs are placed:
            // character 3 of a cell starting at 10 is 13, inside a run of length 4 that starts at
            // 12.
            const int at = cell.textStart + line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (int r = cell.firstRun; r < cell.firstRun + cell.runCount; ++r) {
                const ResultsRow::Run &run = m_row.runs()[r];
                if (at >= run.start && at < run.start + run.length)
                    return m_row.link(run);
            }
            return QString();
        }
        return QString();
    }
    return QString();
}
