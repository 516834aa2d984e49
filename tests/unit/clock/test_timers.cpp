/*
 * Checks timers, the clock and the frame clock against a virtual time that moves only when a test
 * calls Timers::advance, so delays of minutes run at once and instants compare exactly. These
 * services are reached through static calls and share state between tests, so init resets them and
 * turns virtual time on before each one. One test switches to real time and waits on the event
 * loop instead.
 */
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "utils/functionutils.h"

#include <QtTest>

class TestTimers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Timers::reset();
        FrameClock::reset();
        FunctionUtils::reset();
        Timers::setVirtual(true);
    }
    void cleanup() { Timers::reset(); }

    void firesDueTimersInTimeOrder()
    {
        QStringList fired;
        QList<qint64> at;
        // Started first but due last, so the expected order can only come from due times; the two
        // timers at 100 keep their starting order.
        Timers::after(300, [&] {
            fired << "c";
            at << Clock::elapsed();
        });
        Timers::after(100, [&] {
            fired << "a";
            at << Clock::elapsed();
        });
        Timers::after(100, [&] {
            fired << "b";
            at << Clock::elapsed();
        });
        const qint64 t0 = Clock::elapsed();
        Timers::advance(99);
        QVERIFY(fired.isEmpty());
        Timers::advance(250);
        QCOMPARE(fired, (QStringList{"a", "b", "c"}));
        // Within a callback the clock reads that timer's due time, not the end of the advance (t0
        // + 349).
        QCOMPARE(at, (QList<qint64>{t0 + 100, t0 + 100, t0 + 300}));
        QCOMPARE(Clock::elapsed(), t0 + 349);
        QCOMPARE(Timers::pendingCount(), 0);
    }

    void repeatingTimerAndCancel()
    {
        int n = 0;
        TimerId id = Timers::every(1000, [&] { ++n; });
        // Fires at 1000, 2000 and 3000; the next is due at 4000, leaving 500.
        Timers::advance(3500);
        QCOMPARE(n, 3);
        QCOMPARE(Timers::remaining(id), 500);
        Timers::cancel(id);
        // Cancelling also zeroes the caller's id.
        QCOMPARE(id, TimerId(0));
        Timers::advance(5000);
        QCOMPARE(n, 3);
    }

    void callbackMayStartAndCancelTimers()
    {
        QStringList fired;
        TimerId later = Timers::after(200, [&] { fired << "cancelled"; });
        Timers::after(100, [&] {
            fired << "first";
            Timers::cancel(later);
            Timers::after(50, [&] { fired << "chained"; });
        });
        // The chained timer is due at 100 + 50 = 150, so this same advance must pick it up.
        Timers::advance(1000);
        QCOMPARE(fired, (QStringList{"first", "chained"}));
    }

    void timerOfDestroyedContextIsDropped()
    {
        int n = 0;
        auto* ctx = new QObject;
        TimerId id = Timers::after(
            10, [&] { ++n; }, ctx);
        delete ctx;
        QVERIFY(!Timers::isActive(id));
        Timers::advance(20);
        QCOMPARE(n, 0);
        QVERIFY(!Timers::isActive(id));
    }

    void thirtyMinutesInVirtualTime()
    {
        bool fired = false;
        Timers::after(1800000, [&] { fired = true; });
        Timers::advance(1799999);
        QVERIFY(!fired);
        Timers::advance(1);
        QVERIFY(fired);
    }

    void realTimeTimerFires()
    {
        Timers::setVirtual(false);
        bool fired = false;
        Timers::after(5, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
    }

    void serverTimeOffset()
    {
        // Virtual time stands still between this reading and setServerTime, which makes the offset
        // exact; advancing moves the server time but not the offset.
        const qint64 local = Clock::elapsed();
        Clock::setServerTime(1703577600000LL);
        Timers::advance(1500);
        QCOMPARE(Clock::serverTime(), 1703577600000LL + 1500);
        QCOMPARE(Clock::serverOffset(), 1703577600000LL - local);
    }

    void frameClockTicksAtItsRate()
    {
        int frames = 0;
        QObject scope; // the frame clock outlives this function's counter
        connect(FrameClock::instance(), &FrameClock::enterFrame, &scope, [&] { ++frames; });
        FrameClock::instance()->start(30);
        Timers::advance(1000);
        FrameClock::instance()->stop();
        // One frame either way is allowed, as 1000 / 30 is not a whole number of milliseconds.
        QVERIFY2(frames >= 29 && frames <= 31, qPrintable(QString::number(frames)));
        FrameClock::instance()->disconnect(this);
    }
};

QTEST_GUILESS_MAIN(TestTimers)
#include "test_timers.moc"
