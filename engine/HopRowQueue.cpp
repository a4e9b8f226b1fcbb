/*
 * Holds trace rows back until their names are known and releases them from the front only, so hop
 * order survives names that come out of order. write() collects delivered names, fills free
 * look-up slots and writes the leading complete rows; finish() repeats that, waiting between
 * passes. m_asking rises with each request and falls with each matched name, which bounds the
 * look-ups.
 */
#include "engine/HopRowQueue.h"

#include "engine/RunContext.h"

void HopRowQueue::add(quint32 hop, const platform::EchoResult &result, bool named)
{
    m_entries.push_back({Row{hop, result, named, std::nullopt}});
}

void HopRowQueue::takeNames()
{
    for (auto &[hop, name] : m_run.stop.takeHopNames()) {
        for (Entry &entry : m_entries) {
            // A name goes to an entry that asked and has none yet; a name without such an entry is
            // dropped.
            if (entry.row.hop == hop && entry.asked && !entry.arrived) {
                entry.row.name = std::move(name);
                entry.arrived = true;
                --m_asking;
                break;
            }
        }
    }
}

void HopRowQueue::startLookups()
{
    for (Entry &entry : m_entries) {
        if (m_asking >= MaxLookups)
            return;
        if (entry.row.named && !entry.asked) {
            m_run.reports.requestHopName(m_run, entry.row.hop, entry.row.result.address);
            entry.asked = true;
            ++m_asking;
        }
    }
}

void HopRowQueue::lookUp()
{
    // Names first: each one that came frees a slot startLookups() can use in the same pass.
    takeNames();
    // A stopped run asks no more, and nothing more comes.
    if (!m_run.stop.stopping())
        startLookups();
}

void HopRowQueue::write()
{
    lookUp();
    // With hops 3 and 5 complete and 4 still waiting, only 3 is written.
    while (!m_entries.empty() && m_entries.front().complete()) {
        const Row row = std::move(m_entries.front().row);
        m_entries.pop_front();
        m_writeRow(row);
    }
}

void HopRowQueue::finish(const std::function<void()> &beforeWait)
{
    // Each wait ends with a name that came (which completes a row or frees
    // room for a look-up) or with a stop.
    for (;;) {
        write();
        if (m_entries.empty() || m_run.stop.stopping())
            break;
        beforeWait();
        m_run.stop.waitHopNames();
    }
    m_entries.clear();
}

const HopRowQueue::Row *HopRowQueue::waitingForName() const
{
    if (m_entries.empty() || m_entries.front().complete())
        return nullptr;
    return &m_entries.front().row;
}
