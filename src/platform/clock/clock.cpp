/*
 * Keeps all time state in one object whose monotonic timer starts at the first use. Virtual mode
 * replaces both the elapsed and the wall reading with one stored count, and server time is an
 * offset from elapsed(), so it follows whichever mode is on.
 */
#include "platform/clock/clock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {
struct ClockState
{
    QElapsedTimer started;
    qint64 wallAtStart = 0;
    qint64 serverOffset = 0;
    bool virtualMode = false;
    qint64 virtualElapsed = 0;
    qint64 virtualWallAtStart = 0;

    ClockState()
    {
        started.start();
        wallAtStart = QDateTime::currentMSecsSinceEpoch();
    }
};

ClockState& state()
{
    static ClockState s;
    return s;
}
} // namespace

qint64 Clock::elapsed()
{
    auto& s = state();
    return s.virtualMode ? s.virtualElapsed : s.started.elapsed();
}

qint64 Clock::now()
{
    auto& s = state();
    if (s.virtualMode)
        return s.virtualWallAtStart + s.virtualElapsed;
    return QDateTime::currentMSecsSinceEpoch();
}

// Server time 5000 set at elapsed 200 stores 4800; at elapsed 350 serverTime() reads 5150.
void Clock::setServerTime(qint64 serverMs) { state().serverOffset = serverMs - elapsed(); }
qint64 Clock::serverTime() { return state().serverOffset + elapsed(); }
qint64 Clock::serverOffset() { return state().serverOffset; }
bool Clock::isVirtual() { return state().virtualMode; }

void Clock::setVirtual(bool on)
{
    auto& s = state();
    // Switching on twice must not read the real timer again, which would discard the virtual time
    // already advanced.
    if (on == s.virtualMode)
        return;
    if (on) {
        s.virtualElapsed = s.started.elapsed();
        // Keeps now() from jumping on entry: wall 10000 at elapsed 400 gives 9600, and 9600 + 400
        // is 10000 again.
        s.virtualWallAtStart = QDateTime::currentMSecsSinceEpoch() - s.virtualElapsed;
    }
    s.virtualMode = on;
}

void Clock::setVirtualElapsed(qint64 ms)
{
    if (state().virtualMode)
        state().virtualElapsed = ms;
}

void Clock::reset()
{
    auto& s = state();
    s.virtualMode = false;
    s.serverOffset = 0;
}
