#include "output/ResultsDocument.h"

#include "output/ResultsRow.h"
#include "output/ResultsRowObject.h"
#include "output/RtfReader.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCharFormat baseFormat(const std::optional<TextStyleFormat> &style)
{
    QTextCharFormat format;
    if (style) {
        format.setForeground(style->foreground);
        format.setBackground(style->background);
        format.setFontWeight(style->bold ? QFont::Bold : QFont::Normal);
    }
    return format;
}

QTextCharFormat runFormat(const QTextCharFormat &base, const RtfRun &run)
{
    QTextCharFormat format = base;
    if (run.bold)
        format.setFontWeight(QFont::Bold);
    if (run.underline)
        format.setFontUnderline(true);
    if (run.color)
        format.setForeground(*run.color);
    if (run.background)
        format.setBackground(*run.background);
    if (!run.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.link);
    }
    return format;
}

} // namespace

ResultsDocument::ResultsDocument(QTextDocument *document)
    : m_document(document)
{
    ResultsRowObject::install(m_document);
    m_editWatch = QObject::connect(m_document, &QTextDocument::contentsChange, m_document, [this](int, int, int) {
        if (!m_appending)
            m_recountNeeded = true;
    });
    recount();
}

ResultsDocument::~ResultsDocument()
{
    QObject::disconnect(m_editWatch);
}

void ResultsDocument::appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &style)
{
    appendPrepared(prepareResultsBlocks(readRtf(rtf), style), style);
}

void ResultsDocument::appendPrepared(QList<ResultsBlock> blocks, const std::optional<TextStyleFormat> &style)
{
    if (blocks.isEmpty())
        return;

    // What the insertion will add, counted now: the size display and the
    // purge check follow every write, flushed or not.
    bool lineOpen = m_pending.isEmpty() ? documentLineOpen() : m_pendingLineOpen;
    qint64 characters = 0;
    for (const ResultsBlock &block : blocks) {
        if (!block.row) {
            for (const RtfRun &run : block.runs) {
                characters += run.text.size();
                lineOpen = lineOpen || !run.text.isEmpty();
            }
            if (block.ended) {
                ++characters;
                lineOpen = false;
            }
        } else {
            characters += (lineOpen ? 1 : 0) + block.row->text().size() + 1;
            lineOpen = false;
        }
    }
    m_pendingLineOpen = lineOpen;
    m_pendingCharacters += characters;

    m_pending.append(Pending{std::move(blocks), style, characters});
    if (!m_schedule)
        flush();
    else if (m_pending.size() == 1)
        m_schedule();
}

void ResultsDocument::setFlushScheduler(std::function<void()> schedule)
{
    m_schedule = std::move(schedule);
}

bool ResultsDocument::flush(qint64 budgetMs)
{
    if (m_pending.isEmpty())
        return false;
    QElapsedTimer spent;
    spent.start();

    // Turning undo off drops the history and keeps the insertion out of it.
    m_appending = true;
    // Text the user cut or cleared leaves its rows' formats (one each) and
    // its undo steps in the document. Once the document is empty and output
    // comes, none of that can be wanted again (the write ends the undo
    // history), so it starts over: memory stays bounded by the purge, and
    // Undo still brings cleared text back until the next write.
    if (m_document->isEmpty())
        m_document->clear();
    m_document->setUndoRedoEnabled(false);
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    qsizetype inserted = 0;
    while (inserted < m_pending.size() && (budgetMs < 0 || inserted == 0 || spent.elapsed() < budgetMs)) {
        insert(m_pending[inserted], cursor);
        m_pendingCharacters -= m_pending[inserted].characters;
        ++inserted;
    }
    cursor.endEditBlock();
    m_document->setUndoRedoEnabled(true);
    m_appending = false;

    m_pending.remove(0, inserted);
    if (!m_pending.isEmpty())
        return true;
    m_pendingCharacters = 0;
    m_pendingLineOpen = false;
    return false;
}

void ResultsDocument::insert(const Pending &pending, QTextCursor &cursor)
{
    const QTextCharFormat base = baseFormat(pending.style);
    for (const ResultsBlock &block : pending.blocks) {
        if (!block.row) {
            for (const RtfRun &run : block.runs)
                cursor.insertText(run.text, runFormat(base, run));
            if (!block.ended)
                continue;
        } else {
            // A row is a line of its own, even after an unfinished line.
            if (cursor.block().length() > 1)
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_rowExtra += block.row->text().size() - 1;
            const QTextCharFormat format = ResultsRowObject::format(block.row, m_nextSerial++);
            if (joinsRowsAbove(cursor.block())) {
                // On a new line of the block above, before its separator;
                // the empty last block stays for what comes next.
                const QTextBlock above = cursor.block().previous();
                cursor.setPosition(above.position() + above.length() - 1);
                cursor.insertText(QString(QChar::LineSeparator), ResultsRowObject::separatorFormat());
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
                cursor.movePosition(QTextCursor::End);
                continue;
            }
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        }
        // A plain block and char format: the next fragment starts from the
        // view's defaults, not from the look of this one's last character.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
}

bool ResultsDocument::joinsRowsAbove(const QTextBlock &empty) const
{
    const QTextBlock above = empty.previous();
    return empty.length() == 1 && above.isValid() && above.length() < 2 * RowsPerBlock
        && ResultsRowObject::rowAt(m_document, above.position() + above.length() - 2);
}

bool ResultsDocument::documentLineOpen() const
{
    return m_document->lastBlock().length() > 1;
}

bool ResultsDocument::isEmpty() const
{
    return m_pending.isEmpty() && m_document->isEmpty();
}

qint64 ResultsDocument::textSize() const
{
    if (m_recountNeeded)
        recount();
    // characterCount() is kept by the document (constant time) and includes
    // the final paragraph separator, which is no text of ours.
    return 2 * (m_document->characterCount() - 1 + m_rowExtra + m_pendingCharacters);
}

void ResultsDocument::clear()
{
    m_pending.clear();
    m_pendingCharacters = 0;
    m_pendingLineOpen = false;
    m_appending = true;
    m_document->clear();
    m_appending = false;
    m_rowExtra = 0;
    m_recountNeeded = false;
}

void ResultsDocument::recount() const
{
    m_rowExtra = countTextSize(m_document) / 2 - (m_document->characterCount() - 1);
    m_recountNeeded = false;
}

qint64 ResultsDocument::countTextSize(const QTextDocument *document)
{
    qint64 characters = document->characterCount() - 1;
    // A row is one object character standing for its whole text.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const ResultsRowObject::PlacedRow &placed : ResultsRowObject::rowsIn(block))
            characters += placed.row->text().size() - 1;
    }
    return 2 * characters;
}

QString ResultsDocument::text(const QTextDocument *document, int from, int to)
{
    QString out;
    if (from >= to)
        return out;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const ResultsRowPointer row = ResultsRowObject::rowOf(fragment.charFormat());
            const QString piece = fragment.text().mid(start - fragment.position(), end - start);
            for (const QChar c : piece) {
                if (c == QChar::ObjectReplacementCharacter) {
                    if (row)
                        out += row->text();
                } else {
                    out += c == QChar::LineSeparator ? QChar(u'\n') : c;
                }
            }
        }
        const int separator = block.position() + block.length() - 1;
        if (separator >= from && separator < to && block.next().isValid())
            out += u'\n';
    }
    return out;
}

void ResultsDocument::prepareCopy(QTextDocument *copy)
{
    ResultsRowObject::install(copy);
}
