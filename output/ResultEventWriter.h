#pragma once

#include "stats/ProbeEvents.h"

class ResultWriter;

// Shows probe events in the Results pane and the log: the formatter's lines
// through the result writer. A worker's events are formatted and read on
// its own thread, so the UI thread only inserts the rows. The writer must
// outlive it.
class ResultEventWriter : public ProbeEventSink {
public:
    explicit ResultEventWriter(ResultWriter &writer) : m_writer(writer) {}

    std::function<void()> prepare(const ProbeEvent &event) override;
    QString show(const ProbeEvent &event) override;
    void beginBurst() override;
    void endBurst() override;

private:
    ResultWriter &m_writer;
};
