#include "engine/PathMtuSearch.h"

#include <algorithm>

PathMtuSearch::PathMtuSearch(int smallest, int largest)
    : m_smallest(smallest), m_largest(std::max(smallest, largest))
{
}

namespace {

// The smaller of two sizes where 0 stands for none.
int smallerSize(int a, int b)
{
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

} // namespace

int PathMtuSearch::Hop::ruledOut() const
{
    return smallerSize(ruledOutByAnswer, silent ? 0 : ruledOutBySilence);
}

const PathMtuSearch::Hop *PathMtuSearch::find(int hop) const
{
    const auto at = m_hops.find(hop);
    return at == m_hops.end() ? nullptr : &at->second;
}

int PathMtuSearch::largestPassing(int hop) const
{
    int size = 0;
    for (auto at = m_hops.lower_bound(hop); at != m_hops.end(); ++at)
        size = std::max(size, at->second.passed);
    return size;
}

int PathMtuSearch::smallestRuledOut(int hop) const
{
    int size = m_largest + 1;
    for (auto at = m_hops.begin(); at != m_hops.end() && at->first <= hop; ++at) {
        if (at->second.ruledOut() > 0)
            size = std::min(size, at->second.ruledOut());
    }
    // A size that did pass outweighs what ruled it out (a route that
    // changed, a router that claimed too much): the answers that came win.
    return std::max(size, largestPassing(hop) + 1);
}

bool PathMtuSearch::isSettled(int hop) const
{
    const int passing = largestPassing(hop);
    const int ruledOut = smallestRuledOut(hop);
    return ruledOut - 1 < m_smallest || (passing > 0 && ruledOut - passing <= 1);
}

std::optional<int> PathMtuSearch::nextSize(int hop) const
{
    if (isSilent(hop) || isSettled(hop))
        return std::nullopt;
    const Hop *state = find(hop);
    const int passing = largestPassing(hop);
    const int ruledOut = smallestRuledOut(hop);
    if (state && state->namedMtu && *state->namedMtu > passing && *state->namedMtu < ruledOut)
        return state->namedMtu;
    // Nothing ruled out by this hop yet: the largest size still possible.
    if (!state || (state->ruledOut() == 0 && !state->routerSpoke))
        return ruledOut - 1;
    // Does the hop answer at all? Only then is a search worth it.
    if (passing == 0)
        return m_smallest;
    return passing + (ruledOut - passing) / 2;
}

void PathMtuSearch::passed(int hop, int size)
{
    Hop &state = m_hops[hop];
    state.passed = std::max(state.passed, size);
}

void PathMtuSearch::tooBig(int hop, int size, int mtu)
{
    Hop &state = m_hops[hop];
    state.routerSpoke = true;
    int ruledOut = size;
    if (mtu >= m_smallest && mtu < size) {
        state.namedMtu = mtu;
        ruledOut = mtu + 1;
    }
    state.ruledOutByAnswer = smallerSize(state.ruledOutByAnswer, ruledOut);
}

void PathMtuSearch::vanished(int hop, int size)
{
    Hop &state = m_hops[hop];
    if (++state.vanishedTimes[size] < SilentTries)
        return;
    // The smallest size, or one known to get there: it is the hop that
    // stays silent, not the size that is too big.
    if (size <= m_smallest || size <= largestPassing(hop)) {
        state.silent = true;
        return;
    }
    state.ruledOutBySilence = smallerSize(state.ruledOutBySilence, size);
}

std::optional<int> PathMtuSearch::mtu(int hop) const
{
    if (isSilent(hop) || !isSettled(hop))
        return std::nullopt;
    const int passing = largestPassing(hop);
    return passing > 0 ? std::optional(passing) : std::nullopt;
}

bool PathMtuSearch::isSilent(int hop) const
{
    const Hop *state = find(hop);
    return state && state->silent;
}

std::optional<PathMtuSearch::BlackHole> PathMtuSearch::blackHole() const
{
    BlackHole last{0, 0, m_largest, 0}; // this host: its interface's MTU
    bool routerSpoke = false;           // for a hop after `last`
    for (const auto &[hop, state] : m_hops) {
        routerSpoke = routerSpoke || state.routerSpoke;
        if (state.silent)
            continue;
        const auto hopMtu = mtu(hop);
        if (!hopMtu)
            return std::nullopt; // not settled yet: what lies beyond is not known
        if (*hopMtu < last.lastHopMtu && !routerSpoke)
            return BlackHole{last.lastHop, hop, last.lastHopMtu, *hopMtu};
        last = BlackHole{hop, 0, *hopMtu, 0};
        routerSpoke = false;
    }
    return std::nullopt;
}
