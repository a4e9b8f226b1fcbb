#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

// Processes events until done() holds or the time limit passes; returns
// done(). Workers report through blocking calls, so tests must keep the
// event loop running while they wait.
inline bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

// Keeps processing events for a while, e.g. so that a worker that is
// blocked in a report gets through it and on into its next echo.
inline void pumpEvents(int ms)
{
    waitUntil([] { return false; }, ms);
}
