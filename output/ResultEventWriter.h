#pragma once

#include "output/ResultWriter.h"
#include "stats/ProbeEvents.h"

#include <optional>

struct FormattedLine;

// Shows probe events in the Results pane and the log: the formatter's lines
// through the result writer. A worker's events are formatted and made ready
// on its own thread, so the UI thread only inserts the rows. The pane's
// blocks of a line that keeps its template are filled in from the template
// read once; only the log gets the line's RTF. The writer must outlive it.
class ResultEventWriter : public ProbeEventSink {
public:
    explicit ResultEventWriter(ResultWriter &writer) : m_writer(writer) {}

    // `line` made ready for the writer: as ResultWriter::prepare() makes it
    // of the line's text, which filled() gives without reading that text.
    static ResultWriter::Prepared prepareLine(const FormattedLine &line);
    // The same, filled in from the line's template; none where the line
    // keeps none, or the template or an argument cannot be filled in
    // (ReadTemplate), so that it must be read.
    static std::optional<ResultWriter::Prepared> filled(const FormattedLine &line);

    std::function<void()> prepare(const ProbeEvent &event) override;
    QString show(const ProbeEvent &event) override;
    void beginBurst() override;
    void endBurst() override;

private:
    ResultWriter &m_writer;
};
