#pragma once

#include "platform/clock/timers.h"

#include <QObject>

// The stage's frame loop: ticks at the frame rate through Timers (so virtual time drives it
// too). Each tick emits enterFrame, then exitFrame; end-of-frame work (the deferred calls)
// hangs on exitFrame.
class FrameClock : public QObject
{
    Q_OBJECT
public:
    static FrameClock* instance();

    void start(int fps = 30);
    void stop();
    bool isRunning() const { return m_timer != 0; }
    int fps() const { return m_fps; }
    quint64 frameCount() const { return m_frames; }

    // Runs one frame now.
    void tick();

    // A console game holds the stage at HOLD_FPS while it lives; once the last hold is
    // released the stage goes to RELEASED_FPS.
    static constexpr int HOLD_FPS = 50;
    static constexpr int RELEASED_FPS = 31;
    void setRate(int fps);
    void hold();
    void release();
    int holds() const { return m_holds; }

    // Stops ticking and forgets the count (tests).
    static void reset();

signals:
    void enterFrame();
    void exitFrame();

private:
    explicit FrameClock(QObject* parent = nullptr);
    TimerId m_timer = 0;
    int m_fps = 30;
    quint64 m_frames = 0;
    int m_holds = 0;
};
