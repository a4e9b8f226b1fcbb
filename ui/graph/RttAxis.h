#pragma once

class QValueAxis;

// Sets a round-trip axis from 0 to at least `top` milliseconds, on round
// ticks, with a decimal where whole numbers would repeat. `margin` (a share
// of the range) opens a strip without ticks below 0, so that the markers of
// 0 ms answers are drawn whole.
void fitRttAxis(QValueAxis &axis, double top, double margin = 0);

// Sets `axis` to run from `from` to `to` with `ticks` ticks between them,
// and `margin` (a share of the range) more below `from` without a tick.
void setRangeWithMargin(QValueAxis &axis, double from, double to, int ticks, double margin);
