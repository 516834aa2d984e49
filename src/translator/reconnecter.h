#pragma once

#include "platform/clock/timers.h"

#include <QVariant>
#include <functional>

// Schedules reconnect attempts one delay apart, at most MAX_TRIES since the last clear; after
// that the give-up handler runs instead.
class Reconnecter
{
public:
    static constexpr int MAX_TRIES = 12;
    using Action = std::function<void()>;
    using GiveUp = std::function<void(const QVariant& info)>;

    explicit Reconnecter(qint64 delayMs, GiveUp onGiveUp = {});
    ~Reconnecter();

    void reconnect(Action action, const QVariant& info = {});
    void clear();
    void simpleClear();
    int count() const { return m_count; }
    bool isPending() const { return Timers::isActive(m_timer); }
    qint64 delay() const { return m_delay; }

private:
    qint64 m_delay;
    TimerId m_timer = 0;
    int m_count = 0;
    GiveUp m_onGiveUp;
};
