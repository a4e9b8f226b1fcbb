#include "ui/ReportingEventSink.h"

std::function<void()> ReportingEventSink::prepare(const ProbeEvent &event)
{
    // The rows are made ready here, on the worker's thread; the recorder is
    // the UI thread's, so it records in the step.
    std::function<void()> shown = m_shown.prepare(event);
    return [this, shown = std::move(shown), event] {
        if (shown)
            shown();
        m_recorder.record(event);
    };
}

QString ReportingEventSink::show(const ProbeEvent &event)
{
    const QString firstLine = m_shown.show(event);
    m_recorder.record(event);
    return firstLine;
}
