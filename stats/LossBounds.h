#pragma once

#include <QtGlobal>

// How sure a count of lost probes makes us of a loss ratio, and of one
// ratio being higher than another. The verdicts on a path's hops rest on
// these two questions.
//
// Bounds are Wilson score bounds (one-sided, 95 %): unlike the plain
// p ± z·sqrt(p(1-p)/n) they stay inside [0, 1] and mean something at 0 of
// 10 lost. "Significantly more loss" is Newcombe's hybrid score test for
// the difference of two ratios (his method 10, 1998): a's ratio minus b's
// minus sqrt((a - a's lower bound)² + (b's upper bound - b)²) is above 0.
// At 10 probes each that takes 3 lost against none; at 100 each, 6 against
// 1. Pure functions, any thread.
namespace LossBounds {

// The normal quantile of a one-sided 95 % bound.
constexpr double Z = 1.6449;

struct Count {
    quint64 lost = 0;
    quint64 sent = 0;

    double ratio() const { return sent == 0 ? 0.0 : double(lost) / double(sent); }
};

// The least and the greatest loss ratio the count leaves likely; 0 and 1
// for a count of nothing sent.
double lower(Count count);
double upper(Count count);

// Whether a's loss ratio is higher than b's beyond chance.
bool significantlyMore(Count a, Count b);

} // namespace LossBounds
