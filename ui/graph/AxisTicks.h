#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Where the Graph pane's axes put their ticks and what the ticks say: steps
// of 1, 2 or 5 × 10ⁿ, so a reader counts along them without arithmetic, and
// for a run of more than a couple of minutes the clock time (hh:mm:ss) at
// round steps of the clock (10 s, 15 s, 30 s, 1, 2, 5, 10, 15, 30 minutes,
// 1, 2, 3, 6, 12 hours). Plain functions, any thread.
namespace AxisTicks {

struct Tick {
    double value = 0; // on the axis' own scale (seconds since the start, milliseconds, a hop)
    QString label;
    bool operator==(const Tick &other) const = default;
};

// Up to this span (in seconds) a time axis counts the seconds since the
// start; beyond it, it shows the clock.
constexpr double ElapsedSecondsAtMost = 120;

// The smallest step of 1, 2 or 5 × 10ⁿ that divides `span` into at most
// `most` steps (at least one).
double roundStep(double span, int most);
// The fewest decimals that write multiples of `step` exactly (0 for whole
// steps, 1 for 0.5, 2 for 0.25 or 0.02; at most 4).
int decimalsFor(double step);

// Multiples of a round step from `from` to `to` (both included when they
// fall on one), at most `most` steps apart in all.
QList<Tick> valueTicks(double from, double to, int most);
// Whole multiples of `step` from `from` to `to` (an axis of hops), labelled
// as whole numbers.
QList<Tick> wholeTicks(double from, double to, double step);

// Whether a time axis over this span of seconds shows the clock.
bool showsClock(double from, double to);
// Ticks of a time axis whose values are seconds since `start`: round
// seconds ("10 s") while the span is short, else the clock time at round
// steps of the clock, in `start`'s time zone.
QList<Tick> timeTicks(double from, double to, const QDateTime &start, int most);

// Of a trace's hops, which get a label where there is no room for all: the
// first step of 1, 2, 5, 10, 20 or 50 hops for which `fits` says the labels
// fit, and at that step the hops whose number is a multiple of it (hop 1
// too once the step leaves room beside it), so that labels never crowd.
int hopStep(const std::function<bool(int step)> &fits);
bool labelsHop(quint32 number, int step);

// The longest label a time axis over this span can have, to see how many
// fit.
QString widestTimeLabel(double from, double to);

} // namespace AxisTicks
