#pragma once

class QValueAxis;

// Sets a round-trip axis from 0 to at least `top` milliseconds, on round
// ticks, with a decimal where whole numbers would repeat.
void fitRttAxis(QValueAxis &axis, double top);
