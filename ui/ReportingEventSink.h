#pragma once

#include "output/report/ReportRecorder.h"
#include "stats/ProbeEvents.h"

// The window's event sink: every event is shown by the sink it was meant for
// (the formatter and result writer) and then recorded into the report of
// the last run, so that Save Report writes what the Results pane showed.
class ReportingEventSink : public ProbeEventSink {
public:
    ReportingEventSink(ProbeEventSink &shown, ReportRecorder &recorder) : m_shown(shown), m_recorder(recorder) {}

    std::function<void()> prepare(const ProbeEvent &event) override;
    QString show(const ProbeEvent &event) override;
    void beginBurst() override { m_shown.beginBurst(); }
    void endBurst() override { m_shown.endBurst(); }

private:
    ProbeEventSink &m_shown;
    ReportRecorder &m_recorder;
};
