#include "output/ResultsRowObject.h"

#include "output/ResultsRowLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

enum Property {
    RowProperty = QTextFormat::UserProperty + 1,
    SerialProperty,
};

QFont rowFont(QTextDocument *document, const QTextFormat &format)
{
    // A row's format sets no font of its own: then the document's font is
    // handed on as it is, and the metrics cache knows it at once.
    const QFont own = format.toCharFormat().font();
    return own.resolveMask() == 0 ? document->defaultFont() : own.resolve(document->defaultFont());
}

QPaintDevice *paintDevice(QTextDocument *document)
{
    return document->documentLayout() ? document->documentLayout()->paintDevice() : nullptr;
}

// Whether the block's first line starts where the block above ends: not so
// across a page break, where the row must draw its own top border.
bool touchesBlockAbove(const QTextBlock &block)
{
    const QTextBlock above = block.previous();
    const QTextLayout *layout = block.layout();
    const QTextLayout *aboveLayout = above.isValid() ? above.layout() : nullptr;
    if (!layout || !aboveLayout || layout->lineCount() == 0 || aboveLayout->lineCount() == 0)
        return false;
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = aboveLayout->lineAt(aboveLayout->lineCount() - 1);
    const qreal top = layout->position().y() + first.y();
    const qreal aboveBottom = aboveLayout->position().y() + last.y() + last.height();
    return qAbs(top - aboveBottom) < 0.5;
}

} // namespace

ResultsRowObject::ResultsRowObject(QObject *parent)
    : QObject(parent)
{
}

void ResultsRowObject::install(QTextDocument *document)
{
    document->documentLayout()->registerHandler(ObjectType, new ResultsRowObject(document));
}

QTextCharFormat ResultsRowObject::format(const ResultsRowPointer &row, int serial)
{
    QTextCharFormat format;
    format.setObjectType(ObjectType);
    format.setProperty(RowProperty, QVariant::fromValue(row));
    format.setProperty(SerialProperty, serial);
    return format;
}

ResultsRowPointer ResultsRowObject::rowOf(const QTextFormat &format)
{
    if (format.objectType() != ObjectType)
        return {};
    return format.property(RowProperty).value<ResultsRowPointer>();
}

ResultsRowPointer ResultsRowObject::rowOfBlock(const QTextBlock &block)
{
    if (!block.isValid())
        return {};
    const QTextBlock::iterator first = block.begin();
    if (first.atEnd())
        return {};
    return rowOf(first.fragment().charFormat());
}

QString ResultsRowObject::linkAt(QTextDocument *document, const QPointF &point)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const int position = layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return QString();
    const QTextBlock block = document->findBlock(position);
    const ResultsRowPointer row = rowOfBlock(block);
    if (!row || !block.layout() || block.layout()->lineCount() == 0)
        return QString();

    // The object is the block's first character; its box sits on the
    // line's baseline.
    const QTextLine line = block.layout()->lineAt(0);
    ResultsRowLayout geometry(*row, rowFont(document, block.begin().fragment().charFormat()), paintDevice(document));
    const QPointF topLeft = block.layout()->position()
        + QPointF(line.cursorToX(0), line.y() + line.ascent() - geometry.size().height());
    return geometry.linkAt(point - topLeft);
}

QSizeF ResultsRowObject::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const ResultsRowPointer row = rowOf(format);
    if (!row)
        return QSizeF();
    return ResultsRowLayout::measure(*row, rowFont(doc, format), paintDevice(doc));
}

const ResultsRowLayout &ResultsRowObject::layoutFor(const ResultsRowPointer &row, const QFont &font,
                                                    QPaintDevice *device)
{
    const QString fontKey = font.key();
    if (CachedLayout *cached = m_layouts.object(row.data()); cached && cached->fontKey == fontKey)
        return *cached->layout;
    auto entry = new CachedLayout{row, fontKey, std::make_unique<ResultsRowLayout>(*row, font, device)};
    const ResultsRowLayout &layout = *entry->layout;
    m_layouts.insert(row.data(), entry);
    return layout;
}

void ResultsRowObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                                  const QTextFormat &format)
{
    const ResultsRowPointer row = rowOf(format);
    if (!row)
        return;
    // A row moved to the next page still belongs to a block that starts on
    // this one, and the layout draws it for both pages; draw it only where
    // it lies (a clipped-away row would still leave its text in a PDF).
    if (painter->hasClipping() && !painter->clipBoundingRect().intersects(rect))
        return;
    const QTextBlock block = doc->findBlock(posInDocument);
    ResultsRowPointer above;
    if (block.position() == posInDocument && touchesBlockAbove(block))
        above = rowOfBlock(block.previous());
    layoutFor(row, rowFont(doc, format), paintDevice(doc)).draw(painter, rect.topLeft(), above.data());
}
