#pragma once

class QValueAxis;

// The top of a round-trip axis for answers of up to `highestMs`, with
// `headroom` (a factor) above them: 1 ms before any answer, and never less
// than a few microseconds, so that a path of tens of microseconds fills
// the chart rather than a hair's breadth of a millisecond.
double rttAxisTop(double highestMs, double headroom);

// Sets a round-trip axis from 0 to at least `top` milliseconds, on round
// ticks, with as many decimals as the ticks need to differ (at least one
// below 5 ms). `margin` (a share of the range) opens a strip without ticks
// below 0, so that the markers of 0 ms answers are drawn whole.
void fitRttAxis(QValueAxis &axis, double top, double margin = 0);

// Sets `axis` to run from `from` to `to` with `ticks` ticks between them,
// and `margin` (a share of the range) more below `from` without a tick.
void setRangeWithMargin(QValueAxis &axis, double from, double to, int ticks, double margin);
