#pragma once

#include "platform/clock/clock.h"
#include "platform/clock/timers.h"

#include <QHash>
#include <QString>

// A table whose entries expire: every maxTime ms a sweep drops each entry stored more than
// maxTime ms ago, so an unused entry lives between maxTime and twice that. getItem does
// not renew an entry; storing it again does.
template<typename T>
class QueueHash
{
public:
    explicit QueueHash(qint64 maxTime = 60000)
        : m_maxTime(maxTime)
    {
        m_sweep = Timers::every(m_maxTime, [this] { sweep(); });
    }
    ~QueueHash() { Timers::cancel(m_sweep); }
    QueueHash(const QueueHash&) = delete;
    QueueHash& operator=(const QueueHash&) = delete;

    void addItem(const QString& key, const T& value)
    {
        m_hash.insert(key, value);
        m_times.insert(key, Clock::elapsed());
    }
    // The value, or a default-constructed one when absent.
    T getItem(const QString& key) const { return m_hash.value(key); }
    bool contains(const QString& key) const { return m_hash.contains(key); }
    void removeItem(const QString& key)
    {
        m_hash.remove(key);
        m_times.remove(key);
    }
    int size() const { return m_hash.size(); }
    qint64 maxTime() const { return m_maxTime; }
    void clear()
    {
        m_hash.clear();
        m_times.clear();
    }
    // Restarts the sweep timer (after Timers::reset() in tests).
    void restartSweep()
    {
        Timers::cancel(m_sweep);
        m_sweep = Timers::every(m_maxTime, [this] { sweep(); });
    }

    void sweep()
    {
        const qint64 now = Clock::elapsed();
        for (auto it = m_times.begin(); it != m_times.end();) {
            if (now - it.value() > m_maxTime) {
                m_hash.remove(it.key());
                it = m_times.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    qint64 m_maxTime;
    QHash<QString, T> m_hash;
    QHash<QString, qint64> m_times;
    TimerId m_sweep = 0;
};
