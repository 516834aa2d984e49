/*
 * Turns one repeating timer into frames. Holds are counted, so the rate changes only at the first
 * hold() and the last release(), and a running timer is restarted to take the new rate.
 */
#include "platform/clock/frameclock.h"

FrameClock::FrameClock(QObject* parent)
    : QObject(parent)
{}

FrameClock* FrameClock::instance()
{
    static FrameClock* f = new FrameClock;
    return f;
}

void FrameClock::start(int fps)
{
    stop();
    m_fps = qBound(1, fps, 240);
    // The period is in whole milliseconds: 31 fps gives 1000 / 31 = 32 ms.
    m_timer = Timers::every(
        1000 / m_fps, [this] { tick(); }, this);
}

void FrameClock::stop() { Timers::cancel(m_timer); }

void FrameClock::tick()
{
    ++m_frames;
    emit enterFrame();
    emit exitFrame();
}

void FrameClock::setRate(int fps)
{
    if (fps == m_fps)
        return;
    if (isRunning())
        start(fps);
    else
        m_fps = fps;
}

void FrameClock::hold()
{
    if (++m_holds == 1)
        setRate(HOLD_FPS);
}

void FrameClock::release()
{
    if (m_holds == 0)
        return;
    if (--m_holds == 0)
        setRate(RELEASED_FPS);
}

void FrameClock::reset()
{
    instance()->stop();
    instance()->m_frames = 0;
    instance()->m_holds = 0;
    instance()->m_fps = 30;
}
