#pragma once

#include "stats/ProbeSample.h"

#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

// One change of a repeated trace's route: a hop answering from another
// router, or the destination at another hop. Plain value.
struct RouteChange {
    enum class Kind : quint8 {
        Router,      // hop: old address -> new address
        Destination, // the destination's hop: oldHop -> hop
    };
    Kind kind = Kind::Router;
    quint32 hop = 0;
    quint32 oldHop = 0; // Destination only
    QString oldAddress;
    QString newAddress;
    quint32 round = 0;

    bool operator==(const RouteChange &) const = default;
};

// Watches a repeated trace round after round and tells when its route
// changes. Fed with each round's trace samples once the round is over
// (the hops' answers in any order); the caller says whether the trace
// varies its flows. Plain data, one thread at a time.
//
// Routers: only "time exceeded" answers (ProbeSample::PathPlace::Transit)
// say who a hop is; a lost probe says nothing. With stable flows every
// probe of a hop takes one path, so an address other than the hop's last
// one is a change. With varying flows a load balancer spreads the probes
// over its paths, and the hop answers from each of them in turn: an
// address seen at the hop before is no change. A hop's addresses are
// learnt for its first LearningAnswers answers, silently (a balancer with
// four equal paths shows every one of them in 16 probes with 96 %
// probability); an address first seen after that is a change, from the
// address the hop answered from last, and joins the hop's addresses.
//
// The destination: its hop is the lowest at which the end of the path
// (ProbeSample::PathPlace::End) answered, as HopTable keeps it. A round
// that lost the probe of that hop meets the end one hop later: no change.
// It moved farther when a router answers at its hop or beyond, and the
// end is then met further on; it moved nearer when the end answers below
// its hop where a router answered before (without that router the earlier
// hop was only a lost probe's). When the destination moves nearer, what
// is known of the hops from its new hop on is forgotten. Varying flows may
// take paths of unequal length: as with a router's addresses, the
// destination's hops are learnt for its first LearningAnswers answers, and
// a hop it was at before is no change.
class RouteChangeDetector {
public:
    static constexpr int LearningAnswers = 16;

    explicit RouteChangeDetector(bool flowsVary) : m_flowsVary(flowsVary) { }

    // One round's samples (ping samples and other runs' are the caller's
    // to keep out); the changes it shows, in hop order.
    QList<RouteChange> addRound(quint32 round, const QList<ProbeSample> &samples);

private:
    struct HopState {
        QString lastAddress;
        QSet<QString> seen;
        int answers = 0;
    };

    std::optional<RouteChange> routerAnswered(quint32 round, quint32 hop, const QString &address);
    // Whether an address (or the destination's hop) the flows reach is new
    // enough to be a change.
    bool isChange(bool seenBefore, int answersBefore) const
    {
        return !m_flowsVary || (!seenBefore && answersBefore >= LearningAnswers);
    }

    bool m_flowsVary;
    std::map<quint32, HopState> m_hops; // the hops where a router answered
    std::optional<quint32> m_endHop;
    QSet<quint32> m_endHopsSeen;
    int m_endAnswers = 0;
    bool m_pathGrew = false; // a router answered at the end's hop; the end is to be found again
};
