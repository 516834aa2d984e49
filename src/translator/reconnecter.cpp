/*
 * Runs retry callbacks on one timer per object. The timer callbacks capture this, so the
 * destructors must cancel them.
 */
#include "translator/reconnecter.h"

#include <QRandomGenerator>
#include <algorithm>

Reconnecter::Reconnecter(qint64 delayMs, GiveUp onGiveUp)
    : m_delay(delayMs)
    , m_onGiveUp(std::move(onGiveUp))
{}

Reconnecter::~Reconnecter() { Timers::cancel(m_timer); }

void Reconnecter::reconnect(Action action, const QVariant& info)
{
    // Tries are counted when the timer fires, so a call that replaces a pending one costs nothing.
    // clear() resets the count; simpleClear() keeps it.
    if (m_count >= MAX_TRIES) {
        if (m_onGiveUp)
            m_onGiveUp(info);
        return;
    }
    Timers::cancel(m_timer);
    m_timer = Timers::after(m_delay, [this, action = std::move(action)] {
        // The id and count are updated first, so the action may schedule the next try itself.
        m_timer = 0;
        ++m_count;
        action();
    });
}

void Reconnecter::clear()
{
    Timers::cancel(m_timer);
    m_count = 0;
}

void Reconnecter::simpleClear() { Timers::cancel(m_timer); }

LateRetry::LateRetry(Action action)
    : m_action(std::move(action))
{}

LateRetry::~LateRetry() { Timers::cancel(m_timer); }

qint64 LateRetry::delayFor(int n, double draw)
{
    qint64 step = FIRST_DELAY;
    // Stopping at MAX_DELAY keeps a large n from overflowing. For n = 3 the step reaches 40000, is
    // cut to 30000, and the draw gives 15000 to 30000 ms.
    for (int i = 0; i < n && step < MAX_DELAY; ++i)
        step *= 2;
    step = std::min(step, MAX_DELAY);
    const double d = std::clamp(draw, 0.0, 1.0);
    return step / 2 + qint64(double(step / 2) * d);
}

void LateRetry::arm()
{
    if (isPending())
        return;
    const qint64 ms = delayFor(m_tries, QRandomGenerator::global()->generateDouble());
    m_timer = Timers::after(ms, [this] {
        m_timer = 0;
        ++m_tries;
        m_action();
    });
}

void LateRetry::stop()
{
    Timers::cancel(m_timer);
    m_tries = 0;
}
