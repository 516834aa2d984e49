#include "platform/clock/timers.h"
#include "platform/clock/clock.h"

#include <QTimer>
#include <limits>

Timers::Timers()
{
    m_driver = new QTimer(this);
    m_driver->setSingleShot(true);
    m_driver->setTimerType(Qt::PreciseTimer);
    connect(m_driver, &QTimer::timeout, this, [this] {
        fireDue(Clock::elapsed());
        arm();
    });
}

Timers& Timers::self()
{
    static Timers* t = new Timers; // lives as long as the process, like the event loop
    return *t;
}

TimerId Timers::add(qint64 ms, qint64 interval, std::function<void()> fn, QObject* context)
{
    const TimerId id = m_next++;
    m_entries.emplace(id, Entry{Clock::elapsed() + qMax<qint64>(0, ms), m_seq++, interval, std::move(fn),
                               QPointer<QObject>(context), context != nullptr});
    arm();
    return id;
}

TimerId Timers::after(qint64 ms, std::function<void()> fn, QObject* context)
{
    return self().add(ms, 0, std::move(fn), context);
}

TimerId Timers::every(qint64 ms, std::function<void()> fn, QObject* context)
{
    const qint64 interval = qMax<qint64>(1, ms); // a zero interval would never let time move
    return self().add(interval, interval, std::move(fn), context);
}

void Timers::cancel(TimerId& id)
{
    if (id)
        self().m_entries.erase(id);
    id = 0;
}

bool Timers::isActive(TimerId id) { return id && self().m_entries.count(id); }

qint64 Timers::remaining(TimerId id)
{
    auto& t = self();
    auto it = t.m_entries.find(id);
    if (it == t.m_entries.end())
        return -1;
    return qMax<qint64>(0, it->second.due - Clock::elapsed());
}

int Timers::pendingCount() { return int(self().m_entries.size()); }

void Timers::setVirtual(bool on)
{
    Clock::setVirtual(on);
    self().arm();
}

bool Timers::isVirtual() { return Clock::isVirtual(); }

void Timers::advance(qint64 ms)
{
    if (!Clock::isVirtual())
        return;
    auto& t = self();
    const qint64 target = Clock::elapsed() + qMax<qint64>(0, ms);
    t.fireDue(target);
    Clock::setVirtualElapsed(target);
}

void Timers::reset()
{
    auto& t = self();
    t.m_entries.clear();
    Clock::setVirtual(false);
    t.m_driver->stop();
}

// Fires, one at a time, the earliest timer due at or before `until`; callbacks may start and
// cancel timers, so the table is searched again after each one.
void Timers::fireDue(qint64 until)
{
    if (m_firing)
        return;
    m_firing = true;
    for (;;) {
        auto best = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.hasContext && !it->second.context) {
                continue;
            }
            if (it->second.due > until)
                continue;
            if (best == m_entries.end() || it->second.due < best->second.due
                || (it->second.due == best->second.due && it->second.seq < best->second.seq))
                best = it;
        }
        // Drop timers whose context object is gone.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.hasContext && !it->second.context && it != best)
                it = m_entries.erase(it);
            else
                ++it;
        }
        if (best == m_entries.end())
            break;
        if (Clock::isVirtual() && best->second.due > Clock::elapsed())
            Clock::setVirtualElapsed(best->second.due);
        std::function<void()> fn = best->second.fn;
        if (best->second.interval > 0) {
            best->second.due += best->second.interval;
            best->second.seq = m_seq++;
        } else {
            m_entries.erase(best);
        }
        fn();
    }
    m_firing = false;
}

void Timers::arm()
{
    if (m_firing)
        return;
    if (Clock::isVirtual() || m_entries.empty()) {
        m_driver->stop();
        return;
    }
    qint64 next = std::numeric_limits<qint64>::max();
    for (const auto& [id, e] : m_entries)
        next = qMin(next, e.due);
    const qint64 wait = qBound<qint64>(qint64(0), next - Clock::elapsed(), qint64(std::numeric_limits<int>::max()));
    m_driver->start(int(wait));
}
