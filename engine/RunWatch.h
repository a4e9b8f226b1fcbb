#pragma once

#include "stats/AlertWindow.h"
#include "stats/HopTable.h"
#include "stats/ProbeEvents.h"
#include "stats/ProbeSample.h"
#include "stats/RouteChangeDetector.h"

#include <QList>

#include <optional>

// What a continuous ping or a repeated trace is watched for beyond its
// rows: the trace's route changes from one round to the next, and the alert
// over the last probes (the ping's echoes; the trace's destination, one
// probe a round). It answers with the events to show. The controller owns
// one and starts it afresh with every ping or trace; UI thread only.
class RunWatch {
public:
    // A new run. No limits: no alert. `flowsVary`: the trace varies its
    // flows, so a hop answering from each path of a load balancer in turn is
    // no route change.
    void start(quint64 runId, RunKind kind, std::optional<AlertWindow::Limits> limits, bool flowsVary);

    // The samples of the shown events as they come: a continuous ping's
    // echoes step the alert; a trace's are kept for the end of their round.
    QList<ProbeEvent> addSamples(const QList<ProbeSample> &samples);

    // A repeated trace's round has ended, `table` holding every round so
    // far: its route changes, then the alert's step with the destination's
    // probe of the round.
    QList<ProbeEvent> endRound(quint32 round, const HopTable &table);

private:
    std::optional<ProbeEvent> alertStep(std::optional<std::chrono::microseconds> roundTrip,
                                        const HopTable *table);

    quint64 m_runId = 0;
    RunKind m_kind = RunKind::Ping;
    std::optional<AlertWindow> m_alert;
    std::optional<RouteChangeDetector> m_routes;
    QList<ProbeSample> m_round; // the trace samples of the running round
};
