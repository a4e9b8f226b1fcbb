#pragma once

#include "stats/ProbeEvents.h"
#include "stats/ProbeSample.h"

#include <optional>

// The Graph pane's sample of a probe event: an echo of a ping, a hop of a
// trace round, a run's target; none for the other events. An echo counts as
// answered only when it is the destination's echo reply, a hop when anyone
// answered it.
std::optional<ProbeSample> probeSampleOf(const ProbeEvent &event);

// The PathMtu samples of a trace's path MTU search (PathMtuEvent): one per
// settled hop; none for any other event, or a search a stop cut short.
QList<ProbeSample> pathMtuSamplesOf(const ProbeEvent &event);

// Every sample of the event: its probeSampleOf() or its pathMtuSamplesOf().
QList<ProbeSample> probeSamplesOf(const ProbeEvent &event);
