/*
 * Checks that calls queued with FunctionUtils::callLater() run once, at the end of a frame, with
 * the last arguments given. init() resets the timers, the frame clock and the queue, switches to
 * virtual time and connects exitFrame to FunctionUtils::update(). A test then queues calls and
 * produces frames, either directly with tick() or by advancing the timers under a started clock.
 */
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "utils/functionutils.h"

#include <QtTest>

class Box : public QObject
{
    Q_OBJECT
public:
    QList<int> calls;
    void layout(int v) { calls << v; }
};

static QList<int> g_free;
static void freeFn(int v) { g_free << v; }

class TestFunctionUtils : public QObject
{
    Q_OBJECT
    QMetaObject::Connection m_conn;
private slots:
    void init()
    {
        Timers::reset();
        FrameClock::reset();
        FunctionUtils::reset();
        g_free.clear();
        Timers::setVirtual(true);
        m_conn = connect(FrameClock::instance(), &FrameClock::exitFrame, [] { FunctionUtils::update(); });
    }
    void cleanup()
    {
        // Each init() connects again, so a connection left here would run the queue twice per
        // frame in the next test.
        disconnect(m_conn);
        Timers::reset();
    }

    void lastArgumentsWinWithinOneFrame()
    {
        Box a;
        FunctionUtils::callLater(&a, &Box::layout, 1);
        FunctionUtils::callLater(&a, &Box::layout, 2);
        QVERIFY(a.calls.isEmpty());
        FrameClock::instance()->tick();
        QCOMPARE(a.calls, QList<int>{2});
        // The second frame shows that the entry left the queue after it ran.
        FrameClock::instance()->tick();
        QCOMPARE(a.calls, QList<int>{2});
    }

    void distinctFunctionsAndObjectsEachRunOnce()
    {
        Box a, b;
        FunctionUtils::callLater(&a, &Box::layout, 1);
        FunctionUtils::callLater(&b, &Box::layout, 7);
        FunctionUtils::callLater(&freeFn, 3);
        FunctionUtils::callLater(&freeFn, 4);
        FrameClock::instance()->tick();
        QCOMPARE(a.calls, QList<int>{1});
        QCOMPARE(b.calls, QList<int>{7});
        QCOMPARE(g_free, QList<int>{4});
        FrameClock::instance()->tick();
        QCOMPARE(g_free, QList<int>{4});
    }

    void framesDrivenByTheClockRunTheQueue()
    {
        Box a;
        FrameClock::instance()->start(30);
        FunctionUtils::callLater(&a, &Box::layout, 5);
        // At a rate of 30 no frame has ended after 20 ms, but one has by 40 ms.
        Timers::advance(20);
        QCOMPARE(a.calls, QList<int>{});
        Timers::advance(20);
        QCOMPARE(a.calls, QList<int>{5});
        FrameClock::instance()->stop();
    }

    void callQueuedDuringARunWaitsForTheNextFrame()
    {
        Box a;
        int key = 0;
        // A lambda has no identity to compare, so the address of key is passed to identify this
        // call.
        FunctionUtils::callLater(&key, [&] { FunctionUtils::callLater(&a, &Box::layout, 9); });
        FrameClock::instance()->tick();
        QVERIFY(a.calls.isEmpty());
        FrameClock::instance()->tick();
        QCOMPARE(a.calls, QList<int>{9});
    }

    void destroyedObjectIsSkipped()
    {
        auto* a = new Box;
        FunctionUtils::callLater(a, &Box::layout, 1);
        delete a;
        FrameClock::instance()->tick(); // must not touch the deleted object
        // The entry for the deleted object must also leave the queue, not just be passed over.
        QVERIFY(FunctionUtils::isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFunctionUtils)
#include "test_functionutils.moc"
