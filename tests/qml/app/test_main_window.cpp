/*
 * Runs the client's root QML window against unreachable hosts and checks that what it shows
 * follows the state of the ZT object. The ZT object is built before the window loads and, as the
 * earlier local, is destroyed after the fixture that holds the window. The test drives it from
 * connecting to normal to blocked and finds each screen by the text its items carry. At the end it
 * merges a new text into the bundle and expects a live binding to pick it up. Warnings are
 * gathered from initTestCase onwards and must be empty at the close.
 */
#include "zt_qml_imports.h"

#include "core/launchparams.h"
#include "app/zt.h"
#include "layout/display/ztvideoconnector.h"
#include "translator/zttranslator.h"
#include "app/layout/ztlayoutconnect.h"
#include "core/appsettings.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "support/clientfixture.h"
#include "utils/str.h"

#include "ui/uisetup.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "support/qmlfixture.h"
#include "support/warningcollector.h"


// The item showing exactly this text, whichever view of the layout shows it.
static QQuickItem* itemWithText(QQuickWindow* window, const QString& text)
{
    // Only the text is compared, so a hidden item counts too; a caller that needs visibility has
    // to check it separately.
    for (QQuickItem* item : window->findChildren<QQuickItem*>())
        if (item->property("text").toString() == text)
            return item;
    return nullptr;
}

class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        // The store gets its temporary root before the test builds a ZT, so the run starts from an
        // empty folder.
        LocalStore::setRoot(m_dir.path());
        zt::test::ClientFixture::unreachableHosts();
        Str::setBundle("en", {{"connecting_to_server", "Connecting to the server..."}});
        Str::setLocaleChain({"en"});
        zt::test::WarningCollector::install();
    }

    void showsTheStateOfTheApplication()
    {
        ZT zt(LaunchParams::parse({"mode=test"}));
        // The one text above; the others show as their keys.
        zt::test::QmlFixture fx({.texts = false, .collectWarnings = false});
        QVERIFY(fx.load(QUrl("qrc:/ZT/App/Main.qml")));
        QCOMPARE(fx.engine()->rootObjects().size(), 1);
        QQuickWindow* window = fx.window();
        zt.start();

        QTRY_VERIFY_WITH_TIMEOUT(itemWithText(window, "Connecting to the server..."), 30000);
        QVERIFY(fx.exposed());
        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(fx.screenshot("main_window_connect"));

        // The screens follow the state alone; no connection may turn it back meanwhile.
        zt.connector->stop();
        zt.vconnector->stop();
        zt.setCurrentState(ZT::NORMAL);
        auto* layout = window->findChild<QQuickItem*>("mainLayout");
        QVERIFY(layout && layout->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!itemWithText(window, "Connecting to the server..."), 30000);
        zt.setBlockClient();
        QTRY_VERIFY_WITH_TIMEOUT(itemWithText(window, "app_run_other_window"), 30000);
        QVERIFY(!layout->isVisible());

        // Views read texts through the Str singleton and follow text changes.
        QQmlComponent c(fx.engine());
        // The comma expression yields the getBase() text, but reading Str.revision first makes the
        // binding depend on it. A plain method call gives QML nothing to watch, so without that
        // read the text would stay "greet" after the merge below.
        c.setData("import QtQml\nimport ZT.Utils\nQtObject { property string t: Str.revision, Str.getBase(\"greet\", [\"Ann\"]) }",
                  QUrl("qrc:/test/Texts.qml"));
        std::unique_ptr<QObject> texts(c.create());
        QVERIFY2(texts, qPrintable(c.errorString()));
        // A key with no text comes back as itself; after the merge, "Hi {0}" with the argument
        // "Ann" gives "Hi Ann".
        QCOMPARE(texts->property("t").toString(), QString("greet"));
        Str::mergeBundle("en", {{"greet", "Hi {0}"}});
        QCOMPARE(texts->property("t").toString(), QString("Hi Ann"));

        FrameClock::instance()->stop();
        QVERIFY2(zt::test::WarningCollector::warnings().isEmpty(),
                 qPrintable(zt::test::WarningCollector::warnings().join('\n')));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
