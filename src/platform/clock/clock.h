#pragma once

#include <QtGlobal>

// The client's one time source. Every reading of "now" goes through here so that tests can
// run on virtual time (see Timers::setVirtual): while virtual, time moves only by advance().
class Clock
{
public:
    // Milliseconds since the client started (monotonic).
    static qint64 elapsed();
    // Milliseconds since 1970 UTC on the device clock.
    static qint64 now();

    // Server time: milliseconds since 1970 UTC as the server counts them. 0 offset until the
    // server's time is first set; before that serverTime() reads elapsed().
    static void setServerTime(qint64 serverMs);
    static qint64 serverTime();
    static qint64 serverOffset();

    // Virtual time (used by Timers). While virtual, elapsed() and now() read the virtual clock.
    static bool isVirtual();
    static void setVirtual(bool on);
    static void setVirtualElapsed(qint64 ms);

    // Back to real time, offset 0.
    static void reset();
};
