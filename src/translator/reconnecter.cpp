#include "translator/reconnecter.h"

Reconnecter::Reconnecter(qint64 delayMs, GiveUp onGiveUp)
    : m_delay(delayMs)
    , m_onGiveUp(std::move(onGiveUp))
{}

Reconnecter::~Reconnecter() { Timers::cancel(m_timer); }

void Reconnecter::reconnect(Action action, const QVariant& info)
{
    if (m_count >= MAX_TRIES) {
        if (m_onGiveUp)
            m_onGiveUp(info);
        return;
    }
    Timers::cancel(m_timer);
    m_timer = Timers::after(m_delay, [this, action = std::move(action)] {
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
