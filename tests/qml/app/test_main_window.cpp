#include "zt_qml_imports.h"

#include "app/launchparams.h"
#include "app/zt.h"
#include "app/layout/ztlayoutconnect.h"
#include "app/appsettings.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "utils/str.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

static QStringList g_warnings;
static QtMessageHandler g_previous = nullptr;
static void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << msg;
    if (g_previous)
        g_previous(type, ctx, msg);
}

class TestMainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void initTestCase()
    {
        LocalStore::setRoot(m_dir.path());
        Str::setBundle("en", {{"connecting_to_server", "Connecting to the server..."}});
        Str::setLocaleChain({"en"});
        g_previous = qInstallMessageHandler(collect);
    }

    void showsTheStateOfTheApplication()
    {
        ZT zt(LaunchParams::parse({"mode=test"}));
        QQmlApplicationEngine engine;
        engine.load(QUrl("qrc:/ZT/App/Main.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        zt.start();

        QTRY_VERIFY(window->findChild<QQuickItem*>("connectTitle"));
        auto* title = window->findChild<QQuickItem*>("connectTitle");
        QCOMPARE(title->property("text").toString(), QString("Connecting to the server..."));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(dir + "/main_window_connect.png");
        }

        zt.setCurrentState(ZT::NORMAL);
        auto* layout = window->findChild<QQuickItem*>("mainLayout");
        QVERIFY(layout && layout->isVisible());
        QTRY_VERIFY(!window->findChild<QQuickItem*>("connectTitle"));
        zt.setBlockClient();
        QTRY_VERIFY(window->findChild<QQuickItem*>("connectTitle"));
        QCOMPARE(window->findChild<QQuickItem*>("connectTitle")->property("text").toString(), QString("app_run_other_window"));
        QVERIFY(!layout->isVisible());

        // Views read texts through the Str singleton and follow text changes.
        QQmlComponent c(&engine);
        c.setData("import QtQml\nimport ZT.Utils\nQtObject { property string t: Str.revision, Str.getBase(\"greet\", [\"Ann\"]) }",
                  QUrl("qrc:/test/Texts.qml"));
        std::unique_ptr<QObject> texts(c.create());
        QVERIFY2(texts, qPrintable(c.errorString()));
        QCOMPARE(texts->property("t").toString(), QString("greet"));
        Str::mergeBundle("en", {{"greet", "Hi {0}"}});
        QCOMPARE(texts->property("t").toString(), QString("Hi Ann"));

        FrameClock::instance()->stop();
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
