// The shell's remaining phone services against the stand-in: the tracker's start-up and the
// module's screen views, push notifications (registered after the login, the token saved
// with the session, a notification sent before "initApp" arriving after it), and the web
// view the module's web stage opens (spinner, close control, "closeFine" at the payment-success
// page, closed as the phone's BACK).

#include "mobile/contract/contractbus.h"
#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellaccounts.h"
#include "mobile/shell/shellservices.h"
#include "mobile/shell/shellsettings.h"
#include "platform/device/deviceid.h"
#include "platform/web/webplatform.h"
#include "inprocessshell.h"
#include "quickitems.h"
#include "standinprocess.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

using namespace zt::test;

namespace {} // namespace

class TestShellServices : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    StandinProcess m_standin;
    ShellSettings m_settings;

    bool screenView(const QString& name)
    {
        for (const auto& c : m_standin.calls("http", "collector")) {
            const QJsonArray a = c.toObject().value("args").toArray();
            if (a.at(0).toString() == m_settings.trackingId && a.at(1).toString() == "screenview" && a.at(2).toString() == name)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        const QString failed = startModuleStandin(m_standin, m_home.path(), &m_settings);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(!m_settings.pushAppId.isEmpty() && !m_settings.trackingId.isEmpty());
    }

    void pushTrackerAndWebView()
    {
        InProcessShell in(m_home.path() + "/data", m_home.path(), m_settings, m_standin.settingsFile());
        App& shell = in.shell;
        QStringList& log = in.log;
        const App::Setup& setup = in.setup;
        QStringList fromModule;
        QList<QPair<QString, QVariantMap>> toModule;
        QObject scope;
        connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                [&](const QString& t, const QVariantMap&) { fromModule << t; });
        bool spinnerAtOpen = false;
        connect(ContractBus::instance(), &ContractBus::fromShell, &scope, [&](const QString& t, const QVariantMap& f) {
            toModule.append({t, f});
        });
        QQuickWindow* window = nullptr;
        QImage loadingShot; // the window as the spinner first shows
        connect(&shell, &App::webChanged, &scope, [&] {
            if (shell.spinnerShown() && !spinnerAtOpen && window) {
                spinnerAtOpen = shownItem(window, "webSpinner") != nullptr;
                loadingShot = window->grabWindow();
            }
        });
        const auto sent = [&](const QString& type) {
            for (const auto& [t, f] : toModule)
                if (t == type)
                    return true;
            return false;
        };

        const auto tracker = ShellServices::initAnalytics(&shell, m_settings);
        QVERIFY(tracker);
        const QString device = DeviceId::get(setup.dataDir);
        const auto accounts = ShellAccounts::initAccounts(&shell, m_settings, "en", "en-US", device, tracker.get());
        const auto push = ShellServices::initPush(&shell, m_settings, device);
        QVERIFY(push);
        QList<QUrl> browser;
        shell.setWebPages(m_settings.platformSite, [&](const QUrl& u) { browser << u; });
        QVERIFY(waitUntil([&] { return screenView(ShellServices::kStartScreen); }, 30000));

        // Signed in before the module is there: the login asks for push, the token is saved
        // with alice's session; a notification for her waits for the module's "initApp".
        shell.authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, demo::alice.session));
        QVERIFY2(waitUntil([&] { return !m_standin.calls("http", "cloud/push/save_apid_by_sid").isEmpty(); }, 30000),
                 qPrintable(log.join('\n')));
        const QJsonObject saved = m_standin.calls("http", "cloud/push/save_apid_by_sid").first().toObject();
        QCOMPARE(saved.value("user").toString(), QString(demo::alice.id));
        QCOMPARE(saved.value("args").toArray().at(1).toString(), QString("kite7"));
        QCOMPARE(accounts->manager()->apid().value_or(QString()), saved.value("args").toArray().at(0).toString());
        const QJsonObject queued = m_standin.control(
            "push", {{"user", demo::alice.id}, {"title", "Алиса, вас ждут"}, {"payload", R"({"room":"42"})"}, {"badge", 3}});
        QVERIFY2(queued.value("ok").toBool(), qPrintable(queued.value("error").toString()));
        QVERIFY(waitUntil([&] { return shell.heldPushes() == 1; }, 30000));

        QQmlApplicationEngine engine;
        engine.addImportPath("qrc:/");
        engine.setInitialProperties({{"shell", QVariant::fromValue(&shell)}});
        engine.load(QUrl("qrc:/ZT/Shell/ShellWindow.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        shell.start(window->findChild<QQuickItem*>("hostSlot"));
        QVERIFY2(waitUntil([&] { return fromModule.contains("initApp"); }, 120000), qPrintable(log.join('\n')));
        QVERIFY(waitUntil([&] { return sent("FOREGROUND_NOTIFICATION"); }, 30000));
        for (const auto& [t, f] : toModule)
            if (t == "FOREGROUND_NOTIFICATION") {
                QCOMPARE(f.value("title").toString(), QString("Алиса, вас ждут"));
                QCOMPARE(f.value("payload").toString(), QString(R"({"room":"42"})"));
                QCOMPARE(f.value("badge").toInt(), 3);
            }
        QCOMPARE(shell.heldPushes(), 0);
        QVERIFY2(waitUntil([&] { return hasChatUser(m_standin, demo::alice.id); }, 60000), qPrintable(log.join('\n')));

        // The module's screen views reach the collector; opening the own profile is "Info".
        QVERIFY(clickWhenStill(window, "userInfoBut"));
        QVERIFY2(waitUntil([&] { return screenView("Info"); }, 30000), qPrintable(log.join('\n')));
        QTest::keyClick(window, Qt::Key_Escape);

        // The server sends the user to the payment page: the module's web stage opens it in the
        // shell's web view, under the spinner, then over the whole stage with the close control.
        const QString page = m_settings.platformSite.toString() + "payments/payment_confirm/checkout";
        QVERIFY(!m_standin.callClient("chat", {{"user", demo::alice.id}}, "onRedirectURL", {page}).isEmpty());
        QVERIFY2(waitUntil([&] { return fromModule.contains("openProfile"); }, 30000), qPrintable(log.join('\n')));
        QVERIFY(spinnerAtOpen);
        QVERIFY(saveScreen(loadingShot, "shell_web_view_loading"));
        QVERIFY2(waitUntil([&] { return shell.webAttached() && !shell.spinnerShown(); }, 60000), qPrintable(log.join('\n')));
        QQuickItem* view = nullptr;
        QVERIFY(waitUntil([&] { return (view = shownItem(window, "shellWebView")); }, 30000));
        QCOMPARE(view->width(), window->contentItem()->width());
        QCOMPARE(view->height(), window->contentItem()->height());
        QVERIFY(waitUntil([&] { return view->property("title").toString() == "Payment"; }, 30000));
        QVERIFY(shownItem(window, "webClose"));
        // The page's heading drawn at its top left (the engine draws a moment after the load).
        QImage shot;
        const auto headingDrawn = [&] {
            shot = window->grabWindow();
            for (int y = 0; y < 100 && y < shot.height(); ++y)
                for (int x = 0; x < 300 && x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(waitUntil(headingDrawn, 30000));
        QVERIFY(saveScreen(shot, "shell_web_view"));

        // The page's own link leads to the payment-success page: "closeFine".
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, "document.getElementById('pay').click()"));
        QVERIFY2(waitUntil([&] { return sent("closeFine"); }, 30000), qPrintable(log.join('\n')));
        QVERIFY(waitUntil([&] { return view->property("url").toUrl().path().endsWith("payment_confirm/success"); }, 30000));
        QVERIFY(browser.isEmpty());

        // The close control is the phone's BACK: the module's web stage closes with "closeProfile".
        QVERIFY(clickWhenStill(window, "webClose"));
        QVERIFY2(waitUntil([&] { return fromModule.contains("closeProfile"); }, 30000), qPrintable(log.join('\n')));
        QVERIFY(waitUntil([&] { return !shell.webShown() && !shownItem(window, "shellWebView"); }, 30000));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebPlatform::beforeApplication();
    QGuiApplication app(argc, argv);
    TestShellServices t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_shell_services.moc"
