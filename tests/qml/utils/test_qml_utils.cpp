/*
 * Checks the ZT.Utils QML module and ObjectListModel through small QML snippets run in a real
 * engine. Timer tests move a virtual clock by hand, so they need no real waiting and their tick
 * counts are exact. One fixture, and so one engine, serves all tests, which is why anything a test
 * puts into the root context has to be taken out again.
 */
#include "zt_qml_imports.h"

#include "platform/clock/timers.h"
#include "support/qmlfixture.h"
#include "utils/objectlistmodel.h"
#include "utils/str.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQmlEngine>
#include <QtTest>
#include <memory>

// A minimal list element; its notifying text property lets the test see whether a change reaches
// the delegate.
class Line : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text NOTIFY textChanged)
public:
    explicit Line(const QString& t, QObject* parent)
        : QObject(parent)
        , text(t)
    {}
    QString text;
signals:
    void textChanged();
};

class TestQmlUtils : public QObject
{
    Q_OBJECT
    zt::test::QmlFixture fx{{.texts = false, .collectWarnings = false}};

    // The caller owns the object and checks it for null before use.
    std::unique_ptr<QObject> make(const QByteArray& body) { return fx.create(body, {"ZT.Utils"}); }

private slots:
    void init()
    {
        Timers::reset();
        // Virtual time must be on before a test creates its timer.
        Timers::setVirtual(true);
    }
    void cleanup() { Timers::reset(); }

    void timerFollowsVirtualTime()
    {
        auto o = make("QtObject { property int n: 0; property ZTTimer t: ZTTimer { running: true; interval: 500; repeat: true; onTriggered: n++ } }");
        QVERIFY(o);
        Timers::advance(499);
        QCOMPARE(o->property("n").toInt(), 0);
        // The total is now 1500, so the 500 interval has fired at 500, 1000 and 1500: three times.
        Timers::advance(1001);
        QCOMPARE(o->property("n").toInt(), 3);
        QObject* t = o->property("t").value<QObject*>();
        QMetaObject::invokeMethod(t, "stop");
        // Ten more intervals pass, yet the count must stay at 3 after stop().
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
        // The expected texts are English, so the locale is fixed before the snippet evaluates its
        // bindings.
        Str::setLocaleChain({"en"});
        auto o = make("QtObject { property string d: TimeUtils.getTimeStr(61); property string w: WordUtils.getFullCorrectWord_EN(2, 'coin', 'coins'); property string f: TimeUtils.getFormatTime(59) }");
        QVERIFY(o);
        QCOMPARE(o->property("d").toString(), QString("1 minute 1 second"));
        QCOMPARE(o->property("w").toString(), QString("2 coins"));
        QCOMPARE(o->property("f").toString(), QString("00:59"));
    }

    // A delegate binds the property roles and the item itself, and follows changes by row.
    void listModelRolesBindInDelegates()
    {
        QObject owner;
        ObjectListModel<Line> lines;
        // The owner frees the lines; declared before the model, it is destroyed after it.
        lines.append(new Line("one", &owner));
        lines.append(new Line("two", &owner));
        // The snippet refers to this name, so it is set before the component is created.
        fx.engine()->rootContext()->setContextProperty("lines", &lines);
        QQmlComponent c(fx.engine());
        c.setData("import QtQuick\n"
                  "Item { property alias rows: r; property int n: lines.count\n"
                  "  Repeater { id: r; model: lines\n"
                  "    delegate: Item { property string t: model.text; property QtObject o: model.object; property QtObject d: modelData } } }",
                  QUrl("qrc:/test/Lines.qml"));
        std::unique_ptr<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        auto* r = o->property("rows").value<QObject*>();
        auto delegate = [&](int i) {
            QQuickItem* d = nullptr;
            // Repeater's C++ class is not public, so itemAt is called by name; d stays null if
            // that fails.
            QMetaObject::invokeMethod(r, "itemAt", Q_RETURN_ARG(QQuickItem*, d), Q_ARG(int, i));
            return d;
        };
        QCOMPARE(o->property("n").toInt(), 2);
        QCOMPARE(delegate(1)->property("t").toString(), QString("two"));
        QCOMPARE(delegate(1)->property("o").value<QObject*>(), lines.at(1));
        QCOMPARE(delegate(1)->property("d").value<QObject*>(), lines.at(1));
        lines.at(1)->setProperty("text", "deux");
        QCOMPARE(delegate(1)->property("t").toString(), QString("deux"));
        // Inserting at the front shifts the rows: "deux" moves from 1 to 2.
        lines.insert(0, new Line("zero", &owner));
        QCOMPARE(o->property("n").toInt(), 3);
        QCOMPARE(delegate(0)->property("t").toString(), QString("zero"));
        QCOMPARE(delegate(2)->property("t").toString(), QString("deux"));
        // The engine outlives the local model, so the bindings go first and then the context's
        // pointer to it.
        o.reset();
        fx.engine()->rootContext()->setContextProperty("lines", nullptr);
    }
};

QTEST_MAIN(TestQmlUtils)
#include "test_qml_utils.moc"
