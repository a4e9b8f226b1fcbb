#pragma once

#include "output/ResultsRow.h"
#include "output/RtfReader.h"
#include "output/TextStyle.h"

#include <QList>

#include <optional>

// One block of output made ready for the Results view: a paragraph with the
// addresses in its text marked as links, or a table row.
struct ResultsBlock {
    QList<RtfRun> runs;    // a paragraph's text
    bool ended = true;     // a paragraph ended by \par
    ResultsRowPointer row; // a table row; null for a paragraph
};

// The blocks of a group that was read (readRtf, or filled in from a template
// read once: ReadTemplate), written in `style`. Pure, so it may run on any
// thread: a worker makes its rows ready and the UI thread only inserts them
// (ResultsDocument).
QList<ResultsBlock> prepareResultsBlocks(QList<RtfBlock> blocks, const std::optional<TextStyleFormat> &style);
