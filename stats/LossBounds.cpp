/*
 * Computes Wilson bounds for a loss count, and compares two counts by combining the distance from
 * each ratio to the bound that faces the other.
 */
#include "stats/LossBounds.h"

#include <algorithm>
#include <cmath>

namespace {

struct Interval {
    double lower;
    double upper;
};

Interval wilson(LossBounds::Count count)
{
    if (count.sent == 0)
        return {0.0, 1.0};
    const double n = double(count.sent);
    const double p = count.ratio();
    const double z2 = LossBounds::Z * LossBounds::Z;
    const double scale = 1.0 + z2 / n;
    const double centre = (p + z2 / (2 * n)) / scale;
    const double half = LossBounds::Z / scale * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    // At none or all lost, rounding could push a bound slightly outside the range.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

} // namespace

namespace LossBounds {

double lower(Count count)
{
    return wilson(count).lower;
}

double upper(Count count)
{
    return wilson(count).upper;
}

bool significantlyMore(Count a, Count b)
{
    if (a.sent == 0 || b.sent == 0)
        return false;
    // For 3 of 10 against 0 of 10, below is about 0.17 and above about 0.21; 0.3 minus their root
    // of squares, 0.27, is just over 0.
    const double below = a.ratio() - lower(a);
    const double above = upper(b) - b.ratio();
    return a.ratio() - b.ratio() - std::sqrt(below * below + above * above) > 0;
}

} // namespace LossBounds
