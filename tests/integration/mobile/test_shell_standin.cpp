// The mobile shell against the stand-in's platform site: it downloads the module the stand-in
// signed, checks and caches it, starts the client in mode "gp" and meets it through the
// contract; a desktop client (the deskpeer process) chats with the client inside the shell,
// whose user types and reads in the shell's window; a later start reuses the cache; a
// tampered download is refused.

#include "childprocess.h"
#include "mobile/contract/contractbus.h"
#include "mobile/contract/contractevents.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "mobile/shell/shellsettings.h"
#include "platform/signing/modulebundle.h"
#include "support/peerlink.h"
#include "inprocessshell.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "standinprocess.h"

#include <QDir>
#include <QSet>
#include <QSettings>
#include <algorithm>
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

// The chat lines the module's view draws, by the text of each (the module's own types are
// reached through the meta-object system: the test does not link the client it loads).
QString lineText(QQuickItem* line)
{
    QString text;
    if (QObject* block = line->property("block").value<QObject*>())
        QMetaObject::invokeMethod(block, "getText", Q_RETURN_ARG(QString, text));
    return text;
}
QQuickItem* shownLine(QQuickItem* root, const QString& text)
{
    for (QQuickItem* line : findItems(root, "line")) {
        if (line->isVisible() && line->width() > 0 && lineText(line).contains(text))
            return line;
    }
    return nullptr;
}
QRect sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}
void clickItem(QQuickWindow* window, QQuickItem* item)
{
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class TestShellStandin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    StandinProcess m_standin;
    ShellSettings m_settings;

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
        const QString failed = startModuleStandin(m_standin, m_home.path(), &m_settings, {"--demo"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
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

        InProcessShell in(m_home.path() + "/inprocess", m_home.path(), m_settings, m_standin.settingsFile());
        App& shell = in.shell;
        QStringList& log = in.log;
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
        QVERIFY(waitUntil([&] { return hasChatUser(m_standin, demo::alice.id); }, 60000));

        chatWithADesktopClient(window);
    }

    // Vera at her desktop client and Alice in the shell's client, in the general room: Vera's
    // line shows in the shell's window, and what Alice types there reaches Vera.
    void chatWithADesktopClient(QQuickWindow* window)
    {
        QQuickItem* root = window->contentItem();
        // Alice's client has joined the general room: its input bar is up, with its prompt.
        QQuickItem* field = nullptr;
        QVERIFY(waitUntil(
            [&] {
            field = findItems(root, "txt").value(0);
            QQuickItem* send = findItems(root, "sendBut").value(0);
            return field && field->isVisible() && send && send->isVisible();
            },
            60000));

        PeerLink peer;
        QVERIFY(peer.start(m_standin.settingsFile(), ZT_DESKPEER));
        peer.tell("say hello from the desk");
        QCOMPARE(peer.hear("sent", 40000), QString("sent 0"));
        QQuickItem* fromDesk = nullptr;
        QVERIFY2(waitUntil([&] { return (fromDesk = shownLine(root, "hello from the desk")); }, 60000),
                 qPrintable(peer.heard.join(" | ")));

        // Alice types into the shell's window and sends with the button.
        clickItem(window, field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), 10000);
        for (const char c : QByteArray("hi from the phone"))
            QTest::keyClick(window, c);
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString("hi from the phone"), 10000);
        clickItem(window, findItems(root, "sendBut").value(0));
        QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), QString(), 10000);
        peer.tell("seen hi from the phone");
        QCOMPARE(peer.hear("seen", 70000), QString("seen hi from the phone"));
        QQuickItem* fromPhone = nullptr;
        QVERIFY(waitUntil([&] { return (fromPhone = shownLine(root, "hi from the phone")); }, 30000));
        fromDesk = shownLine(root, "hello from the desk");
        QVERIFY(fromDesk);
        peer.stop();

        // The client inside the shell, as its user sees it: the grid's tiles, each with its
        // broadcaster's preview and title; both lines written out, with their authors' nicks;
        // the own nick at the top.
        QList<QQuickItem*> tiles;
        QVERIFY(waitUntil(
            [&] {
            tiles.clear();
            for (QQuickItem* t : findItems(root, "camTile"))
                if (t->isVisible() && t->width() > 0)
                    tiles << t;
            return tiles.size() >= 6 && std::all_of(tiles.begin(), tiles.end(), [](QQuickItem* t) {
                       QQuickItem* preview = findItems(t, "loader").value(0);
                       return preview && preview->isVisible() && preview->property("hasFrame").toBool();
                   });
            },
            60000));
        QTest::qWait(300); // the frames after the last change
        const QImage shot = onScreen(window);
        QVERIFY(saveScreen(shot, "shell_client_inside"));
        QCOMPARE(shot.size() / shot.devicePixelRatio(), window->size());
        for (QQuickItem* t : tiles) {
            // A picture: the tile's upper part, above its title, crosses several colours (a
            // game's picture can hold one colour along a whole row).
            const QRect r = sceneRect(t);
            QSet<QRgb> colours;
            for (int j = 1; j < 6; ++j)
                for (int i = 1; i < 16; ++i)
                    colours.insert(shot.pixel(r.x() + r.width() * i / 16, r.y() + r.height() * j / 9) & 0xf0f0f0);
            QVERIFY2(colours.size() >= 3, qPrintable(QString("a tile at %1,%2").arg(r.x()).arg(r.y())));
            QQuickItem* title = findItems(t, "titleLabel").value(0);
            QVERIFY(title && !title->property("text").toString().isEmpty());
        }
        QVERIFY(lineText(fromDesk).contains(QString::fromUtf8(demo::vera.nick)));
        QVERIFY(lineText(fromPhone).contains(QString::fromUtf8(demo::alice.nick)));
        for (QQuickItem* line : {fromDesk, fromPhone}) {
            const QRect r = sceneRect(line);
            QVERIFY2(QRect(QPoint(), window->size()).contains(r), qPrintable(lineText(line)));
            QVERIFY2(inkPixels(shot, r) > 100, qPrintable(lineText(line)));
        }
        bool ownNick = false;
        for (QQuickItem* i : findItems(root, "", true))
            ownNick = ownNick || (i->isVisible() && i->property("text").toString() == QString::fromUtf8(demo::alice.nick));
        QVERIFY(ownNick);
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
            return waitUntil([&] { return !hasChatUser(m_standin, demo::boris.id); }, 60000);
        };

        const int first = downloads();
        {
            QProcess p;
            QVERIFY(run(p));
            QVERIFY2(waitUntil([&] { return hasChatUser(m_standin, demo::boris.id); }, 120000),
                     p.readAllStandardError().constData());
            QCOMPARE(downloads(), first + 1);
            QVERIFY(QFile::exists(processCache()));
            QVERIFY(stop(p));
        }
        const QByteArray cached = readFile(processCache());
        {
            QProcess p;
            QVERIFY(run(p));
            QVERIFY2(waitUntil([&] { return hasChatUser(m_standin, demo::boris.id); }, 120000),
                     p.readAllStandardError().constData());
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
            QVERIFY(!hasChatUser(m_standin, demo::boris.id));
            const QByteArray now = readFile(processCache());
            QVERIFY(now.isEmpty() || now == cached); // the refused bytes are never written
            // The site mends its module: the shell's next attempt starts it.
            QVERIFY(m_standin.control("shellModule", {{"tamper", false}}).value("ok").toBool());
            QVERIFY2(waitUntil([&] { return hasChatUser(m_standin, demo::boris.id); }, 120000),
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

    // A fresh machine: nothing cached, no key in the settings. The site announces revision 3,
    // what a shell version's first start stores, so the shell starts the module the build
    // shipped beside it, checked with the key it carries, and downloads nothing.
    void freshMachineStartsTheShippedModule()
    {
        const QString shellDir = QFileInfo(ZT_SHELL_EXE).absolutePath();
        QVERIFY(QFile::exists(shellDir + "/kite7.ztm"));
        QByteArray carried = readFile(shellDir + "/kite7.pub");
        ModuleBundle::Contents shipped;
        QString error;
        QVERIFY2(ModuleBundle::open(readFile(shellDir + "/kite7.ztm"), QByteArray::fromBase64(carried.trimmed()),
                                    &shipped, &error),
                 qPrintable(error));
        QCOMPARE(shipped.revision, QString("3"));

        const QString settings = m_home.path() + "/no-key.ini";
        QFile::remove(settings);
        QVERIFY(QFile::copy(m_standin.settingsFile(), settings));
        {
            QSettings ini(settings, QSettings::IniFormat);
            ini.remove("shell/module_public_key");
        }
        QVERIFY(QDir(m_home.path() + "/process-data").removeRecursively());
        QVERIFY(m_standin.control("shellModule", {{"revision", 3}}).value("ok").toBool());
        const int before = downloads();
        QProcess p;
        endWithThisProcess(p);
        p.setProcessEnvironment(shellEnv());
        p.start(ZT_SHELL_EXE, {"--settings", settings});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QVERIFY2(waitUntil(
                     [&] {
            err += p.readAllStandardError();
            return hasChatUser(m_standin, demo::boris.id);
                     },
                     120000),
                 err.constData());
        err += p.readAllStandardError();
        QVERIFY2(!err.contains("refused") && !err.contains("no module-signing public key"), err.constData());
        QCOMPARE(downloads(), before);
        QVERIFY(!QFile::exists(processCache())); // nothing was downloaded, so nothing is cached
        p.terminate();
        p.waitForFinished(30000);
        QVERIFY(waitUntil([&] { return !hasChatUser(m_standin, demo::boris.id); }, 60000));
        QVERIFY(m_standin.control("shellModule", {{"revision", 4}}).value("ok").toBool());
    }
};

QTEST_MAIN(TestShellStandin)
#include "test_shell_standin.moc"
