#include "zt_qml_imports.h"

#include "platform/clock/timers.h"
#include "support/qmlfixture.h"
#include "utils/str.h"

#include <QtTest>
#include <memory>

class TestQmlUtils : public QObject
{
    Q_OBJECT
    zt::test::QmlFixture fx{{.texts = false, .collectWarnings = false}};

    std::unique_ptr<QObject> make(const QByteArray& body) { return fx.create(body, {"ZT.Utils"}); }

private slots:
    void init()
    {
        Timers::reset();
        Timers::setVirtual(true);
    }
    void cleanup() { Timers::reset(); }

    void timerFollowsVirtualTime()
    {
        auto o = make("QtObject { property int n: 0; property ZTTimer t: ZTTimer { running: true; interval: 500; repeat: true; onTriggered: n++ } }");
        QVERIFY(o);
        Timers::advance(499);
        QCOMPARE(o->property("n").toInt(), 0);
        Timers::advance(1001);
        QCOMPARE(o->property("n").toInt(), 3);
        QObject* t = o->property("t").value<QObject*>();
        QMetaObject::invokeMethod(t, "stop");
        Timers::advance(5000);
        QCOMPARE(o->property("n").toInt(), 3);
    }

    void oneShotTimerStopsRunning()
    {
        auto o = make("QtObject { property bool fired: false; property ZTTimer t: ZTTimer { interval: 100; running: true; onTriggered: fired = true } }");
        QVERIFY(o);
        Timers::advance(100);
        QVERIFY(o->property("fired").toBool());
        QVERIFY(!o->property("t").value<QObject*>()->property("running").toBool());
    }

    void textUtilities()
    {
        Str::setLocaleChain({"en"});
        auto o = make("QtObject { property string d: TimeUtils.getTimeStr(61); property string w: WordUtils.getFullCorrectWord_EN(2, 'coin', 'coins'); property string f: TimeUtils.getFormatTime(59) }");
        QVERIFY(o);
        QCOMPARE(o->property("d").toString(), QString("1 minute 1 second"));
        QCOMPARE(o->property("w").toString(), QString("2 coins"));
        QCOMPARE(o->property("f").toString(), QString("00:59"));
    }
};

QTEST_MAIN(TestQmlUtils)
#include "test_qml_utils.moc"
