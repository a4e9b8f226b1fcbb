/*
 * Lays out a private copy of the results for the printer and paints it page by page. The copy is
 * wrapped to the page body, and the layout then treats the text as one tall strip cut into
 * body-high slices. Each printed page shifts that strip so that its slice lands inside the
 * margins. Paint device and page size must be set before the page count is read, since both decide
 * where lines and pages break.
 */
#include "ui/results/ResultsPrinting.h"

#include "output/ResultsDocument.h"
#include "output/ResultsRowLayout.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

namespace {

constexpr int sideMarginTwips = 770;
constexpr int bottomMarginTwips = 1353;

// An empty or reversed range (from >= to) copies the whole document. The const_cast is there
// because QTextCursor takes a non-const document; this cursor only selects.
std::unique_ptr<QTextDocument> printCopy(const QTextDocument &source, int from, int to)
{
    std::unique_ptr<QTextDocument> copy;
    if (from < to) {
        copy = std::make_unique<QTextDocument>();
        copy->setDefaultFont(source.defaultFont());
        QTextCursor selection(const_cast<QTextDocument *>(&source));
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(selection));
    } else {
        copy.reset(source.clone());
    }
    copy->setUndoRedoEnabled(false);
    // The view does not wrap; the page does.
    QTextOption option = copy->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    copy->setDefaultTextOption(option);
    copy->setDocumentMargin(0);
    return copy;
}

} // namespace

bool printResults(const QTextDocument &source, int from, int to, QPrinter &printer)
{
    std::unique_ptr<QTextDocument> document = printCopy(source, from, to);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    layout->setPaintDevice(&printer);
    ResultsDocument::prepareCopy(document.get());

    printer.setDocName(loadString(StringId::AppTitle));
    // Puts the painter's origin at the paper's corner, so the margins below count from the paper
    // edge.
    printer.setFullPage(true);
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    QPageLayout pageLayout = printer.pageLayout();
    pageLayout.setUnits(QPageLayout::Point);
    // Points to device pixels: an unprintable strip of 12 points at 600 dpi gives 100 pixels.
    const qreal topOffset = pageLayout.minimumMargins().top() * dpiY / 72.0;

    const qreal side = ResultsRowLayout::toPixels(sideMarginTwips, dpiX);
    const qreal top = ResultsRowLayout::toPixels(sideMarginTwips, dpiY);
    const qreal bottom = paper.height() - topOffset - ResultsRowLayout::toPixels(bottomMarginTwips, dpiY);
    const QRectF body(side, top, std::max<qreal>(1, paper.width() - 2 * side), std::max<qreal>(1, bottom - top));
    document->setPageSize(body.size());

    QPainter painter;
    if (!painter.begin(&printer))
        return false;

    const int pageCount = document->pageCount();
    int first = 1;
    int last = pageCount;
    // With 5 pages, a range of 3 to 9 prints 3 to 5; an end before the start prints just the start
    // page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(pageCount, std::max(first, printer.toPage()));
    }

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int page = first; page <= last; ++page) {
        // The painter begins on a fresh page, so a new one is requested only from the second
        // printed page on.
        if (page > first && !printer.newPage()) {
            painter.end();
            return false;
        }
        // With a body 1000 pixels high, page 3 is the slice from 2000 to 3000, and the translation
        // moves its top up to the body's top.
        const QRectF clip(0, (page - 1) * body.height(), body.width(), body.height());
        painter.save();
        painter.translate(body.left(), body.top() - clip.top());
        // Set after the translation, so the clip is in document coordinates; it keeps lines of
        // neighbouring slices out of the margins.
        painter.setClipRect(clip);
        context.clip = clip;
        layout->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}
