#pragma once

#include "output/ResultsBlock.h"
#include "output/TextStyle.h"

#include <QByteArray>

#include <optional>

// Where the result writer puts its output for the user to read: the Results
// view. Called on the UI thread only.
class ResultsSink {
public:
    virtual ~ResultsSink() = default;

    // Inserts a complete RTF group ("{\rtf1 ..." + fragment) at the end of
    // the text. `format` is the character format set at the insertion point
    // first; none for style 0.
    virtual void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format) = 0;
    // The same for the completed `fragment` made ready for the view (read,
    // or filled in from its template, and prepared in `format`:
    // prepareResultsBlocks), so a view that can take that need not read
    // anything. By default the view reads the fragment (appendRtf of
    // ResultWriter::viewRtf).
    virtual void appendPrepared(const QString &fragment, const QList<ResultsBlock> &blocks,
                                const std::optional<TextStyleFormat> &format);

    // Size display and purge check after each insertion.
    virtual void UpdateResultsSize() = 0;

    // From holdSizeDisplay() to showSizeDisplay() (a burst of output that
    // is shown together), UpdateResultsSize may leave the size display as
    // it is and refresh it once at the end; the purge check still follows
    // every insertion. By default the display follows every insertion.
    virtual void holdSizeDisplay() {}
    virtual void showSizeDisplay() {}
};
