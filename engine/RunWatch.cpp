/*
 * Turns the samples of a run into events to show. start() decides which of the two optional
 * detectors exist. An echo of a continuous ping steps the alert as it arrives, while trace samples
 * gather in m_round until endRound() takes them as one batch. Both paths end in alertStep(), so
 * ping and trace alerts are built alike.
 */
#include "engine/RunWatch.h"

#include "stats/VerdictText.h"

#include <QDateTime>

#include <algorithm>

void RunWatch::start(quint64 runId, RunKind kind, std::optional<AlertWindow::Limits> limits, bool flowsVary)
{
    m_runId = runId;
    m_kind = kind;
    m_alert.reset();
    if (limits)
        m_alert.emplace(*limits);
    // Set for a trace only: endRound() uses m_routes unchecked once it has seen that kind.
    m_routes.reset();
    if (kind == RunKind::Trace)
        m_routes.emplace(flowsVary);
    // Samples of a round that never ended would otherwise join the new run's first round.
    m_round.clear();
}

QList<ProbeEvent> RunWatch::addSamples(const QList<ProbeSample> &samples)
{
    QList<ProbeEvent> events;
    for (const ProbeSample &sample : samples) {
        if (sample.runId != m_runId)
            continue;
        if (m_kind == RunKind::Trace && sample.kind == ProbeSample::Kind::Trace) {
            m_round.append(sample);
        } else if (m_kind == RunKind::ContinuousPing && sample.kind == ProbeSample::Kind::Ping) {
            // An unanswered echo still steps the window, with no round trip.
            const auto roundTrip = sample.answered() ? std::optional(sample.roundTrip) : std::nullopt;
            if (std::optional<ProbeEvent> alert = alertStep(roundTrip, nullptr))
                events.append(*alert);
        }
    }
    return events;
}

QList<ProbeEvent> RunWatch::endRound(quint32 round, const HopTable &table)
{
    QList<ProbeEvent> events;
    if (m_kind != RunKind::Trace)
        return events;
    // Taking the samples out leaves m_round empty for the next round.
    const QList<ProbeSample> samples = std::exchange(m_round, {});
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    for (const RouteChange &change : m_routes->addRound(round, samples))
        events.append(RouteChangeEvent{m_runId, change, nowMs});

    // The destination's probe of this round: the one of its hop. A round
    // that lost it (or a destination that never answered) is a lost probe.
    std::optional<std::chrono::microseconds> roundTrip;
    if (const std::optional<quint32> end = table.endHop()) {
        // With end hop 7, an answered sample numbered 7 counts only if its place is End; one
        // numbered 8 is passed over.
        const auto answer = std::find_if(samples.begin(), samples.end(), [&](const ProbeSample &sample) {
            return sample.number == *end && sample.answered() && sample.place == ProbeSample::PathPlace::End;
        });
        if (answer != samples.end())
            roundTrip = answer->roundTrip;
    }
    if (std::optional<ProbeEvent> alert = alertStep(roundTrip, &table))
        events.append(*alert);
    return events;
}

std::optional<ProbeEvent> RunWatch::alertStep(std::optional<std::chrono::microseconds> roundTrip,
                                              const HopTable *table)
{
    if (!m_alert)
        return std::nullopt;
    const std::optional<AlertWindow::Transition> transition = m_alert->add(roundTrip);
    if (!transition)
        return std::nullopt;
    AlertEvent alert;
    alert.runId = m_runId;
    alert.kind = m_kind;
    alert.transition = *transition;
    // Only a starting alert names a culprit; a ping has no table to judge.
    if (table && transition->kind == AlertWindow::Transition::Kind::Started)
        alert.blamed = VerdictText::firstBlamed(HopVerdict::judge(*table));
    alert.clockMs = QDateTime::currentMSecsSinceEpoch();
    return alert;
}
