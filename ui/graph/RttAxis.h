#pragma once

class QValueAxis;
class QCategoryAxis;

#include "ui/graph/AxisTicks.h"

// The top of a round-trip axis for answers of up to `highestMs`, with
// `headroom` (a factor) above them: 1 ms before any answer, and never less
// than a few microseconds, so that a path of tens of microseconds fills
// the chart rather than a hair's breadth of a millisecond.
double rttAxisTop(double highestMs, double headroom);

// Sets a value axis from 0 to at least `top`, its ticks a round step apart
// (1, 2 or 5 × 10ⁿ, at most `most` steps), written with the decimals the
// step needs and their unit: `unit` is a string-table text whose %s stands
// for the number ("%s ms"). The unit on every label spares the axis a
// title, which Qt Charts turns on its side and cuts short ("⋮") on a low
// chart. `margin` (a share of the range) opens a strip without ticks below
// 0, so that the markers of 0 ms answers are drawn whole.
void fitRoundAxis(QValueAxis &axis, double top, int most, const QString &unit, double margin = 0);

// Puts `ticks` on a category axis as labels on their values, the axis
// running from `from` to `to`. Leaves the axis alone when it shows them
// already, so that a redraw of the same range costs no new layout.
void setAxisTicks(QCategoryAxis &axis, double from, double to, const QList<AxisTicks::Tick> &ticks);

// How many steps of labels `labelWidth` wide fit along `length` pixels of
// an axis, with room between them (at least one).
int ticksThatFit(double length, double labelWidth);
