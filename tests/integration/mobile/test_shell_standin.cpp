// The mobile shell against the stand-in's platform site: it downloads the module the stand-in
// signed, checks and caches it, starts the client in mode "gp" and meets it through the
// contract; a later start reuses the cache; a tampered download is refused.

#include "childprocess.h"
#include "mobile/contract/contractbus.h"
#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellsettings.h"
#include "platform/signing/modulebundle.h"
#include "standinprocess.h"

#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(ZT_ShellPlugin)

using namespace zt::test;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool saveScreen(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    return !image.isNull() && image.save(dir + "/" + name + ".png");
}

} // namespace

class TestShellStandin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    StandinProcess m_standin;
    ShellSettings m_settings;

    bool hasChatUser(const char* id)
    {
        for (const auto& c : m_standin.connections("chat"))
            if (c.toObject().value("user").toString() == QLatin1String(id))
                return true;
        return false;
    }
    int downloads() { return m_standin.calls("http", "site/module").size(); }

    QProcessEnvironment shellEnv() const
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("HOME", m_home.path());
        e.insert("XDG_DATA_HOME", m_home.path() + "/process-data");
        e.insert("XDG_RUNTIME_DIR", m_home.path());
        // The phone's remembered login: it reaches the module through the contract only.
        e.insert("ZT_SESSION_ID", demo::boris.session);
        return e;
    }
    QString processCache() const { return m_home.path() + "/process-data/zt/zt-shell/kite7-1.0.0.ztm"; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QProcess keygen;
        keygen.start("bash", {ZT_SOURCE_DIR "/scripts/make-module-key", m_home.path() + "/keys"});
        QVERIFY(keygen.waitForFinished(30000));
        QCOMPARE(keygen.exitCode(), 0);
        QVERIFY2(m_standin.start({"--module", ZT_MODULE_FILE, "--module-key", m_home.path() + "/keys/module-signing.pem"}, 120000),
                 qPrintable(m_standin.errorString()));
        QString error;
        QVERIFY2(ShellSettings::load(m_standin.settingsFile(), &m_settings, &error), qPrintable(error));
        // The setting the stand-in wrote is the public half the script made.
        QCOMPARE(m_settings.publicKey.toBase64() + "\n", readFile(m_home.path() + "/keys/module-signing.pub"));
    }

    // In this process, as on the phone: the loading screen, then the checked module in the
    // host slot, in mode "gp", with events both ways.
    void shellStartsTheSignedClient()
    {
        QStringList fromModule;
        QObject scope;
        connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                [&](const QString& t, const QVariantMap&) { fromModule << t; });

        App::Setup setup{"1.0",
                         "en-US",
                         m_home.path() + "/inprocess",
                         m_home.path() + "/none.ztm",
                         m_settings.publicKey,
                         m_standin.settingsFile()};
        NetworkModuleSite site(m_settings.platformSite, m_settings.caFile, m_settings.maxModuleBytes);
        LibraryModuleStarter starter;
        App shell(setup, &site, &starter);
        QStringList log;
        connect(&shell, &App::logged, &shell, [&](const QString& l) { log << l; });
        QQmlApplicationEngine engine;
        engine.addImportPath("qrc:/");
        engine.setInitialProperties({{"shell", QVariant::fromValue(&shell)}});
        engine.load(QUrl("qrc:/ZT/Shell/ShellWindow.qml"));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        auto* slot = window->findChild<QQuickItem*>("hostSlot");
        QVERIFY(slot);
        const int before = downloads();
        shell.start(slot);

        // The loading screen, while the address request is under way.
        auto* text = window->findChild<QQuickItem*>("loadingText");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QString("Loading..."));
        QVERIFY(window->findChild<QQuickItem*>("loadingScreen")->isVisible());
        QVERIFY(saveScreen(window->grabWindow(), "shell_loading_started"));

        QVERIFY2(waitUntil([&] { return fromModule.contains("showApp"); }, 120000), qPrintable(log.join('\n')));
        QVERIFY(shell.moduleLoaded());
        QVERIFY(!shell.loadingShown());
        QVERIFY(!window->findChild<QQuickItem*>("loadingScreen")->isVisible());
        QVERIFY(!slot->childItems().isEmpty()); // the client's stage
        QCOMPARE(downloads(), before + 1);
        QCOMPARE(shell.storedRevision(), QJsonValue(4));
        // Cached once the module loaded, as it was signed.
        QString error;
        QVERIFY2(ModuleBundle::open(readFile(shell.cachedModulePath()), m_settings.publicKey, nullptr, &error),
                 qPrintable(error));

        // The client connects as a guest and asks the shell at each connection ("initApp").
        QVERIFY(waitUntil([&] { return fromModule.contains("initApp"); }, 60000));
        QCOMPARE(m_standin.calls("http", "site/api").last().toObject().value("args").toArray().at(2).toString(),
                 QString("gp"));

        // Shell to module: the login result signs the client in with its session.
        shell.authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, demo::alice.session));
        QVERIFY(waitUntil([&] { return hasChatUser(demo::alice.id); }, 60000));
        QVERIFY(saveScreen(window->grabWindow(), "shell_client_inside"));
    }

    // The program itself: the first start downloads, the next on the same revision reuses the
    // cache; a tampered download of a new revision is refused with a clear message, nothing of
    // it is cached, and the shell goes on asking until a good one comes.
    void secondStartReusesTheCacheAndATamperedModuleIsRefused()
    {
        auto run = [&](QProcess& p) {
            endWithThisProcess(p);
            p.setProcessEnvironment(shellEnv());
            p.start(ZT_SHELL_EXE, {"--settings", m_standin.settingsFile()});
            return p.waitForStarted();
        };
        auto stop = [&](QProcess& p) {
            p.terminate();
            p.waitForFinished(30000);
            return waitUntil([&] { return !hasChatUser(demo::boris.id); }, 60000);
        };

        const int first = downloads();
        {
            QProcess p;
            QVERIFY(run(p));
            QVERIFY2(waitUntil([&] { return hasChatUser(demo::boris.id); }, 120000), p.readAllStandardError().constData());
            QCOMPARE(downloads(), first + 1);
            QVERIFY(QFile::exists(processCache()));
            QVERIFY(stop(p));
        }
        const QByteArray cached = readFile(processCache());
        {
            QProcess p;
            QVERIFY(run(p));
            QVERIFY2(waitUntil([&] { return hasChatUser(demo::boris.id); }, 120000), p.readAllStandardError().constData());
            QCOMPARE(downloads(), first + 1); // from the cache
            QVERIFY(stop(p));
        }
        QCOMPARE(readFile(processCache()), cached);

        QVERIFY(m_standin.control("shellModule", {{"revision", "5"}, {"tamper", true}}).value("ok").toBool());
        {
            QProcess p;
            QVERIFY(run(p));
            QByteArray err;
            QVERIFY(waitUntil(
                [&] {
                err += p.readAllStandardError();
                return err.contains("refused the downloaded module");
                },
                120000));
            QVERIFY2(err.contains("SHA-256"), err.constData());
            QVERIFY(!hasChatUser(demo::boris.id));
            const QByteArray now = readFile(processCache());
            QVERIFY(now.isEmpty() || now == cached); // the refused bytes are never written
            // The site mends its module: the shell's next attempt starts it.
            QVERIFY(m_standin.control("shellModule", {{"tamper", false}}).value("ok").toBool());
            QVERIFY2(waitUntil([&] { return hasChatUser(demo::boris.id); }, 120000),
                     (err + p.readAllStandardError()).constData());
            QString error;
            ModuleBundle::Contents c;
            QVERIFY(waitUntil(
                [&] { return ModuleBundle::open(readFile(processCache()), m_settings.publicKey, &c, &error); }, 30000));
            QCOMPARE(c.revision, QString("5"));
            QVERIFY(stop(p));
        }
        QVERIFY(m_standin.control("shellModule", {{"revision", 4}}).value("ok").toBool());
    }
};

QTEST_MAIN(TestShellStandin)
#include "test_shell_standin.moc"
