#pragma once

#include <QMutex>
#include <QObject>
#include <QSemaphore>

#include <deque>
#include <functional>
#include <utility>

// Hands a worker's reports to the UI thread in the order they were made,
// without the worker waiting for each one. The first report into an empty
// queue posts one wake-up; the UI thread then runs the reports queued by
// then as one batch (for at most BatchBudgetMs) and returns to its event
// loop (to draw, to answer input) before the next batch, so a fast run
// costs one event per batch, not one per row, and never holds the window. At most `capacity` reports
// wait at once: a worker that gets that far ahead blocks in post() until
// the UI thread catches up.
//
// The UI thread moves what is queued to a list of its own under one lock
// (the worker, posting meanwhile, rarely finds the lock taken) and runs the
// reports from there one at a time, so a report that opens a nested event
// loop (a message box) does not let later reports overtake the ones of its
// own batch: the nested batch goes on with the same list. What a batch
// leaves waits for the timers, paints and input that came due meanwhile.
// `afterBatch` runs after each batch that ran a report (e.g. to refresh
// the bars once instead of once per row), and the hook given to
// setBeforeBatch() before its first report.
class ReportQueue {
public:
    using Report = std::function<void()>;

    ReportQueue(QObject *uiContext, int capacity, std::function<void()> afterBatch);
    ReportQueue(const ReportQueue &) = delete;
    ReportQueue &operator=(const ReportQueue &) = delete;

    void setBeforeBatch(std::function<void()> beforeBatch) { m_beforeBatch = std::move(beforeBatch); }

    // Worker thread.
    void post(Report report);
    // How many reports have been posted so far: a mark for deliverUpTo().
    quint64 postedSoFar();
    // Runs `stop` and takes the mark with nothing posted in between (both
    // under the queue's lock, which `stop` must not need).
    quint64 stopAndMark(const std::function<void()> &stop);
    // UI thread: runs every report queued when it is called, in order;
    // those queued meanwhile get a wake-up of their own.
    void deliverQueued();
    // UI thread: runs the reports posted before `mark` was taken. A cancel
    // stops the worker and takes the mark at once (stopAndMark), so the
    // rows made before the press come before its line, and after it only
    // the report of the echo the worker was in and what the stopped worker
    // writes, however the two threads are scheduled.
    void deliverUpTo(quint64 mark);

private:
    static constexpr int ReleaseGroup = 16;
    static constexpr qint64 BatchBudgetMs = 5;

    // Runs reports posted before `mark`, for at most `budgetMs` (negative:
    // no limit); those left behind get a wake-up.
    void deliver(quint64 mark, qint64 budgetMs);
    bool takeNextBefore(quint64 mark, Report &report);
    void postWakeUp();
    // A batch of what is queued now, within the time budget.
    void deliverBatch();

    QObject *m_uiContext;
    std::function<void()> m_beforeBatch;
    std::function<void()> m_afterBatch;
    QSemaphore m_freeSlots;
    QMutex m_lock;
    std::deque<Report> m_reports; // guarded by m_lock
    quint64 m_posted = 0;         // guarded by m_lock: reports ever posted
    std::deque<Report> m_staged;  // UI thread: taken from m_reports, not run yet
    quint64 m_run = 0;            // UI thread: reports ever run (or dropped)
};
