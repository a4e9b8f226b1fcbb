#pragma once

#include "output/ResultsSink.h"

#include <QtGlobal>

class QTextDocument;

// The Results view's text as a QTextDocument: reads each fragment with
// readRtf and appends it at the end. Paragraphs become blocks; a table row
// becomes one block whose cells are separated by tabs, each cell's text on
// its shading. Every append is one edit block of plain text insertions (no
// QTextTable, no undo history), so its cost does not grow with the text.
// The document is not owned and must outlive the sink. UI thread only.
class TextDocumentSink : public ResultsSink {
public:
    // Turns the document's undo history off: the writer's appends are not
    // edits the user could take back, and the history would grow without end.
    explicit TextDocumentSink(QTextDocument *document);

    void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format) override;
    void UpdateResultsSize() override;

    // UTF-16 characters in the document as of the last UpdateResultsSize,
    // each paragraph break counting one (an empty document holds 0).
    qint64 textSize() const { return m_textSize; }

private:
    QTextDocument *m_document;
    qint64 m_textSize = 0;
};
