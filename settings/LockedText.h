#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

// A text one thread sets while others read it, with the interface of the
// atomics beside it in the settings record: every load and store takes the
// text's own lock, so a reader gets the whole old text or the whole new one.
class LockedText {
public:
    explicit LockedText(QString text) : m_text(std::move(text)) {}

    QString load() const
    {
        QMutexLocker lock(&m_lock);
        return m_text;
    }
    void store(const QString &text)
    {
        QMutexLocker lock(&m_lock);
        m_text = text;
    }

private:
    mutable QMutex m_lock;
    QString m_text; // guarded by m_lock
};
