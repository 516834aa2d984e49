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

// The tries after a Reconnecter has given up: one at a time, each armed when the one before
// failed, the delay doubling from FIRST_DELAY up to MAX_DELAY. Each delay is drawn from the
// upper half of its step, so the clients that a server's return finds waiting do not all
// come back at the same moment.
class LateRetry
{
public:
    static constexpr qint64 FIRST_DELAY = 5000;
    static constexpr qint64 MAX_DELAY = 30000;
    using Action = std::function<void()>;

    explicit LateRetry(Action action);
    ~LateRetry();

    // Arms the next try unless one is pending.
    void arm();
    // Cancels a pending try and starts the delays from FIRST_DELAY again.
    void stop();
    bool isPending() const { return Timers::isActive(m_timer); }
    int tries() const { return m_tries; }
    // The delay before try n (0-based), for a draw in [0, 1).
    static qint64 delayFor(int n, double draw);

private:
    Action m_action;
    TimerId m_timer = 0;
    int m_tries = 0;
};
