// The whole client as zt-main starts it, against the stand-in's demo world: the main window
// reaches the normal state with its hooks installed and no QML warning.
#include "zt_qml_imports.h"

#include "app/wiring/wiring.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/standinprocess.h"
#include "ui/tooltip.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

#include "support/qmlfixture.h"


class TestDemoStart : public QObject
{
    Q_OBJECT
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;

private slots:
    // A view registered for a slot of the main screen exists in the client's resources; a
    // wrong path would otherwise quietly show the placeholder.
    void everyRegisteredViewExists()
    {
        client.prepare();
        client.make();
        const QMap<QString, QUrl> views = ZTLayout::registeredViews();
        for (auto it = views.constBegin(); it != views.constEnd(); ++it) {
            QCOMPARE(it.value().scheme(), QString("qrc"));
            QVERIFY2(QFile::exists(":" + it.value().path()), qPrintable(it.key() + ": " + it.value().toString()));
            QCOMPARE(client.zt->ztlayout->slotUrl(it.key()), it.value());
        }
        QCOMPARE(client.zt->ztlayout->slotUrl("no such slot"), ZTLayout::PLACEHOLDER);
        QVERIFY(QFile::exists(":" + ZTLayout::PLACEHOLDER.path()));
        client.resetClient();
    }

    void reachesNormalWithoutWarnings()
    {
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        ZT* zt = client.makeWithSession(standin.settingsFile(), zt::test::demo::alice.session);
        Wiring::install(zt);
        zt::test::QmlFixture fx; // the joined texts, as zt-main loads its own
        QVERIFY(fx.load(QUrl("qrc:/ZT/App/Main.qml")));
        QCOMPARE(fx.engine()->rootObjects().size(), 1);
        QQuickWindow* window = fx.window();
        zt->start();

        QVERIFY(FrameClock::instance()->isRunning());
        QCOMPARE(ToolTipManager::instance()->showDelay, ZT::TOOLTIP_SHOW_DELAY);
        QVERIFY(zt::test::waitUntil([&] { return zt->currentState() == ZT::NORMAL; }, 30000));
        QVERIFY(fx.exposed());
        QTest::qWait(1000); // the room list and the own record arrive after the log-in
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(fx.screenshot("demo_start_normal"));
        FrameClock::instance()->stop();
        QVERIFY2(fx.warnings().isEmpty(), qPrintable(fx.warnings().join('\n')));
        QCOMPARE(zt->currentState(), ZT::NORMAL);
    }

    void cleanupTestCase()
    {
        client.resetClient();
        standin.stop();
    }
};

QTEST_MAIN(TestDemoStart)
#include "test_demo_start.moc"
