// The queue that carries a worker's rows to the UI thread: order, batches
// that give the event loop its turn, the bound on waiting reports, and a
// report that opens a nested event loop.

#include "engine/ReportQueue.h"

#include "tests/support/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int Capacity = 8;

class ReportQueueTest : public ::testing::Test {
protected:
    QObject m_ui;
    std::vector<int> m_seen;
    int m_batches = 0;
    ReportQueue m_queue{&m_ui, Capacity, [this] { ++m_batches; }};

    ReportQueue::Report record(int n)
    {
        return [this, n] { m_seen.push_back(n); };
    }

    static std::vector<int> upTo(int count)
    {
        std::vector<int> numbers(count);
        for (int i = 0; i < count; ++i)
            numbers[i] = i;
        return numbers;
    }
};

TEST_F(ReportQueueTest, AWorkerFarAheadIsHeldAtTheCapacityAndEveryReportArrivesInOrder)
{
    constexpr int Reports = 2000;
    std::atomic<int> posted{0};
    std::thread worker([&] {
        for (int i = 0; i < Reports; ++i) {
            m_queue.post(record(i));
            ++posted;
        }
    });
    // Nothing delivered yet: the worker stops at the capacity.
    while (posted.load() < Capacity)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(posted.load(), Capacity);

    EXPECT_TRUE(waitUntil([&] { return int(m_seen.size()) == Reports; }, 20000));
    worker.join();
    EXPECT_EQ(m_seen, upTo(Reports));
}

TEST_F(ReportQueueTest, ABatchRunsOnlyWhatWasQueuedWhenItBeganSoTheEventLoopGetsItsTurn)
{
    // Reports that keep posting further ones model a worker that is always
    // ahead: one wake-up must not keep the thread until the queue runs dry.
    int chained = 0;
    std::function<void()> next = [&] {
        if (++chained < 50)
            std::thread([&] { m_queue.post(next); }).join();
    };
    bool timerRan = false;
    int chainedWhenTimerRan = -1;
    QTimer::singleShot(0, &m_ui, [&] {
        timerRan = true;
        chainedWhenTimerRan = chained;
    });
    std::thread([&] { m_queue.post(next); }).join();

    EXPECT_TRUE(waitUntil([&] { return chained == 50; }, 5000));
    EXPECT_TRUE(timerRan);
    EXPECT_LT(chainedWhenTimerRan, 50);
}

TEST_F(ReportQueueTest, ANestedEventLoopInAReportLetsNoLaterReportOvertakeItsBatch)
{
    // The first report opens a local event loop (as a message box does),
    // in which the user's cancel delivers what is queued.
    ReportQueue::Report modal = [this] {
        m_seen.push_back(0);
        std::thread([this] { m_queue.post(record(3)); }).join();
        QMetaObject::invokeMethod(&m_ui, [this] { m_queue.deliverQueued(); }, Qt::QueuedConnection);
        QEventLoop box;
        QTimer::singleShot(20, &box, &QEventLoop::quit);
        box.exec();
        m_seen.push_back(1);
    };
    std::thread([&] {
        m_queue.post(modal);
        m_queue.post(record(2));
    }).join();

    EXPECT_TRUE(waitUntil([&] { return m_seen.size() == 4; }, 5000));
    // 2 and 3 run inside the box's loop, in the order they were posted; the
    // batch goes on after the box and finds them done.
    EXPECT_EQ(m_seen, (std::vector<int>{0, 2, 3, 1}));
}

TEST_F(ReportQueueTest, ACancelDeliversWhatWasPostedBeforeItsMarkAndTheStoppedWorkersLinesComeAfter)
{
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            m_queue.post(record(i));
    }).join();
    // The cancel takes its mark, then stops the worker, which answers at
    // once (here: before the UI thread gets to deliver).
    const quint64 mark = m_queue.postedSoFar();
    std::thread([&] { m_queue.post(record(4)); }).join();
    m_queue.deliverUpTo(mark);
    m_seen.push_back(3); // the cancel's own line
    EXPECT_EQ(m_seen, upTo(4));
    EXPECT_EQ(m_batches, 1);

    EXPECT_TRUE(waitUntil([&] { return m_seen.size() == 5; }, 5000));
    EXPECT_EQ(m_seen, upTo(5));
    EXPECT_EQ(m_batches, 2);
}

} // namespace
