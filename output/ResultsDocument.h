#pragma once

#include "output/ResultsBlock.h"
#include "output/RtfReader.h"
#include "output/TextStyle.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// Appends the result writer's RTF fragments to the Results view's
// QTextDocument: paragraphs as text blocks with their runs' looks, table
// rows as one row object each (ResultsRowObject), HYPERLINK fields and
// addresses recognised in the text as links. Keeps the size measure as a
// running count.
//
// Fragments can be held back and inserted together (flush()), so that a
// burst of rows costs one edit, one layout pass and one repaint instead of
// one each: setFlushScheduler() names who arranges the flush. Without a
// scheduler every fragment is inserted at once. The size measure counts
// held-back fragments as if they were inserted.
//
// The document is not owned and must outlive this object. UI thread only.
class ResultsDocument {
public:
    // Installs the row object handler and sets the undo policy: appended
    // output is never an undo step, and each append discards the undo
    // history of earlier user edits (an undo after an append could
    // otherwise take apart text the user never typed).
    explicit ResultsDocument(QTextDocument *document);
    ~ResultsDocument();
    ResultsDocument(const ResultsDocument &) = delete;
    ResultsDocument &operator=(const ResultsDocument &) = delete;

    QTextDocument *document() const { return m_document; }

    // Reads `rtf` (a complete "{\rtf1 ..." group) and appends it at the end.
    // `style` is the writer's character format for it; none for style 0.
    void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &style);
    // Appends blocks that prepareResultsBlocks() made for the same style.
    void appendPrepared(QList<ResultsBlock> blocks, const std::optional<TextStyleFormat> &style);

    // Called when a fragment is held back and none was before; the callee
    // must call flush() later (e.g. at the next screen refresh).
    void setFlushScheduler(std::function<void()> schedule);
    // Inserts the fragments held back, in one edit; into a fresh document
    // when the present one holds no text. With a budget (in ms), the
    // fragment during which it runs out is the last: the rest stays held
    // back, and the result says whether any did.
    bool flush(qint64 budgetMs = -1);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // True when neither the document nor the held-back output holds text.
    bool isEmpty() const;

    // Bytes of UTF-16 text held: two per character of the text that Copy
    // gives, each paragraph break counting as one character. Kept up to
    // date by the appends; recounted once after an edit of the user's.
    qint64 textSize() const;

    // Removes all text at once, without an undo step (the purge).
    void clear();

    // The size measure of `document` counted character by character: what
    // textSize() keeps as a running count.
    static qint64 countTextSize(const QTextDocument *document);

    // The text between document positions `from` and `to`: each row as its
    // cells' texts separated by tabs, lines separated by "\n".
    static QString text(const QTextDocument *document, int from, int to);

    // Registers the row handler on another document showing the same rows,
    // such as a clone made for printing.
    static void prepareCopy(QTextDocument *copy);

private:
    struct Pending {
        QList<ResultsBlock> blocks;
        std::optional<TextStyleFormat> style;
        qint64 characters = 0; // what it adds to the text
    };

    // Rows that follow each other share a text block, up to this many: a
    // block and its layout cost more than the row they show.
    static constexpr int RowsPerBlock = 32;

    void insert(const Pending &pending, QTextCursor &cursor);
    // Whether a row inserted into `empty`, the document's last block, goes
    // on a new line of the block above, which ends in a row and has room.
    bool joinsRowsAbove(const QTextBlock &empty) const;
    bool documentLineOpen() const;
    void recount() const;

    QTextDocument *m_document;
    QMetaObject::Connection m_editWatch;
    std::function<void()> m_schedule;
    QList<Pending> m_pending;
    qint64 m_pendingCharacters = 0; // what m_pending will add to the text
    bool m_pendingLineOpen = false; // m_pending ends in an unfinished line
    bool m_appending = false;
    int m_nextSerial = 0;
    // Characters a row holds beyond its one object character, summed over
    // the rows in the document.
    mutable qint64 m_rowExtra = 0;
    mutable bool m_recountNeeded = false;
};
