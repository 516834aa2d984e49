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

void FrameClock::reset()
{
    instance()->stop();
    instance()->m_frames = 0;
}
