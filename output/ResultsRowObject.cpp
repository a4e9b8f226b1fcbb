#include "output/ResultsRowObject.h"

#include "output/ResultsRowLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

enum Property {
    RowProperty = QTextFormat::UserProperty + 1,
    SerialProperty,
};

// Rows are drawn in the document's font: their formats set none. Handing
// on the document's font object itself lets the metrics cache know it at
// once.
QFont rowFont(QTextDocument *document)
{
    return document->defaultFont();
}

QPaintDevice *paintDevice(QTextDocument *document)
{
    return document->documentLayout() ? document->documentLayout()->paintDevice() : nullptr;
}

// The format of the character at `position` (a cursor after it has it).
QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Whether `line` of `layout` starts where the row on `above` of
// `aboveLayout` ends: not so across a page break, where the row must draw
// its own top border. A row's box ends at its line's baseline; the line
// itself may reach lower by the descent of the separator after the row.
bool touches(const QTextLayout &layout, const QTextLine &line, const QTextLayout &aboveLayout, const QTextLine &above)
{
    const qreal top = layout.position().y() + line.y();
    const qreal aboveBottom = aboveLayout.position().y() + above.y() + above.ascent();
    return qAbs(top - aboveBottom) < 0.5;
}

// The row drawn right above the row object at `position`, touching it: the
// row on the line before, in the same block or at the end of the block
// above. Null when there is none.
ResultsRowPointer rowAbove(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const QTextLayout *layout = block.layout();
    const int inBlock = position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    if (!line.isValid() || line.textStart() != inBlock)
        return {};
    if (line.lineNumber() > 0) {
        const QTextLine previous = layout->lineAt(line.lineNumber() - 1);
        if (!touches(*layout, line, *layout, previous))
            return {};
        // The line before ends in a row and, mostly, a line separator.
        int last = block.position() + previous.textStart() + previous.textLength() - 1;
        if (document->characterAt(last) == QChar::LineSeparator)
            --last;
        return ResultsRowObject::rowAt(document, last);
    }
    const QTextBlock above = block.previous();
    const QTextLayout *aboveLayout = above.isValid() ? above.layout() : nullptr;
    if (!aboveLayout || aboveLayout->lineCount() == 0 || above.length() < 2)
        return {};
    const QTextLine previous = aboveLayout->lineAt(aboveLayout->lineCount() - 1);
    if (!touches(*layout, line, *aboveLayout, previous))
        return {};
    // The last character before the block separator.
    return ResultsRowObject::rowAt(document, above.position() + above.length() - 2);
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
    // Made from a copy of a format that has all three properties, the
    // copy's property list is allocated at its size when first changed;
    // built property by property it would keep room for more. Thousands of
    // row formats make the difference count.
    static const QTextCharFormat prototype = [] {
        QTextCharFormat format;
        format.setObjectType(ObjectType);
        format.setProperty(RowProperty, QVariant::fromValue(ResultsRowPointer()));
        format.setProperty(SerialProperty, 0);
        return format;
    }();
    QTextCharFormat format = prototype;
    format.setProperty(RowProperty, QVariant::fromValue(row));
    format.setProperty(SerialProperty, serial);
    return format;
}

QTextCharFormat ResultsRowObject::separatorFormat()
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontPixelSize, 1);
    return format;
}

bool ResultsRowObject::isRowFormat(const QTextFormat &format)
{
    return format.objectType() == ObjectType || format.hasProperty(RowProperty) || format == separatorFormat();
}

bool ResultsRowObject::isRowCharacter(QChar c, const QTextFormat &format)
{
    if (c == QChar::ObjectReplacementCharacter)
        return !rowOf(format).isNull();
    return c == QChar::LineSeparator && format == separatorFormat();
}

ResultsRowPointer ResultsRowObject::rowOf(const QTextFormat &format)
{
    if (format.objectType() != ObjectType)
        return {};
    return format.property(RowProperty).value<ResultsRowPointer>();
}

ResultsRowPointer ResultsRowObject::rowAt(const QTextDocument *document, int position)
{
    if (document->characterAt(position) != QChar::ObjectReplacementCharacter)
        return {};
    return rowOf(formatAt(document, position));
}

QList<ResultsRowObject::PlacedRow> ResultsRowObject::rowsIn(const QTextBlock &block)
{
    QList<PlacedRow> rows;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const ResultsRowPointer row = rowOf(fragment.charFormat());
        if (!row)
            continue;
        const QString text = fragment.text();
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == QChar::ObjectReplacementCharacter)
                rows.append(PlacedRow{fragment.position() + static_cast<int>(i), row});
    }
    return rows;
}

QString ResultsRowObject::linkAt(QTextDocument *document, const QPointF &point)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const int position = layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return QString();
    const QTextBlock block = document->findBlock(position);
    const QTextLayout *blockLayout = block.layout();
    const QTextLine line = blockLayout ? blockLayout->lineForTextPosition(position - block.position()) : QTextLine();
    if (!line.isValid())
        return QString();
    // A row object is the first character of its line; its box sits on the
    // line's baseline.
    const int start = block.position() + line.textStart();
    const ResultsRowPointer row = rowAt(document, start);
    if (!row)
        return QString();
    ResultsRowLayout geometry(*row, rowFont(document), paintDevice(document));
    const QPointF topLeft = blockLayout->position()
        + QPointF(line.cursorToX(line.textStart()), line.y() + line.ascent() - geometry.size().height());
    return geometry.linkAt(point - topLeft);
}

QSizeF ResultsRowObject::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const ResultsRowPointer row = rowOf(format);
    if (!row)
        return QSizeF();
    return ResultsRowLayout::measure(*row, rowFont(doc), paintDevice(doc));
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
    const ResultsRowPointer above = rowAbove(doc, posInDocument);
    layoutFor(row, rowFont(doc), paintDevice(doc)).draw(painter, rect.topLeft(), above.data());
}
