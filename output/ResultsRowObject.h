#pragma once

#include "output/ResultsRow.h"
#include "output/ResultsRowLayout.h"

#include <QCache>
#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <memory>

class QTextBlock;
class QTextDocument;

// Draws a table row of the Results view as one inline object: the row is a
// single object character on a line of its own, whose char format carries
// the ResultsRow. Laying out a row this way costs the same however long the
// document is, where a QTextTable per row makes every insertion rescan all
// frames. Rows that follow each other may share a text block, one per line
// (line separators between them): a text block costs more memory than the
// row it shows. install() registers a handler on a document's current
// layout; the document owns it. UI thread only.
class ResultsRowObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int ObjectType = QTextFormat::UserObject + 1;

    // Registers the row handler on `document`'s layout (again after the
    // layout is replaced, e.g. on a clone for printing).
    static void install(QTextDocument *document);

    // The object character's format for `row`. `serial` must differ from
    // row to row: the document keeps one entry per distinct format and
    // finds them by hash, and a format's hash only sees plain values.
    static QTextCharFormat format(const ResultsRowPointer &row, int serial);

    // The format of the line separator between two rows of one block. Its
    // font is one pixel high: a separator's descent counts in its line's
    // height, and the rows' lines must be as high as the rows.
    static QTextCharFormat separatorFormat();

    // Whether `format` is a row object's or a separator's, or was taken
    // from a row object (text typed after a row keeps the row's properties
    // without its object type): text typed or pasted next to a row must
    // not take it.
    static bool isRowFormat(const QTextFormat &format);
    // Whether `c` in `format` is one of the rows' own characters: a row's
    // object or a separator between rows. Any other character in a row
    // format took it from a neighbour.
    static bool isRowCharacter(QChar c, const QTextFormat &format);

    // The row of an object format, or null for any other format.
    static ResultsRowPointer rowOf(const QTextFormat &format);
    // The row whose object character is at `position`, or null.
    static ResultsRowPointer rowAt(const QTextDocument *document, int position);

    struct PlacedRow {
        int position = 0; // of the row's object character in the document
        ResultsRowPointer row;
    };
    // The rows shown in `block`, in order.
    static QList<PlacedRow> rowsIn(const QTextBlock &block);

    // The link target under `point` (document coordinates) when a row
    // object is there; empty otherwise.
    static QString linkAt(QTextDocument *document, const QPointF &point);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    explicit ResultsRowObject(QObject *parent);

    // The rows painted lately keep their laid-out text: a repaint of the
    // visible rows then shapes nothing again. The entry holds its row, so
    // the key cannot be reused by another row while it is cached.
    struct CachedLayout {
        ResultsRowPointer row;
        QString fontKey;
        std::unique_ptr<ResultsRowLayout> layout;
    };
    const ResultsRowLayout &layoutFor(const ResultsRowPointer &row, const QFont &font, QPaintDevice *device);

    QCache<const ResultsRow *, CachedLayout> m_layouts{256};
};
