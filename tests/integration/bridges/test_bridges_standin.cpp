// Deep links' log reading, the gateway form and the one-time sign-in address against zt-standin.

#include "app/wiring/bridges.h"
#include "app/apiproxy/ztapiproxy.h"
#include "core/appsettings.h"
#include "app/deeplinks/deeplinks.h"
#include "core/launchparams.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/wiring/wiring.h"
#include "core/appcontext.h"
#include "core/staticreset.h"
#include "app/navigator/popupnavigator.h"
#include "core/preloaderconfig.h"
#include "app/webstage/webstagepanel.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/chatsender.h"
#include "layout/chat/ztchatmessage.h"
#include "platform/bridge/hostchannel.h"
#include "platform/bridge/hostendpoint.h"
#include "platform/bridge/pagebridge.h"
#include "platform/clock/frameclock.h"
#include "platform/clock/timers.h"
#include "platform/storage/localstore.h"
#include "support/standinprocess.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"
#include "utils/str.h"

#include <QCryptographicHash>
#include <QtTest>
#include <memory>

using namespace zt::test;

class TestBridgesStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    QTemporaryDir storeDir;
    // Owned here; the raw pointer startClient returns is valid only until the next resetClient.
    std::unique_ptr<ZT> zt;

    void resetClient()
    {
        // The client is destroyed before the statics are reset, so its destructor does not run
        // against state already cleared. The bridge factory and page bridge go last, which keeps a
        // bridge from one test out of the next client.
        zt.reset();
        StaticReset::all();
        ZT::setBridgeFactory({});
        PageBridge::setInstance(nullptr);
    }

    ZT* startClient(const DemoUser& user, const QString& mode = "test")
    {
        return startClient(QStringList{"mode=" + mode, QString("session_id=") + user.session});
    }
    // Settings, configuration and texts must be in place before the client is built from its
    // parameters, and the bridges and wiring before start() sets it going.
    ZT* startClient(const QStringList& params)
    {
        resetClient();
        LocalStore::reset();
        LocalStore::setRoot(storeDir.path());
        AppSettings::reset();
        QString error;
        if (!AppSettings::load(standin.settingsFile(), &error))
            qWarning() << error;
        PreloaderConfig::reset();
        Str::reset();
        Str::setLocaleChain({"en"});
        zt = std::make_unique<ZT>(LaunchParams::parse(params));
        Bridges::install(zt.get(), nullptr);
        Wiring::install(zt.get());
        zt->start();
        return zt.get();
    }

    bool loggedIn(const DemoUser& user)
    {
        // The state alone would not do: a guest is NORMAL too, as in the portal test, where the
        // same client changes from guest to alice. The id tells the two apart.
        return waitUntil([&] { return zt->currentState() == ZT::NORMAL && zt->me->id() == QLatin1String(user.id); }, 30000);
    }

    // One answer of getLog. done separates an answered page with no lines from a wait that ran out
    // after 30 s, where the other fields are just as empty.
    struct Page
    {
        bool done = false;
        QStringList lines;
        QString cursor;
        QString error;
    };
    Page readLog(const QString& id, const QString& type, const QString& cursor = {})
    {
        Page p;
        DeepLinks::getLog(
            id, type,
            [&p](const QStringList& l, const QString& c, const QString& e) {
            p = {true, l, c, e};
            },
            cursor);
        waitUntil([&p] { return p.done; }, 30000);
        return p;
    }

private slots:
    void initTestCase()
    {
        // Set before start(), because a process receives its environment when it is launched. The
        // gateway test builds its expected signature with the same password.
        qputenv("ZT_STANDIN_MERCHANT_PASSWORD", "Pw0123456789abcd");
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    // A reset before each test lets the tests count logged calls exactly, such as the two
    // getLogSig calls.
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { resetClient(); }
    void cleanupTestCase() { standin.stop(); }

    void logPagesWithSignedRequests()
    {
        startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        // Messages inside the send delay cost coins; each charge is a line of the money log.
        int answered = 0;
        for (int i = 0; i < 24; ++i)
            zt->connector->call("sendMessage", [&answered](const QVariant&) { ++answered; },
                                {"GEN_ru", QVariantMap{{"text", QString("line %1").arg(i)}}, i + 1});
        // All 24 answers must be in before the log is read, or the pages could shift while charges
        // are still being added.
        QVERIFY(waitUntil([&] { return answered == 24; }, 30000));

        const Page first = readLog(demo::alice.id, "logs");
        QVERIFY(first.done);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.lines.size(), 20);
        QVERIFY(first.lines.first().contains("{30}"));
        // The cursor is passed back unchanged to get the following page; after the first 20 lines
        // it reads "20".
        QCOMPARE(first.cursor, QString("20"));
        const Page second = readLog(demo::alice.id, "logs", first.cursor);
        QVERIFY(second.error.isEmpty());
        QCOMPARE(second.lines.size(), 20);
        QVERIFY(!second.cursor.isEmpty());
        // The second page must move on: its top line may not be one of the first page's 20.
        QVERIFY(!first.lines.contains(second.lines.first()));
        // Each page went out with its own signature.
        QCOMPARE(standin.calls("chat", "getLogSig").size(), 2);
        QCOMPARE(standin.calls("http", "log/get_page").size(), 2);
    }

    void refusedOrFailedPagesEndTheWait()
    {
        startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        // Private messages are for moderators: the signature is refused.
        const Page refused = readLog(demo::boris.id, "privs");
        QVERIFY(refused.done);
        QVERIFY(refused.lines.isEmpty());
        QVERIFY(!refused.error.isEmpty());
        // A page that is not JSON.
        QVERIFY(standin.setReply("http", "log/get_page", QString("<html>")));
        AppSettings::get().messageLogRead = standin.httpUrl("log/nowhere").toString();
        const Page broken = readLog(demo::alice.id, "logs");
        QVERIFY(broken.done);
        QVERIFY(broken.lines.isEmpty());
        // The failure is also kept in ZT::lastError(), under a prefix that names the call.
        QVERIFY(ZT::lastError().startsWith("ZT.getLog: "));
    }

    void gatewayFormIsSignedBySite()
    {
        startClient(demo::alice, "gg");
        QVERIFY(loggedIn(demo::alice));
        // Mode "gg" must have chosen this proxy class; with another one the cast gives null and
        // the test stops here.
        auto* gg = qobject_cast<ZTApiProxyGG*>(zt->api);
        QVERIFY(gg);
        QSignalSpy ready(gg, &ZTApiProxyGG::paymentFormReady);
        gg->showPaymentDialogExt(150, demo::boris.id, 21);
        // QSignalSpy::wait() succeeds only for a signal emitted while it waits, so the form has to
        // come asynchronously, after showPaymentDialogExt has returned.
        QVERIFY(ready.wait(10000));
        // The form is a list of pairs because its order is checked, login first and signature
        // last; the map below only serves look-ups by name.
        const auto form = ready.first().at(1).value<QList<QPair<QString, QString>>>();
        QMap<QString, QString> m;
        for (const auto& p : form)
            m.insert(p.first, p.second);
        QCOMPARE(form.first().first, QString("MrchLogin"));
        QCOMPARE(form.last().first, QString("SignatureValue"));
        QCOMPARE(m.value("SHP_uid"), QString(demo::boris.id));
        QCOMPARE(m.value("SHP_zid"), QString(demo::alice.id));
        // The signed text is login, amount 150, 0 and password joined by colons, then
        // ":name=value" for each SHP_ field in alphabetical order, ending in ":SHP_zid=" and
        // alice's id. Another order gives another hash. The hash is compared as lower-case hex,
        // which is what toHex() writes.
        QString text = m.value("MrchLogin") + ":150:0:Pw0123456789abcd";
        for (const char* k : {"SHP_aid", "SHP_iid", "SHP_rid", "SHP_t", "SHP_uid", "SHP_zid"})
            text += QString(":%1=%2").arg(k, m.value(k));
        QCOMPARE(m.value("SignatureValue"),
                 QString(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
        QVERIFY(ready.first().at(0).toUrl().path().endsWith("/Index.aspx"));
    }

    void failedListEndsEmpty()
    {
        startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        bool ended = false;
        // Starts at -1 so that 0 can only come from the list callback having run with an empty
        // list.
        int items = -1;
        PopUpNavigator::registerTarget("PopUpUsersInRoom", {[](const QVariantMap& f) -> ZTPopup* {
                                                                auto* p = new ZTPopup(ZT::app()->popuper);
                                                                p->setTitle(f.value("title").toString());
                                                                return p;
                                                            },
                                                            [&](ZTPopup*, const QList<QObject*>& list) {
            ended = true;
            items = int(list.size());
                                                            }});
        // Changed after the log-in, so only the list request meets the missing address;
        // startClient resets PreloaderConfig for the next test.
        PreloaderConfig::GAE_URL = standin.httpUrl("nowhere/").toString();
        PopUpNavigator::showIdols(demo::boris.id);
        QVERIFY(waitUntil([&] { return ended; }, 30000));
        QCOMPARE(items, 0);
        QCOMPARE(zt->popuper->currentPopup()->title(), Str::getBase("subscriptions"));
        // The registered callback refers to the locals ended and items, so it must be gone before
        // they are.
        PopUpNavigator::clearTargets();
    }

    void serverRedirectOpensOnlyAllowedAddresses()
    {
        startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        QVERIFY(DeepLinks::isStarted()); // the log-in started deep links
        const QString bad = "https://evil.example/steal";
        standin.callClient("chat", {{"user", demo::alice.id}}, "onRedirectURL", {bad});
        // A refused redirect leaves nothing to wait for. The barrier makes sure the client has
        // handled the call; without it the state would still be NORMAL merely because the call had
        // not arrived.
        QVERIFY(standin.clientBarrier("chat", {{"user", demo::alice.id}}));
        QCOMPARE(zt->currentState(), ZT::NORMAL);
        const QString good = standin.httpUrl("site/news").toString();
        standin.callClient("chat", {{"user", demo::alice.id}}, "onRedirectURL", {good});
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::WEB_STAGE; }));
        QVERIFY(WebStagePanel::url().toString().endsWith(WebStagePanel::escape(good))
                || WebStagePanel::url().toString() == good);
    }

    // A guest logs in through the portal page's bridge; the server takes its next line as
    // from the user it logged in.
    void guestLogsInThroughThePortalAndSendsAsThatUser()
    {
        QTemporaryDir sockets;
        const QByteArray token = HostEndpoint::newToken();
        HostEndpoint host(token);
        host.setHandler([](const QString& fn, const QVariantList&) -> QVariant {
            return fn == "APP.initApp" ? QVariant(QVariantMap{{"locale", "en"}}) : QVariant();
        });
        QVERIFY(host.listen(sockets.filePath("host/s")));
        // The client runs in this process and takes the token from the environment, so it is set
        // before startClient. No session_id is passed, which is why the client comes up as a
        // guest.
        qputenv(HostChannel::TOKEN_ENV, token);
        startClient(QStringList{"mode=ap", "host_socket=" + host.socketPath()});
        QVERIFY(waitUntil([&] { return zt->currentState() == ZT::NORMAL && !zt->me->id().isEmpty(); }, 30000));
        QVERIFY(zt->me->isGuest());
        // The host can call logIn only once the page's callback is registered, which may be later
        // than the guest's log-in.
        QVERIFY(waitUntil([] { return PageBridge::instance() && PageBridge::instance()->hasCallback("logIn"); }, 30000));
        host.callback("logIn", QVariantMap{{"accessToken", demo::alice.session}});
        QVERIFY(loggedIn(demo::alice));
        QVERIFY(waitUntil([] { return ZTChat::currentRoom() && ZTChat::currentRoomId() == "GEN_ru"; }, 30000));
        // The new call is found by count, one more than before, so lines sent earlier do not
        // matter.
        const QJsonArray before = standin.calls("chat", "sendMessage");
        ChatSender::sendMessage("GEN_ru", "from the portal", nullptr, false);
        const QJsonArray sent = standin.waitForCall("chat", "sendMessage", before.size() + 1);
        QCOMPARE(sent.size(), before.size() + 1);
        QCOMPARE(sent.last().toObject().value("user").toString(), QString(demo::alice.id));
        QCOMPARE(sent.last().toObject().value("args").toArray().at(1).toObject().value("fromId").toString(),
                 QString(demo::alice.id));
        // Accepted: the echo stays and takes the server's time; no refusal line.
        QVERIFY(barrier(zt->connector));
        ChatRoom* gen = ZTChat::currentRoom();
        QVERIFY(!gen->messages().isEmpty());
        QCOMPARE(gen->messages().last()->text, QString("from the portal"));
        // Compares addresses, not ids: the echo must refer to the client's own user object. The
        // cast brings both sides to the same pointer type.
        QCOMPARE(gen->messages().last()->from.data(), static_cast<ZTUser*>(zt->me));
    }

    void oneTimeSignInAddressOpensFirstPageOnly()
    {
        startClient(demo::alice);
        QVERIFY(loggedIn(demo::alice));
        zt->logInSession(demo::alice.session); // a new session id fetches the address
        QVERIFY(waitUntil([] { return WebStagePanel::tokenKnown; }, 30000));
        QVERIFY(WebStagePanel::tokenUrl.contains("redirect_uri="));
        WebStagePanel::OpenProfile("42");
        const QString first = WebStagePanel::url().toString(QUrl::FullyEncoded);
        QVERIFY2(first.contains("auth/signin?token="), qPrintable(first));
        // The profile address travels escaped as the last parameter of the sign-in address, so the
        // page opens once the sign-in is done.
        QVERIFY(first.endsWith("redirect_uri=" + WebStagePanel::escape(AppSettings::get().platformSite + "en/profile/42")));
        QCOMPARE(zt->currentState(), ZT::WEB_STAGE);
        // The first page used up the sign-in address, so the second opens at its plain address,
        // with no token.
        WebStagePanel::OpenSettings();
        QCOMPARE(WebStagePanel::url().toString(), AppSettings::get().platformSite + "en/settings/");
        WebStagePanel::instance()->Close();
        QCOMPARE(zt->currentState(), ZT::NORMAL);
    }
};

QTEST_MAIN(TestBridgesStandin)
#include "test_bridges_standin.moc"
