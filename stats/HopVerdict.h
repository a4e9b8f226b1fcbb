#pragma once

#include "stats/HopTable.h"

#include <QList>
#include <QString>

// What a repeated trace's answers say of each hop: where loss of traffic
// begins, which routers merely answer less, which never answer. Plain
// value, made from a HopTable by judge(); any thread.
//
// The rule. Loss of traffic at a hop shows at every hop after it too: a
// probe for a later hop passes the same router and link. A router that
// limits its own ICMP answers (most do) loses only the probes meant for
// it. So each hop is compared with the hops after it, its loss ratio
// against theirs with LossBounds::significantlyMore (one-sided 95 %):
//
// - A hop with fewer than MinRounds probes gets TooFewRounds and takes
//   part in no comparison: below that, one lost probe swings the ratio by
//   10 % or more.
// - AnswersLimited: the hop lost significantly more than some later hop up
//   to the destination, which its probes passed to get there.
// - LossStarts: the destination lost probes. Going back from it, the last
//   hop that lost significantly less than the destination marks where that
//   loss is not yet; the first hop after it that lost probes itself and
//   does not limit its answers is where the loss begins. The hops between
//   it and the destination CarriesLoss. The hop that lost less is then
//   looked at the same way, so loss added at two places gives two starts;
//   each start explains the difference between the loss after it and the
//   loss before it, so the starts add up to the destination's loss. A hop
//   that limits its answers hides whether loss began at it: the start is
//   the first hop after it that shows the loss plainly.
// - NoAnswer: never answered while a later hop did (a filter; harmless).
//   SilentToTheEnd: neither it nor any hop after it answered, so the trace
//   cannot tell whether its probes went on.
// - Ok: everything else, including a hop whose few lost probes are within
//   chance of the hops after it and did not reach the destination.
struct HopVerdict {
    enum class Kind : quint8 {
        TooFewRounds,
        Ok,
        NoAnswer,
        SilentToTheEnd,
        AnswersLimited,
        LossStarts,
        CarriesLoss,
    };
    // Below this many probes a hop gets no verdict but TooFewRounds.
    static constexpr quint64 MinRounds = 10;

    quint32 hop = 0;
    Kind kind = Kind::TooFewRounds;
    bool isEnd = false;   // the destination's hop (or the router that said unreachable)
    QString address;      // the address that answered most often; empty when silent
    quint64 sent = 0;
    double lossPercent = 0; // the hop's own
    // LossStarts: the percentage points of the destination's loss that
    // begin here.
    double explainedLossPercent = 0;
    // CarriesLoss: the hop where that loss begins.
    quint32 lossFrom = 0;

    // In hop order, one for every hop of the table.
    static QList<HopVerdict> judge(const HopTable &table);
};
