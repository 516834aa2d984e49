/*
 * Keeps entries by id beside a set ordered by due time and start sequence, and drives them with
 * one single-shot QTimer armed for the earliest. A timeout runs fireDue() and then arm(); in
 * virtual mode advance() calls fireDue() instead. An entry and its key in the set must change
 * together, because cancel() rebuilds the key from the entry's due and seq. m_firing keeps
 * callbacks from starting a second firing loop inside the first.
 */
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
    // A negative delay counts as 0; even then fn is left to the firing loop and not called here.
    const qint64 due = Clock::elapsed() + qMax<qint64>(0, ms);
    const quint64 seq = m_seq++;
    // A QPointer reads null both for no context and for a deleted one; hasContext tells them
    // apart.
    m_entries.emplace(id, Entry{due, seq, interval, std::move(fn), QPointer<QObject>(context), context != nullptr});
    m_order.emplace(due, seq, id);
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
    auto& t = self();
    auto it = t.m_entries.find(id);
    if (it != t.m_entries.end()) {
        t.m_order.erase({it->second.due, it->second.seq, id});
        t.m_entries.erase(it);
    }
    id = 0;
}

bool Timers::isActive(TimerId id)
{
    auto& t = self();
    auto it = t.m_entries.find(id);
    // A dead context leaves its entry in the map until its due time comes, so finding the entry is
    // not enough.
    return it != t.m_entries.end() && (!it->second.hasContext || it->second.context);
}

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
    t.m_order.clear();
    Clock::setVirtual(false);
    t.m_driver->stop();
}

// Fires, one at a time, the earliest timer due at or before `until`; callbacks may start and
// cancel timers, so the order is looked at again after each one.
void Timers::fireDue(qint64 until)
{
    if (m_firing)
        return;
    m_firing = true;
    while (!m_order.empty()) {
        const auto [due, seq, id] = *m_order.begin();
        if (due > until)
            break;
        m_order.erase(m_order.begin());
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            continue;
        Entry& e = it->second;
        if (e.hasContext && !e.context) { // its object is gone
            m_entries.erase(it);
            continue;
        }
        // Each callback reads its own due time: from 0, advance(100) runs timers set for 30 and 80
        // at elapsed 30 and 80, then ends at 100.
        if (Clock::isVirtual() && due > Clock::elapsed())
            Clock::setVirtualElapsed(due);
        // A copy, since the callback may cancel its own timer and destroy the entry that holds the
        // function.
        std::function<void()> fn = e.fn;
        if (e.interval > 0) {
            // Counted from the last due time, so lateness does not add up: a 100 ms timer due at
            // 100 but run at 130 is next due at 200. The new seq puts it behind timers already
            // waiting for that moment.
            e.due += e.interval;
            e.seq = m_seq++;
            m_order.emplace(e.due, e.seq, id);
        } else {
            m_entries.erase(it);
        }
        fn();
    }
    m_firing = false;
}

void Timers::arm()
{
    if (m_firing)
        return;
    if (Clock::isVirtual() || m_order.empty()) {
        m_driver->stop();
        return;
    }
    const qint64 next = std::get<0>(*m_order.begin());
    // An overdue timer gives 0. A wait too long for QTimer's int is cut short; that timeout finds
    // nothing due and arms again.
    const qint64 wait = qBound<qint64>(qint64(0), next - Clock::elapsed(), qint64(std::numeric_limits<int>::max()));
    m_driver->start(int(wait));
}
