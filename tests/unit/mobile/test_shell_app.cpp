// The shell's start-up and loading chain against a fake site and a fake module, in virtual
// time, and the shell's side of the contract.

#include "mobile/accounts/accountsmanager.h"
#include "mobile/billing/billingmanager.h"
#include "mobile/contract/contractbus.h"
#include "mobile/shell/app.h"
#include "mobile/shell/modulesite.h"
#include "mobile/shell/modulestarter.h"
#include "platform/clock/timers.h"
#include "platform/device/audioroute.h"
#include "platform/device/pushservice.h"
#include "platform/signing/modulebundle.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct FakeSite : ModuleSite
{
    struct Address
    {
        QJsonObject params;
        AddressDone done;
    };
    struct Download
    {
        QUrl url;
        Progress progress;
        DownloadDone done;
    };
    QList<Address> addresses;
    QList<Download> downloads;

    void requestAddress(const QJsonObject& params, AddressDone done) override { addresses.append({params, done}); }
    void download(const QUrl& url, Progress progress, DownloadDone done) override
    {
        downloads.append({url, progress, done});
    }
    static QByteArray answerFor(const QJsonValue& revision)
    {
        return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"},
                                         {"id", "1"},
                                         {"result", QJsonObject{{"swfUrl", "//site.example/kite7.ztm"},
                                                                {"swfRevision", revision},
                                                                {"instid", "_definst_"}}}})
            .toJson();
    }
    void answer(const QJsonValue& revision) { reply(true, answerFor(revision)); }
    void reply(bool ok, const QByteArray& body)
    {
        QVERIFY(!addresses.isEmpty());
        addresses.takeFirst().done(ok, body, ok ? QString() : QStringLiteral("connection refused"));
    }
    void deliver(bool ok, const QByteArray& bytes)
    {
        QVERIFY(!downloads.isEmpty());
        Download d = downloads.takeFirst();
        if (ok) {
            d.progress(bytes.size() / 2, bytes.size());
            d.progress(bytes.size(), bytes.size());
        }
        d.done(ok, ok ? bytes : QByteArray(), ok ? QString() : QStringLiteral("reset by peer"));
    }
};

struct FakeStarter : ModuleStarter
{
    QList<QByteArray> started;
    QStringList lastArgs;
    bool refuse = false;
    std::function<void()> module; // what the started module does while it starts

    bool start(const QByteArray& bytes, const QStringList& args, QQuickItem*, QString* error) override
    {
        if (refuse) {
            *error = QStringLiteral("refused");
            return false;
        }
        started.append(bytes);
        lastArgs = args;
        if (module)
            module();
        return true;
    }
};

// What reaches the module's root, in order.
struct ModuleSide
{
    QObject scope;
    QStringList seen;
    QList<QVariantMap> fields;
    ModuleSide()
    {
        QObject::connect(ContractBus::instance(), &ContractBus::fromShell, &scope,
                         [this](const QString& t, const QVariantMap& f) {
            seen << t;
            fields << f;
        });
    }
};

} // namespace

class TestShellApp : public QObject
{
    Q_OBJECT
    QByteArray m_private;
    QByteArray m_public;
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeSite m_site;
    FakeStarter m_starter;
    QStringList m_log;

    QByteArray bundle(const QByteArray& payload, const QString& revision = "1", const QByteArray& key = {})
    {
        QString error;
        return ModuleBundle::make(payload, revision, key.isEmpty() ? m_private : key, &error);
    }
    App::Setup setup(const QString& version = "1.0")
    {
        return {version, "en-US", m_dir->path() + "/data", m_dir->path() + "/kite7.ztm", m_public, "/x/client.ini"};
    }
    std::unique_ptr<App> makeApp(const QString& version = "1.0")
    {
        auto app = std::make_unique<App>(setup(version), &m_site, &m_starter);
        connect(app.get(), &App::logged, app.get(), [this](const QString& l) { m_log << l; });
        return app;
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A shell that loaded `payload` from a download of revision 5.
    std::unique_ptr<App> runningApp(const QByteArray& payload = "module")
    {
        auto app = makeApp();
        app->start(nullptr);
        m_site.answer(5);
        m_site.deliver(true, bundle(payload, "5"));
        return app;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(ModuleBundle::generateKeyPair(&m_private, &m_public, &error), qPrintable(error));
    }
    void init()
    {
        Timers::setVirtual(true);
        m_dir = std::make_unique<QTemporaryDir>();
        m_site = FakeSite();
        m_starter = FakeStarter();
        m_log.clear();
    }
    void cleanup() { Timers::reset(); }

    // First run of a shell version: "3" is stored, and an announced 3, number or text, starts
    // the shipped module without a download or a cache write, then stores what was announced.
    void firstRunServesRevisionThreeFromAFile_data()
    {
        QTest::addColumn<QJsonValue>("announced");
        QTest::newRow("number") << QJsonValue(3);
        QTest::newRow("text") << QJsonValue("3");
    }
    void firstRunServesRevisionThreeFromAFile()
    {
        QFETCH(QJsonValue, announced);
        writeFile(m_dir->path() + "/kite7.ztm", bundle("shipped"));
        auto app = makeApp();
        app->start(nullptr);
        QCOMPARE(app->storedRevision(), QJsonValue("3"));
        QCOMPARE(m_site.addresses.value(0).params,
                 (QJsonObject{{"app", "kite7"}, {"mode", "gp"}, {"v", "1.0"}, {"locale", "en-US"}}));
        m_site.answer(announced);
        QVERIFY(m_site.downloads.isEmpty());
        QCOMPARE(m_starter.started, QList<QByteArray>{"shipped"});
        QVERIFY(!QFile::exists(app->cachedModulePath()));
        QCOMPARE(app->storedRevision(), announced);
    }

    // Another revision clears the cache before the download; a failed download keeps -1 and
    // starts over with the address request; a good one starts and is cached after the load.
    void changedRevisionDownloadsChecksAndCaches()
    {
        auto app = makeApp();
        app->start(nullptr);
        m_site.answer(5);
        QCOMPARE(app->storedRevision(), QJsonValue(-1));
        QCOMPARE(m_site.downloads.value(0).url, QUrl("https://site.example/kite7.ztm"));
        m_site.deliver(false, {});
        QCOMPARE(app->errorAttemps(), 1);
        QCOMPARE(app->storedRevision(), QJsonValue(-1));
        QVERIFY(m_site.downloads.isEmpty());
        QCOMPARE(m_site.addresses.size(), 1); // at once, and an address request, not a download
        m_site.answer(5);
        QCOMPARE(app->errorAttemps(), 0);
        const QByteArray b = bundle("module-5", "5");
        m_site.deliver(true, b);
        QCOMPARE(app->bytesLoaded(), double(b.size()));
        QCOMPARE(m_starter.started, QList<QByteArray>{"module-5"});
        QCOMPARE(m_starter.lastArgs, (QStringList{"i=_definst_", "mode=gp", "store=", "revision=5", "version=1.0",
                                                  "lang=en-US", "--settings", "/x/client.ini"}));
        QCOMPARE(app->storedRevision(), QJsonValue(5));
        QCOMPARE(readFile(app->cachedModulePath()), b);
    }

    // Failures 1 and 2 retry at once; the 3rd shows the text and the toast and waits 5000 ms;
    // later ones wait 5000 ms and show nothing new. Every kind of bad answer counts.
    void retryLadder_data()
    {
        QTest::addColumn<bool>("transportOk");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("transport failure") << false << QByteArray();
        QTest::newRow("not JSON") << true << QByteArray("<html>");
        QTest::newRow("JSON-RPC error") << true << QByteArray("{\"jsonrpc\":\"2.0\",\"error\":{\"code\":1},\"id\":\"1\"}");
        QTest::newRow("no swfUrl") << true << QByteArray("{\"result\":{\"swfRevision\":4,\"instid\":\"x\"}}");
        QTest::newRow("no swfRevision") << true << QByteArray("{\"result\":{\"swfUrl\":\"//a/b\",\"instid\":\"x\"}}");
        QTest::newRow("no instid") << true << QByteArray("{\"result\":{\"swfUrl\":\"//a/b\",\"swfRevision\":4}}");
    }
    void retryLadder()
    {
        QFETCH(bool, transportOk);
        QFETCH(QByteArray, body);
        auto app = makeApp();
        app->start(nullptr);
        for (int failure = 1; failure <= 2; ++failure) {
            m_site.reply(transportOk, body);
            QCOMPARE(app->errorAttemps(), failure);
            QCOMPARE(m_site.addresses.size(), 1);
            QCOMPARE(app->loadingText(), QString("Loading..."));
        }
        m_site.reply(transportOk, body);
        QCOMPARE(app->errorAttemps(), 3);
        QVERIFY(m_site.addresses.isEmpty());
        QCOMPARE(app->loadingText(), QString("An internet connection is required."));
        QCOMPARE(app->toast(), QString("An internet connection is required."));
        Timers::advance(App::kRetryMs - 1);
        QVERIFY(m_site.addresses.isEmpty());
        Timers::advance(1);
        QCOMPARE(m_site.addresses.size(), 1);
        QCOMPARE(app->toast(), QString()); // the toast's time is over
        m_site.reply(transportOk, body);
        QCOMPARE(app->errorAttemps(), 4);
        QCOMPARE(app->toast(), QString());
        QVERIFY(m_site.addresses.isEmpty());
        Timers::advance(App::kRetryMs);
        QCOMPARE(m_site.addresses.size(), 1);
        // A good answer resets the count; the screen keeps the text while the download runs.
        m_site.answer(5);
        QCOMPARE(app->errorAttemps(), 0);
        QCOMPARE(app->loadingText(), QString("An internet connection is required."));
    }

    // A download that fails its check is neither started nor cached, counts, and asks again.
    void refusedDownloads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray good = bundle(QByteArray(5000, 'm'), "5");
        QByteArray tampered = good;
        tampered[2000] = 'x';
        QTest::newRow("tampered") << tampered << "SHA-256";
        QTest::newRow("truncated") << good.left(good.size() - 100) << "signature";
        QTest::newRow("another key") << bundle(QByteArray(5000, 'm'), "5", [] {
            QByteArray priv, pub;
            QString e;
            ModuleBundle::generateKeyPair(&priv, &pub, &e);
            return priv;
        }()) << "signature";
        QTest::newRow("not a bundle") << QByteArray(5000, 'm') << "not a module bundle";
    }
    void refusedDownloads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        auto app = makeApp();
        app->start(nullptr);
        m_site.answer(5);
        m_site.deliver(true, bytes);
        QVERIFY(m_starter.started.isEmpty());
        QVERIFY(!QFile::exists(app->cachedModulePath()));
        QCOMPARE(app->storedRevision(), QJsonValue(-1));
        QCOMPARE(app->errorAttemps(), 1);
        QCOMPARE(m_site.addresses.size(), 1);
        QVERIFY2(m_log.join('\n').contains("refused the downloaded module") && m_log.join('\n').contains(reason),
                 qPrintable(m_log.join('\n')));
    }

    // The same revision starts from the cached bundle, else the shipped one, each checked; a
    // file that fails its check, or no file, clears the cache and asks again without a count.
    void startsFromFiles_data()
    {
        QTest::addColumn<QByteArray>("cached");
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<QByteArray>("started"); // empty: none, the next answer downloads
        const QByteArray cached = bundle("cached", "5");
        QByteArray tampered = cached;
        tampered[tampered.size() - 70] = '!';
        QTest::newRow("cached") << cached << bundle("shipped") << QByteArray("cached");
        QTest::newRow("cache gone") << QByteArray() << bundle("shipped") << QByteArray("shipped");
        QTest::newRow("cached tampered") << tampered << bundle("shipped") << QByteArray();
        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray();
    }
    void startsFromFiles()
    {
        QFETCH(QByteArray, cached);
        QFETCH(QByteArray, shipped);
        QFETCH(QByteArray, started);
        auto app = makeApp();
        writeFile(m_dir->path() + "/data/app.json", "{\"1.0\":\"5\"}");
        if (!cached.isEmpty())
            writeFile(app->cachedModulePath(), cached);
        if (!shipped.isEmpty())
            writeFile(m_dir->path() + "/kite7.ztm", shipped);
        app->start(nullptr);
        m_site.answer("5");
        if (!started.isEmpty()) {
            QCOMPARE(m_starter.started, QList<QByteArray>{started});
            QCOMPARE(app->storedRevision(), QJsonValue("5"));
            return;
        }
        QVERIFY(m_starter.started.isEmpty());
        QCOMPARE(app->errorAttemps(), 0);
        QCOMPARE(app->storedRevision(), QJsonValue(-1));
        QVERIFY(!QFile::exists(app->cachedModulePath()));
        m_site.answer("5");
        QCOMPARE(m_site.downloads.size(), 1);
    }

    // A refused start clears the cache and asks again at once, without a count.
    void refusedStartAsksAgain()
    {
        m_starter.refuse = true;
        auto app = makeApp();
        app->start(nullptr);
        m_site.answer(5);
        m_site.deliver(true, bundle("m", "5"));
        QVERIFY(!app->moduleLoaded());
        QVERIFY(!QFile::exists(app->cachedModulePath()));
        QCOMPARE(app->storedRevision(), QJsonValue(-1));
        QCOMPARE(app->errorAttemps(), 0);
        QCOMPARE(m_site.addresses.size(), 1);
    }

    // Each shell version keeps its own cached module: after a downgrade the older shell starts
    // what it downloaded itself, never the newer version's module.
    void downgradeStartsItsOwnModule()
    {
        {
            auto old = makeApp("1.0");
            old->start(nullptr);
            m_site.answer(5);
            m_site.deliver(true, bundle("module-5", "5"));
        }
        {
            auto newer = makeApp("2.0");
            newer->start(nullptr);
            m_site.answer(7);
            m_site.deliver(true, bundle("module-7", "7"));
        }
        auto old = makeApp("1.0");
        old->start(nullptr);
        m_site.answer(5);
        QVERIFY(m_site.downloads.isEmpty());
        QCOMPARE(m_starter.started, (QList<QByteArray>{"module-5", "module-7", "module-5"}));
    }

    // The module stays under the loading screen until it sends "showApp".
    void loadingScreenUntilShowApp()
    {
        auto app = runningApp();
        QVERIFY(app->moduleLoaded());
        Timers::advance(10 * 60 * 1000);
        QVERIFY(app->loadingShown());
        ContractBus::instance()->send("showApp");
        QVERIFY(!app->loadingShown());
    }

    // The tracker and the stored items arrive within the module's "showApp", before it returns;
    // a module started before the inventory gets the items when they come.
    void showAppAnswersWithinTheRaise()
    {
        QObject tracker;
        auto app = makeApp();
        app->setTracker(&tracker);
        app->itemsHandler(BillingItemsEvent(BillingItemsEvent::ON_ITEMS_SUCCESS, {{"coins_1", "100", "", "1 EUR", "inapp"}}));
        ModuleSide module;
        m_starter.module = [&] {
            ContractBus::instance()->send("showApp");
            module.seen << "showApp returned";
        };
        app->start(nullptr);
        m_site.answer(5);
        m_site.deliver(true, bundle("m", "5"));
        QCOMPARE(module.seen, (QStringList{"tracker", "onItemsSuccess", "showApp returned"}));
        QCOMPARE(TrackerEvent::from("tracker", module.fields[0]).tracker.data(), &tracker);
        QCOMPARE(BillingItemsEvent::from("onItemsSuccess", module.fields[1]).items.value(0).price, QString("1 EUR"));

        app->itemsHandler(BillingItemsEvent(BillingItemsEvent::ON_ITEMS_SUCCESS, {{"coins_2", "200", "", "2 EUR", "inapp"}}));
        QCOMPARE(module.seen.last(), QString("onItemsSuccess"));
        QCOMPARE(BillingItemsEvent::from("onItemsSuccess", module.fields.last()).items.value(0).id, QString("coins_2"));
    }

    // The last login result reaches the module at each "initApp" (one from before the start
    // at the first); a newer one replaces it; after "logOut" nothing is replayed.
    void loginResultReplayedAtInitApp()
    {
        auto app = makeApp();
        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, "sid-1"));
        ModuleSide module;
        app->start(nullptr);
        m_site.answer(5);
        m_site.deliver(true, bundle("m", "5"));
        QVERIFY(module.seen.isEmpty()); // not before the first "initApp"
        ContractBus::instance()->send("initApp");
        QCOMPARE(module.seen, QStringList{"onAuthSuccess"});
        QCOMPARE(module.fields.last().value("session_id"), QVariant("sid-1"));
        ContractBus::instance()->send("initApp"); // a reconnection: the same again
        QCOMPARE(module.seen, (QStringList{"onAuthSuccess", "onAuthSuccess"}));

        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_FAILED));
        ContractBus::instance()->send("initApp");
        QCOMPARE(module.seen.mid(2), (QStringList{"onAuthFailed", "onAuthFailed"}));

        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, "sid-2"));
        ContractBus::instance()->send("logOut", AuthEvent(AuthEvent::LOG_OUT).fields());
        QVERIFY(!app->storedLogin());
        const qsizetype before = module.seen.size();
        ContractBus::instance()->send("initApp");
        QCOMPARE(module.seen.size(), before);
    }

    // Push notifications wait for "initApp", in the order they came; the audio-route notice
    // reaches the module but, not bubbling, never the shell's own listener.
    void heldPushesAndTheAudioRoute()
    {
        auto app = runningApp();
        ModuleSide module;
        app->pushNotification("FOREGROUND_NOTIFICATION", {{"title", "a"}});
        app->pushNotification("RESUMED_FROM_NOTIFICATION", {{"title", "b"}});
        QVERIFY(module.seen.isEmpty());
        ContractBus::instance()->send("initApp");
        QCOMPARE(module.seen, (QStringList{"FOREGROUND_NOTIFICATION", "RESUMED_FROM_NOTIFICATION"}));

        QStringList atShellRoot;
        QObject scope;
        connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                [&](const QString& t, const QVariantMap&) { atShellRoot << t; });
        app->audioRouteChanged("speaker");
        QCOMPARE(module.seen.last(), QString("audioRouteChanged"));
        QVERIFY(!atShellRoot.contains("audioRouteChanged"));
    }

    // "updateApp" tears the module down with "onDeactivate" and asks for a restart.
    void updateAppTearsDown()
    {
        auto app = runningApp();
        ContractBus::instance()->send("initApp");
        QVERIFY(app->isAppInited());
        ModuleSide module;
        QSignalSpy restart(app.get(), &App::restartRequested);
        ContractBus::instance()->send("updateApp");
        QCOMPARE(module.seen, QStringList{"onDeactivate"});
        QVERIFY(!app->isAppInited());
        QVERIFY(!app->loadingShown());
        QCOMPARE(restart.size(), 1);
    }

    // "purchaseItem" reaches store billing; its result clears isPurchase and reaches the
    // module; tear-down stops the billing service.
    void purchaseThroughStoreBilling()
    {
        struct Store : BillingStore
        {
            QStringList calls;
            bool running = false;
            bool isSupported() const override { return true; }
            void startService(const QString&) override { running = true; }
            bool isServiceRunning() const override { return running; }
            void stopService() override
            {
                running = false;
                calls << "stop";
            }
            void loadInventory(const QStringList&) override {}
            void purchase(const QString& id) override { calls << "buy " + id; }
            void consume(const QString&) override {}
        } store;
        struct Site : BillingSite
        {
            void post(const QString&, const Fields&, Done) override {}
        } site;
        auto app = runningApp();
        BillingManager billing(&store, &site, "KEY", {});
        app->setBilling(&billing);
        billing.update();
        ContractBus::instance()->send("initApp");
        ModuleSide module;
        ContractBus::instance()->send("purchaseItem", PurchaseEvent("purchaseItem", "p.coins_4").fields());
        QVERIFY(app->isPurchase());
        QCOMPARE(store.calls, QStringList{"buy p.coins_4"});
        emit store.purchaseFailed("p.coins_4");
        QVERIFY(!app->isPurchase());
        QCOMPARE(module.seen, QStringList{"onPurchaseFailed"});
        QCOMPARE(module.fields.last().value("item"), QVariant("p.coins_4"));
        ContractBus::instance()->send("updateApp");
        QCOMPARE(store.calls.last(), QString("stop"));
    }

    // The module's "logIn" reaches the named network's login, the exchange's outcome reaches
    // the module and is replayed at the next "initApp"; "logOut" logs out of every network.
    void logInThroughTheNetworks()
    {
        struct Login : SocialLogin
        {
            QString code;
            QStringList calls;
            explicit Login(QString c)
                : code(std::move(c))
            {}
            QString network() const override { return code; }
            void startSilent() override {}
            void logIn() override { calls << "login"; }
            void logOut() override { calls << "logout"; }
        } vk("vk"), google("gp");
        struct Site : AccountsSite
        {
            QList<Done> pending;
            void exchange(const QString&, const Fields&, Done done) override { pending << done; }
            void saveApid(const Fields&, Done) override {}
        } site;
        auto app = runningApp();
        AccountsManager accounts(&site, {&vk, &google}, "en", "en-US");
        app->setAccounts(&accounts);
        ContractBus::instance()->send("initApp");
        ModuleSide module;
        ContractBus::instance()->send("logIn", AuthEvent("logIn", "vk").fields());
        QCOMPARE(vk.calls, QStringList{"login"});
        QVERIFY(google.calls.isEmpty());
        emit vk.loggedIn("vk-token", QString());
        QCOMPARE(site.pending.size(), 1);
        site.pending.first()(true, R"({"result":{"session_id":"s-vk"}})");
        QCOMPARE(module.seen, QStringList{"onAuthSuccess"});
        QCOMPARE(module.fields.last().value("session_id"), QVariant("s-vk"));
        QCOMPARE(app->storedLogin()->session_id, QString("s-vk"));
        ContractBus::instance()->send("logOut", AuthEvent("logOut").fields());
        QCOMPARE(vk.calls.last(), QString("logout"));
        QCOMPARE(google.calls, QStringList{"logout"});
    }

    // Every login success asks the push service to register, a failure does not; the token
    // it reports goes to the social logins' manager, its notifications wait for "initApp".
    void everyLoginSuccessAsksForPush()
    {
        struct Push : PushService
        {
            int registrations = 0;
            bool isSupported() const override { return true; }
            bool notificationsAvailable() const override { return true; }
            bool notificationsEnabled() const override { return true; }
            void init(const QString&, const QString&) override {}
            void registerForNotifications() override { ++registrations; }
        } push;
        struct Site : AccountsSite
        {
            QList<Fields> apids;
            void exchange(const QString&, const Fields&, Done) override {}
            void saveApid(const Fields& f, Done) override { apids << f; }
        } site;
        auto app = runningApp();
        AccountsManager accounts(&site, {}, "en", "en-US");
        app->setAccounts(&accounts);
        app->setPush(&push);
        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, "s1"));
        QCOMPARE(push.registrations, 1);
        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_FAILED));
        QCOMPARE(push.registrations, 1);
        app->authHandler(AccountsEvent(AccountsEvent::ON_AUTH_SUCCESS, "s2"));
        QCOMPARE(push.registrations, 2);
        emit push.tokenRegistered("apid-1");
        QCOMPARE(accounts.apid().value_or(QString()), QString("apid-1"));
        // With the shell's last login, here one the manager never made.
        const AccountsSite::Fields saved{{"apid", "apid-1"}, {"app", "kite7"}, {"session_id", "s2"}};
        QCOMPARE(site.apids, QList<AccountsSite::Fields>{saved});

        ModuleSide module;
        emit push.notification("FOREGROUND_NOTIFICATION", {{"title", "hello"}, {"payload", "{}"}, {"badge", 1}});
        QCOMPARE(app->heldPushes(), 1);
        ContractBus::instance()->send("initApp");
        QCOMPARE(module.seen.first(), QString("FOREGROUND_NOTIFICATION"));
        QCOMPARE(module.fields.first().value("title"), QVariant("hello"));
        QCOMPARE(app->heldPushes(), 0);
        emit push.notification("FOREGROUND_NOTIFICATION", {{"title", "now"}});
        QCOMPARE(module.fields.last().value("title"), QVariant("now"));
    }

    // The web view: a spinner over each load, attached once its page loaded, reused by the
    // next "openProfile", dropped by a failed load or "closeProfile"; "closeFine" on every
    // navigation to the payment-success page; pages elsewhere go to the browser.
    void webViewOverTheStage()
    {
        auto app = runningApp();
        ModuleSide module;
        const auto open = [](const QString& url) {
            ContractBus::instance()->send("openProfile", EventOpenProfile("openProfile", url, 0, 46).fields());
        };
        open("http://127.0.0.1:1/site/profile");
        QVERIFY(!app->webShown()); // no web view on this platform yet

        QList<QUrl> browser;
        app->setWebPages(QUrl("http://127.0.0.1:1/site/"), [&](const QUrl& u) { browser << u; });
        QSignalSpy loads(app.get(), &App::webLoadRequested);
        open("http://127.0.0.1:1/site/profile");
        QVERIFY(app->webShown() && app->spinnerShown() && !app->webAttached());
        QCOMPARE(app->webUrl(), QUrl("http://127.0.0.1:1/site/profile"));
        app->webLoadFinished(true);
        QVERIFY(app->webAttached() && !app->spinnerShown());
        app->webLoadFinished(false); // not this load's: nothing
        QVERIFY(app->webShown());

        QVERIFY(app->webNavigation(QUrl("http://127.0.0.1:1/site/payments/payment_confirm/success?order=7")));
        QCOMPARE(module.seen, QStringList{"closeFine"});
        QVERIFY(app->webNavigation(QUrl("http://127.0.0.1:1/site/payments/payment_confirm/success")));
        QCOMPARE(module.seen, (QStringList{"closeFine", "closeFine"}));
        QVERIFY(!app->webNavigation(QUrl("https://elsewhere.example/x")));
        QCOMPARE(browser, QList<QUrl>{QUrl("https://elsewhere.example/x")});

        const int generation = app->webGeneration();
        open("http://127.0.0.1:1/site/settings");
        QVERIFY(app->spinnerShown() && app->webAttached());
        QCOMPARE(app->webGeneration(), generation);
        QCOMPARE(loads.size(), 1);
        app->webLoadFinished(false);
        QVERIFY(!app->webShown() && !app->spinnerShown());
        QCOMPARE(module.seen.size(), 2); // the module is not told

        open("http://127.0.0.1:1/site/profile");
        QCOMPARE(app->webGeneration(), generation + 1);
        ContractBus::instance()->send("closeProfile", EventOpenProfile("closeProfile").fields());
        QVERIFY(!app->webShown() && !app->spinnerShown());

        open("https://elsewhere.example/phish");
        QVERIFY(!app->webShown());
        QCOMPARE(browser.last(), QUrl("https://elsewhere.example/phish"));
        open("javascript:alert(1)");
        QVERIFY(!app->webShown());
        QCOMPARE(browser.size(), 2);
    }

    // Each change of the device's audio route reaches the module with the current route.
    void audioRouteChanges()
    {
        struct Route : AudioRoute
        {
            QString now = "speaker";
            QString currentRoute() const override { return now; }
        } route;
        auto app = runningApp();
        app->setAudioRoute(&route);
        ModuleSide module;
        route.now = "headset";
        emit route.changed();
        QCOMPARE(module.seen, QStringList{"audioRouteChanged"});
        QCOMPARE(module.fields.last().value("route"), QVariant("headset"));
    }

    void textsFollowTheDeviceLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("russian");
        QTest::newRow("ru-RU") << "ru-RU" << true;
        QTest::newRow("uk") << "uk" << true;
        QTest::newRow("kk-KZ") << "kk-KZ" << true;
        QTest::newRow("en-GB") << "en-GB" << false;
        QTest::newRow("de") << "de" << false;
    }
    void textsFollowTheDeviceLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, russian);
        QCOMPARE(App::prefersRussian(locale), russian);
    }
};

QTEST_GUILESS_MAIN(TestShellApp)
#include "test_shell_app.moc"
