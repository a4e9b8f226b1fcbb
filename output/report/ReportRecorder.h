#pragma once

#include "output/report/RunReport.h"
#include "stats/HopTable.h"
#include "stats/ProbeEvents.h"
#include "stats/RttStatistics.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <map>
#include <optional>

// Builds the report of a run from its probe events, as they are shown (UI
// thread, in order). A run is one operation: a continuous ping's cycles and
// a repeated trace's rounds go into one report; an event of another run
// starts the report afresh, so the recorder always holds the last run.
//
// Probe times: the events' steady-clock microseconds, placed on the system
// clock by the run's TargetEvent (its clockMs at its atUs), so a report's
// times keep their microseconds and never jump with a clock change during
// the run. Statistics are those the window shows: a ping counts only the
// destination's echo replies as received; a trace's hops are a HopTable
// fed with the same samples as the Graph pane's.
class ReportRecorder {
public:
    // A long continuous run keeps this many probes one by one (the oldest
    // go first); its statistics still count every probe.
    static constexpr qsizetype MaxProbes = 200000;

    // What the events do not say: the options that shaped the run, and the
    // host as typed for a look-up (whose events do not name it).
    void setOptions(const QList<RunReport::Option> &options) { m_options = options; }
    void expectLookup(const QString &host);

    void record(const ProbeEvent &event);

    // The report of the last run so far; its end is the last event's time
    // while the run has not ended.
    RunReport report() const;
    bool isEmpty() const { return !m_started; }

private:
    struct Visit;
    void startRun(quint64 runId, RunKind kind, const QString &host);
    // Starts a new report when the event belongs to another run.
    void follow(const RunTag &run);
    ReportTime timeOf(qint64 steadyUs) const;
    void addProbe(RunReport::Probe probe);
    void recordEcho(const EchoEvent &echo);
    void recordHop(const HopEvent &hop);
    void recordContact(const ContactEvent &contact);
    void recordEnd(const RunEndEvent &end);
    void recordTarget(const TargetEvent &target);
    void recordLookup(const LookupAnswerEvent &answer);
    QList<RunReport::HopStatistics> hopStatistics() const;

    QList<RunReport::Option> m_options;
    bool m_started = false;
    quint64 m_runId = 0;
    RunReport m_report; // its probes are m_probes'
    // A deque: a long run drops its oldest probe at the cost of one.
    std::deque<RunReport::Probe> m_probes;
    // The steady clock's microsecond `m_anchorUs` was `m_anchorClockUs` on
    // the system clock; unset until the run's TargetEvent (or first event).
    std::optional<qint64> m_anchorUs;
    qint64 m_anchorClockUs = 0;
    qint64 m_lastUs = 0;
    // The UTC offset of the clock's second `m_offsetSecond` (timeOf).
    mutable std::optional<qint64> m_offsetSecond;
    mutable int m_offset = 0;
    bool m_ended = false;
    RttStatistics m_ping;
    bool m_pinged = false;
    HopTable m_hops;
    std::map<quint32, int> m_mtus;                 // hop → the MTU an answer named
    std::map<quint32, QStringList> m_extensions;  // hop → its answers' extensions
};
