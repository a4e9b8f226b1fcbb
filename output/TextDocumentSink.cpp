#include "output/TextDocumentSink.h"

#include "output/RtfReader.h"

#include <QTextCharFormat>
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

// The run's own look on top of the style; a cell's shading shows where the
// run sets no background of its own.
QTextCharFormat runFormat(const QTextCharFormat &base, const RtfRun &run,
                          const std::optional<QColor> &shading = std::nullopt)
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
    else if (shading)
        format.setBackground(*shading);
    if (!run.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.link);
    }
    return format;
}

} // namespace

TextDocumentSink::TextDocumentSink(QTextDocument *document)
    : m_document(document)
{
    m_document->setUndoRedoEnabled(false);
}

void TextDocumentSink::appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format)
{
    const QList<RtfBlock> blocks = readRtf(rtf);
    if (blocks.isEmpty())
        return;

    const QTextCharFormat base = baseFormat(format);
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const RtfBlock &block : blocks) {
        if (block.kind == RtfBlock::Kind::Paragraph) {
            for (const RtfRun &run : block.runs)
                cursor.insertText(run.text, runFormat(base, run));
            if (!block.ended)
                continue;
        } else {
            bool first = true;
            for (const RtfCell &cell : block.cells) {
                if (!first)
                    cursor.insertText(QStringLiteral("\t"), base);
                first = false;
                for (const RtfRun &run : cell.runs)
                    cursor.insertText(run.text, runFormat(base, run, cell.shading));
            }
        }
        // A plain block and char format: the next fragment starts from the
        // view's defaults, not from the look of this one's last character.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    cursor.endEditBlock();
}

void TextDocumentSink::UpdateResultsSize()
{
    // characterCount() is kept by the document itself (constant time) and
    // includes the final paragraph separator, which is no text of ours.
    m_textSize = m_document->characterCount() - 1;
}
