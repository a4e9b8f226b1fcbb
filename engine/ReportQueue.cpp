#include "engine/ReportQueue.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTimer>

#include <utility>

ReportQueue::ReportQueue(QObject *uiContext, int capacity, std::function<void()> afterBatch)
    : m_uiContext(uiContext), m_afterBatch(std::move(afterBatch)), m_freeSlots(capacity)
{
}

void ReportQueue::post(Report report)
{
    m_freeSlots.acquire();
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_lock);
        wasEmpty = m_reports.empty();
        m_reports.push_back(std::move(report));
        ++m_posted;
    }
    // A queue that held reports already has its wake-up on the way (or is
    // being delivered, and its delivery posts one for what it leaves).
    if (wasEmpty)
        postWakeUp();
}

void ReportQueue::postWakeUp()
{
    QMetaObject::invokeMethod(m_uiContext, [this] { deliverBatch(); }, Qt::QueuedConnection);
}

void ReportQueue::deliverBatch()
{
    deliver(postedSoFar(), BatchBudgetMs);
}

quint64 ReportQueue::postedSoFar()
{
    QMutexLocker lock(&m_lock);
    return m_posted;
}

quint64 ReportQueue::stopAndMark(const std::function<void()> &stop)
{
    QMutexLocker lock(&m_lock);
    stop();
    return m_posted;
}

bool ReportQueue::takeNextBefore(quint64 mark, Report &report)
{
    if (m_run >= mark)
        return false;
    if (m_staged.empty()) {
        QMutexLocker lock(&m_lock);
        std::swap(m_staged, m_reports);
    }
    if (m_staged.empty())
        return false;
    report = std::move(m_staged.front());
    m_staged.pop_front();
    ++m_run;
    return true;
}

void ReportQueue::deliverQueued()
{
    deliver(postedSoFar(), -1);
}

void ReportQueue::deliverUpTo(quint64 mark)
{
    deliver(mark, -1);
}

void ReportQueue::deliver(quint64 mark, qint64 budgetMs)
{
    QElapsedTimer spent;
    spent.start();
    Report report;
    int freed = 0;
    bool delivered = false;
    while ((budgetMs < 0 || !delivered || spent.elapsed() < budgetMs) && takeNextBefore(mark, report)) {
        // A place is free once its report has left the queue, so the worker
        // goes on while this thread draws; freed in groups, so a worker
        // waiting for room is woken once per group, not once per row.
        if (++freed == ReleaseGroup) {
            m_freeSlots.release(freed);
            freed = 0;
        }
        if (!delivered && m_beforeBatch)
            m_beforeBatch();
        report();
        delivered = true;
    }
    if (freed > 0)
        m_freeSlots.release(freed);

    // Reports left by the time limit, and those queued during this batch
    // (their worker found the queue busy and posted no wake-up).
    bool left = !m_staged.empty();
    if (!left) {
        QMutexLocker lock(&m_lock);
        left = !m_reports.empty();
    }
    // What is left waits for the timers, paints and input that came due
    // meanwhile: a posted wake-up would run before them, batch after batch.
    if (left)
        QTimer::singleShot(0, m_uiContext, [this] { deliverBatch(); });
    if (delivered && m_afterBatch)
        m_afterBatch();
}
