// The web stage panel shows a page of the stand-in's platform site, reached through the
// one-time sign-in address, in the client's own root window.

#include "zt_qml_imports.h"

#include "app/wiring/bridges.h"
#include "core/appsettings.h"
#include "app/deeplinks/deeplinks.h"
#include "core/launchparams.h"
#include "core/preloaderconfig.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "platform/bridge/pagebridge.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "platform/web/webplatform.h"
#include "support/qmlfixture.h"
#include "support/standinprocess.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace zt::test;

class TestBridgesWebStage : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    QTemporaryDir storeDir;

private slots:
    // The process has to be running before the test asks for its settings file; if the start
    // fails, Qt Test skips the test function.
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void cleanupTestCase() { standin.stop(); }

    void pageOfTheSiteThroughTheSignInAddress()
    {
        LocalStore::setRoot(storeDir.path());
        QString error;
        QVERIFY2(AppSettings::load(standin.settingsFile(), &error), qPrintable(error));
        QVERIFY(QmlFixture::loadTexts());
        ZT zt(LaunchParams::parse({"mode=test", QString("session_id=") + demo::alice.session}));
        Bridges::install(&zt, nullptr);
        zt.config->start();
        zt.setCurrentState(ZT::NORMAL);

        QmlFixture fx({.texts = false, .collectWarnings = false});
        QVERIFY(fx.load(QUrl("qrc:/ZT/App/Main.qml")));
        QQuickWindow* window = fx.window();
        window->resize(1000, 700);

        zt.logInSession(demo::alice.session); // fetches the one-time address
        // The token arrives asynchronously. Opening the profile earlier would leave no token for
        // the address checked below, which must contain "auth/signin?token=".
        QVERIFY(waitUntil([] { return WebStagePanel::tokenKnown; }, 30000));
        WebStagePanel::OpenProfile(demo::alice.id);
        // The state changes within OpenProfile() itself, so it is compared without a wait, while
        // the panel's QML items are polled for.
        QCOMPARE(zt.currentState(), ZT::WEB_STAGE);
        QVERIFY(WebStagePanel::url().toString().contains("auth/signin?token="));

        QQuickItem* title = nullptr;
        QVERIFY(waitUntil([&] { return (title = window->findChild<QQuickItem*>("webStageTitle")) != nullptr; }));
        QCOMPARE(title->property("text").toString(), QString("Profile"));

        // Which view exists depends on the build: with a web engine the page is shown inside the
        // panel, without one the panel offers a button to open the browser.
        if (WebPlatform::hasWebEngine()) {
            QObject* view = nullptr;
            QVERIFY(waitUntil([&] { return (view = window->findChild<QObject*>("webStageView")) != nullptr; }));
            // The sign-in address redirects to the page itself, on the site.
            QVERIFY2(waitUntil(
                         [&] {
                // A finished load is not enough, as the view is also idle before it starts and may
                // be between redirects. Title and path together pin the final page: for an id of 5
                // the path has to end in "/profile/5".
                return !view->property("loading").toBool() && view->property("title").toString() == "Demo site"
                       && view->property("url").toUrl().path().endsWith("/profile/" + QString(demo::alice.id));
                         },
                         60000),
                     qPrintable(view->property("url").toString() + " " + view->property("title").toString()));
            QTest::qWait(500); // the page's first paint
        } else {
            QVERIFY(waitUntil([&] { return window->findChild<QObject*>("openInBrowser") != nullptr; }));
        }

        QVERIFY(!window->grabWindow().isNull());
        QVERIFY(fx.screenshot("bridges_webstage"));

        QVERIFY2(fx.qmlWarnings().isEmpty(), qPrintable(fx.qmlWarnings().join("\n")));
        // Closing must put the former state back at once; the panel's statics are reset only after
        // that, since instance() is still needed here.
        WebStagePanel::instance()->Close();
        QCOMPARE(zt.currentState(), ZT::NORMAL);
        WebStagePanel::reset();
        DeepLinks::reset();
        PageBridge::setInstance(nullptr);
        ZT::setBridgeFactory({});
    }
};

int main(int argc, char** argv)
{
    // Qt WebEngine has to be initialised before the application object exists. QTEST_MAIN would
    // create the application itself, which is why main() is written out.
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    TestBridgesWebStage t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_bridges_webstage.moc"
