/*
 * Keeps a running loss count and a running sum of answers over a sliding window, so a probe costs
 * the same whatever the window's length. add() takes the new probe in, pushes the oldest out, and
 * reports only when the on/off state it works out differs from the stored one.
 */
#include "stats/AlertWindow.h"

#include <algorithm>

AlertWindow::AlertWindow(const Limits &limits) : m_limits(limits)
{
    // A window of 0 would make add() divide by zero.
    m_limits.windowProbes = std::max(1, m_limits.windowProbes);
}

std::optional<AlertWindow::Transition> AlertWindow::add(std::optional<std::chrono::microseconds> roundTrip)
{
    ++m_probes;
    m_window.push_back(roundTrip);
    if (roundTrip)
        m_answeredSumUs += roundTrip->count();
    else
        ++m_lost;
    if (int(m_window.size()) > m_limits.windowProbes) {
        const auto oldest = m_window.front();
        m_window.pop_front();
        if (oldest)
            m_answeredSumUs -= oldest->count();
        else
            --m_lost;
    }
    if (int(m_window.size()) < m_limits.windowProbes)
        return std::nullopt;

    Transition figures;
    figures.probe = m_probes;
    figures.windowProbes = m_limits.windowProbes;
    // With 3 of 20 probes lost this gives 15 %, and the average below is taken over the 17
    // answers.
    figures.lossPercent = 100.0 * m_lost / m_limits.windowProbes;
    const int answered = m_limits.windowProbes - m_lost;
    if (answered > 0)
        figures.averageMs = double(m_answeredSumUs) / answered / 1000.0;
    figures.lossOver = m_limits.lossPercent && figures.lossPercent > *m_limits.lossPercent;
    figures.averageOver = m_limits.averageMs && figures.averageMs && *figures.averageMs > *m_limits.averageMs;

    const bool on = figures.lossOver || figures.averageOver;
    if (on == m_on)
        return std::nullopt;
    m_on = on;
    figures.kind = on ? Transition::Kind::Started : Transition::Kind::Ended;
    return figures;
}
