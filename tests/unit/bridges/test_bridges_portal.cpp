#include "bridgesfixture.h"

#include "mobile/shellevents.h"
#include "platform/bridge/hostchannel.h"
#include "platform/bridge/hostendpoint.h"
#include "platform/bridge/hostfunction.h"
#include "mobile/contract/contractbus.h"
#include "platform/bridge/fragmentrelay.h"
#include "app/layout/ztlayout.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QtTest>

// The hosting client of mode "ba", as an embedding program provides it.
class EmbeddingHost : public QObject
{
    Q_OBJECT
public:
    // Every invoked method appends here, so a test can check the order of the calls as well as
    // their presence.
    QStringList calls;
    QVariantList paymentArgs;
    // Filled while initApp runs; a later look at the properties could not tell whether they were
    // set in time.
    bool logInSetAtInit = false;
    Q_INVOKABLE void initApp()
    {
        calls << "initApp";
        // Both functions must already be present as dynamic properties of type HostFunction,
        // because a host may want to use them from inside its own initApp.
        logInSetAtInit = property("logIn").canConvert<HostFunction>() && property("logOut").canConvert<HostFunction>();
    }
    Q_INVOKABLE void showLogIn(const QString& text) { calls << "showLogIn:" + text; }
    Q_INVOKABLE void showPaymentDialog(const QString& item, const QString& to, int type, const QString& inst)
    {
        calls << "showPaymentDialog";
        paymentArgs = {item, to, type, inst};
    }
    Q_INVOKABLE void addPayRequest() { calls << "addPayRequest"; }
    Q_INVOKABLE void removePayRequest() { calls << "removePayRequest"; }
    // Plays the embedding program: it fetches the function the client stored under that property
    // name and calls it in place, so the effects can be checked right after.
    void hand(const QString& name, const QVariantList& args)
    {
        property(name.toLatin1()).value<HostFunction>()(args);
    }
};

// Keeps changeLocale out of the base class, so that hosts with and without this optional method
// can both be tested.
class LocaleHost : public EmbeddingHost
{
    Q_OBJECT
public:
    Q_INVOKABLE void changeLocale(const QString& id) { calls << "changeLocale:" + id; }
};

class Tracker : public QObject
{
    Q_OBJECT
public:
    QStringList screens;
    Q_INVOKABLE void trackScreenView(const QString& s) { screens << s; }
};

// QtTest runs the private slots as tests, feeds a slot from the one with the same name plus
// "_data", and calls cleanup after each test function or data row.
class TestBridgesPortal : public QObject
{
    Q_OBJECT
    BridgesFixture f;
    // One folder serves all tests of the run, and startWeb uses the same socket path in it each
    // time, so an earlier endpoint has to be gone before the next one listens.
    QTemporaryDir sockDir;
    // Null in tests that never call startWeb; waitAuth and direct uses of host need startWeb
    // first.
    std::unique_ptr<HostEndpoint> host;

    // A web-mode client whose page is the test host.
    ZT* startWeb(const QString& mode, HostEndpoint::Handler handler = {}, bool connectChat = true)
    {
        // Both ends need the same token: the endpoint takes it in its constructor, the client from
        // the environment.
        const QByteArray token = HostEndpoint::newToken();
        host = std::make_unique<HostEndpoint>(token);
        host->setHandler(std::move(handler));
        const QString path = sockDir.filePath("host/s");
        QString error;
        // QVERIFY expands to a plain return and cannot be used in a function that returns a value,
        // so a failed setup ends the run here. The "host" subfolder does not exist on the first
        // call; listen has to create it.
        if (!host->listen(path, &error))
            qFatal("%s", qPrintable(error));
        // Must come before setUp, since the client picks the token up while it starts.
        qputenv(HostChannel::TOKEN_ENV, token);
        ZT* zt = f.setUp({"mode=" + mode, "host_socket=" + path}, nullptr, true, connectChat);
        // The client has to remove the variable once it has read it; otherwise processes started
        // later would inherit the token.
        if (!qEnvironmentVariableIsEmpty(HostChannel::TOKEN_ENV))
            qFatal("the launch token stayed in the environment");
        return zt;
    }
    bool waitAuth()
    {
        // qWaitFor keeps processing events while it waits, which the handshake over the socket
        // depends on. False means that 5 seconds passed without a proven peer.
        return QTest::qWaitFor([this] { return host->isAuthenticated(); }, 5000);
    }

private slots:
    void cleanup()
    {
        // The client goes first, while the endpoint it is connected to still exists. This also
        // runs after a failed check, so the next test starts without leftovers of either.
        f.tearDown();
        host.reset();
    }

    void bridgePerMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("cls");
        // The class name is derived from the mode: "ap" gives ZTApiProxyAP. The three rows below
        // expect no bridge at all, written as an empty class name.
        for (const char* m : {"ap", "gg", "mm", "kd", "vk", "vg", "fb", "mb", "fs"})
            QTest::newRow(m) << m << QString("ZTApiProxy") + QString(m).toUpper();
        QTest::newRow("test") << "test"
                              << "";
        QTest::newRow("os") << "os"
                            << "";
        QTest::newRow("qn") << "qn"
                            << "";
    }
    void bridgePerMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, cls);
        ZT* zt = f.setUp({"mode=" + mode});
        // A null api is turned into an empty string, so one comparison covers modes with and
        // without a bridge.
        QCOMPARE(zt->api ? QString(zt->api->metaObject()->className()) : QString(), cls);
        if (!cls.isEmpty()) // no page here: the block fails and says so
            QVERIFY(ZT::lastError().startsWith("ZTApiProxy(): "));
    }

    // The answer to "APP.initApp" is launch data with all five members.
    void initAnswerIsLaunchData_data()
    {
        QTest::addColumn<QVariant>("terms");
        QTest::addColumn<bool>("accepted");
        // Only the text "true" counts as acceptance. A real boolean true is expected to give
        // false, just as the text "yes" does.
        QTest::newRow("text true") << QVariant("true") << true;
        QTest::newRow("boolean true") << QVariant(true) << false;
        QTest::newRow("other text") << QVariant("yes") << false;
    }
    void initAnswerIsLaunchData()
    {
        QFETCH(QVariant, terms);
        QFETCH(bool, accepted);
        // These are static and may hold values from an earlier test; starting from the opposite
        // values shows that the answer changed them.
        ZTConfig::allowfullscreenJs = false;
        ZTConfig::xid.clear();
        ZT* zt = startWeb("ap", [&](const QString& fn, const QVariantList&) -> QVariant {
            if (fn != "APP.initApp")
                return {};
            return QVariantMap{{"accessToken", "page-sid"},
                               {"isAcceptedTerms", terms},
                               {"xid", "x-1"},
                               {"allowfullscreenJs", "true"},
                               {"locale", "ru_RU"}};
        });
        QVERIFY(waitAuth());
        // Authentication only opens the way for calls; the answer to initApp arrives later, so
        // this check polls. The checks below rely on the whole answer having been applied by then.
        QTRY_COMPARE(zt->config->sessionId(), QString("page-sid"));
        QCOMPARE(host->calls.value(0).function, QString("APP.initApp"));
        QCOMPARE(zt->config->isAcceptedTerms(), accepted);
        QCOMPARE(ZTConfig::xid, QString("x-1"));
        QVERIFY(ZTConfig::allowfullscreenJs);
        // The locale "ru_RU" is cut down to its language part.
        QCOMPARE(PreloaderConfig::LANG(), QString("ru"));
        // The link was up when the answer came: the session goes out by logInSession.
        QCOMPARE(f.chat->callsNamed("logInSession").value(0).args, QVariantList{"page-sid"});
    }

    // The page answers while the chat link is still connecting: the link connects again with
    // the session among its arguments, and no call is lost on the link that was not up.
    void sessionDuringTheHandshakeGoesWithTheConnect()
    {
        ZT* zt = startWeb(
            "ap",
            [](const QString& fn, const QVariantList&) -> QVariant {
                return fn == "APP.initApp" ? QVariant(QVariantMap{{"accessToken", "page-sid"}}) : QVariant();
            },
            false);
        // Argument 6 of an open carries the session. It is empty in the first open because the
        // page has not answered yet.
        QCOMPARE(f.chat->opens.size(), 1);
        QCOMPARE(f.chat->opens.first().second.value(6).toString(), QString());
        QVERIFY(waitAuth());
        QTRY_COMPARE(zt->config->sessionId(), QString("page-sid"));
        QCOMPARE(f.chat->opens.size(), 2);
        QCOMPARE(f.chat->opens.last().second.value(6).toString(), QString("page-sid"));
        // The second open must go to the same target as the first.
        QCOMPARE(f.chat->opens.last().first, f.chat->opens.first().first);
        // Checked before and after the link comes up, so a call made too early and one made on
        // connecting would both show.
        QVERIFY(f.chat->refused.isEmpty());
        f.chat->succeed();
        QVERIFY(f.chat->refused.isEmpty());
    }

    void logInCallbackReachesLogInSession()
    {
        // Both values differ from what the callback below sends or would cause, so an unwanted
        // change becomes visible.
        ZTConfig::allowfullscreenJs = false;
        ZTConfig::xid = "kept";
        ZT* zt = startWeb("ap");
        QVERIFY(waitAuth());
        // Being authenticated does not yet mean that the callbacks are registered, so wait for the
        // first name before comparing the list. The comparison also fixes their order.
        QTRY_VERIFY(PageBridge::instance()->hasCallback("logIn"));
        QCOMPARE(PageBridge::instance()->callbackNames(),
                 (QStringList{"logIn", "logOut", "changeParams", "onInvitesSent", "onPaymentCancel",
                              "onPaymentSuccess", "onPaymentFail"}));
        host->callback("logIn", QVariantMap{{"accessToken", "cb-sid"}, {"xid", ""}, {"allowfullscreenJs", true}});
        QTRY_COMPARE(zt->config->sessionId(), QString("cb-sid"));
        QCOMPARE(f.chat->callsNamed("logInSession").last().args, QVariantList{"cb-sid"});
        QCOMPARE(ZTConfig::xid, QString("kept")); // an empty xid changes nothing
        QVERIFY(!ZTConfig::allowfullscreenJs); // only the init answer sets it
        host->callback("logOut");
        QTRY_COMPARE(f.chat->callsNamed("logOut").size(), 1);

        // The new session registered the web stage's callbacks; the host asks the record.
        QVariantMap record;
        // The reply comes back through the socket, so the record is filled only while the next
        // line polls.
        host->callback("supportInfo", {}, [&](const QVariant& v) { record = v.toMap(); });
        QTRY_VERIFY(record.contains("userNick"));
        QCOMPARE(record.value("cameraPermission"), QVariant("unknown"));
        // An unknown callback name answers nothing and does nothing.
        bool replied = false;
        // Starts as 1 so that the null check below proves the reply overwrote it; a default
        // QVariant would pass without any reply.
        QVariant value = 1;
        host->callback("noSuchCallback", {}, [&](const QVariant& v) {
            replied = true;
            value = v;
        });
        QTRY_VERIFY(replied);
        QVERIFY(value.isNull());
    }

    void paymentAndInvitationCalls()
    {
        ZT* zt = startWeb("ap");
        // Has to be set before setLettersUnread, which sends it as the first argument of its
        // message.
        AppSettings::get().extensionId = "abcdefghijklmnopabcdefghijklmnop";
        QVERIFY(waitAuth());
        f.logInAs(BridgesFixture::uid(5));
        // The id and the nick become the two arguments of the e-mail invitation checked below.
        zt->me->setZelvara_id("z-7");
        zt->me->setNick("Nick");
        auto* ap = qobject_cast<ZTApiProxyAP*>(zt->api);
        QVERIFY(ap);
        // The checks below go by index, so the order of these calls matters. Index 0 is the
        // APP.initApp of the start; with the seven calls here that makes 8.
        ap->showPaymentDialog("coins_100", "-1", "friend");
        ap->showPaymentDialogExt("pro", "");
        ap->showPaymentDialogExt("gift", "u2", 5);
        ap->showInviteBox();
        ap->setLettersUnread(3);
        QVERIFY(ap->showLogIn("please"));
        ap->changeLocale("de");
        QTRY_COMPARE(host->calls.size(), 8);
        const QString inst = zt->config->instId();
        QCOMPARE(host->calls[1].function, QString("APP.modeAPI.showPayment"));
        QCOMPARE(host->calls[1].args.value(0).toMap(),
                 (QVariantMap{{"item", "coins_100"}, {"sysItem", "-1"}, {"instid", inst}, {"toUserid", "friend"}}));
        // An empty recipient is left out of the map altogether instead of being sent as an empty
        // toUserid.
        QCOMPARE(host->calls[2].args.value(0).toMap(),
                 (QVariantMap{{"paymentGateway", "*"}, {"item", "pro"}, {"instid", inst}}));
        QCOMPARE(host->calls[3].args.value(0).toMap().value("toUserid"), QVariant("u2"));
        QCOMPARE(host->calls[4].function, QString("APP.sendEmailInvite"));
        QCOMPARE(host->calls[4].args, (QVariantList{"z-7", "Nick"}));
        QCOMPARE(host->calls[5].function, QString("chrome.runtime.sendMessage"));
        // The unread count 3 travels as a message of type "count" with 3 as its data.
        QCOMPARE(host->calls[5].args,
                 (QVariantList{"abcdefghijklmnopabcdefghijklmnop", QVariantMap{{"type", "count"}, {"data", 3}}}));
        QCOMPARE(host->calls[6].function, QString("APP.showLogIn"));
        QCOMPARE(host->calls[7].args, QVariantList{"de"});
    }

    // The server closes the payment window of the English portal page; no other.
    void closePWWindowReachesOnlyTheEnglishPortalPage()
    {
        startWeb("ap");
        QVERIFY(waitAuth());
        // Waiting for initApp first gives a fixed base of one call to count from.
        QTRY_COMPARE(host->calls.size(), 1); // APP.initApp
        // English stands second in this chain, as a fallback, and that does not make the page
        // English.
        Str::setLocaleChain({"ru", "en"});
        // The server call is accepted here too; the difference shows only in what reaches the
        // page.
        QVERIFY(f.serverCall("closePWWindow", {QVariantMap{}}));
        Str::setLocaleChain({"en"});
        QVERIFY(f.serverCall("closePWWindow", {QVariantMap{}}));
        // Two calls are initApp and one close, so of the two server calls only the English one
        // went through.
        QTRY_COMPARE(host->calls.size(), 2);
        QCOMPARE(host->calls[1].function, QString("APP.closePaymentDialog"));
        QVERIFY(host->calls[1].args.isEmpty());
        // A second client in the same test needs the order of cleanup by hand, because startWeb
        // listens on the same path again.
        f.tearDown();
        host.reset();
        startWeb("vk");
        QVERIFY(waitAuth());
        QVERIFY(f.serverCall("closePWWindow", {QVariantMap{}}));
        // A call that must not come cannot be polled for, so this waits a fixed time and then
        // looks through everything received.
        QTest::qWait(100);
        for (const auto& c : host->calls)
            QVERIFY(c.function != "APP.closePaymentDialog");
    }

    void apWithoutPageOffersNoLogIn()
    {
        ZT* zt = f.setUp({"mode=ap"});
        // Without a host_socket argument there is no page to ask, and false tells the caller that
        // nobody has shown a log-in.
        QVERIFY(!ZTApiProxy::of(zt)->showLogIn("x"));
        zt->showGuest(); // so the client shows its own prompt
        QCOMPARE(QString(zt->popuper->currentPopup()->metaObject()->className()), QString("PopUpNeedAuth"));
    }

    void unauthenticatedPeerIsRefused()
    {
        // Someone else listens where the client was told to connect, without the token.
        QTemporaryDir d;
        HostEndpoint impostor("not-the-token");
        QVERIFY(impostor.listen(d.filePath("h/s")));
        HostChannel channel;
        int calls = 0;
        channel.addCallback("logIn", [&](const QVariant&) {
            ++calls;
            return QVariant();
        });
        // Opening succeeds even with the wrong peer, because the proof is checked only after the
        // connection stands. The refusal therefore shows up later, in refusedCount.
        QVERIFY(channel.open(d.filePath("h/s"), QByteArray("the-token")));
        QTRY_VERIFY(channel.refusedCount() > 0);
        QVERIFY(!channel.isAuthenticated());
        // Sent after the refusal, with a callback name the channel does know, so only the missing
        // proof can keep the counter at 0.
        impostor.callback("logIn", QVariantMap{{"accessToken", "stolen"}});
        QTest::qWait(50);
        QCOMPARE(calls, 0);

        // A peer that skips the proof and speaks at once is dropped too.
        QTemporaryDir d2;
        QLocalServer raw;
        QDir().mkpath(d2.filePath("h"));
        // The folder must be closed to others, or open would fail over its permissions and the
        // missing proof would never be tested.
        QFile::setPermissions(d2.filePath("h"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(raw.listen(d2.filePath("h/s")));
        HostChannel c2;
        c2.addCallback("logIn", [&](const QVariant&) {
            ++calls;
            return QVariant();
        });
        QVERIFY(c2.open(d2.filePath("h/s"), QByteArray("tok")));
        QTRY_VERIFY(raw.hasPendingConnections());
        QLocalSocket* s = raw.nextPendingConnection();
        // A complete callback message written by hand and closed with a line break, sent without
        // any handshake before it.
        s->write(R"({"t":"callback","name":"logIn","arg":{"accessToken":"x"}})"
                 "\n");
        QTRY_VERIFY(c2.refusedCount() > 0);
        // The counter is shared with the first half, so 0 here covers both peers.
        QCOMPARE(calls, 0);
    }

    void socketFolderMustBePrivate()
    {
        QTemporaryDir d;
        QDir().mkpath(d.filePath("open"));
        QFile::setPermissions(d.filePath("open"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::WriteOther | QFileDevice::ExeOther);
        HostChannel c;
        QString error;
        QVERIFY(!c.open(d.filePath("open/s"), QByteArray("t"), &error));
        // A refused open must also hand the caller a reason.
        QVERIFY(!error.isEmpty());
    }

    void hostingClientGetsLogInBeforeInitApp()
    {
        LocaleHost host;
        ZT* zt = f.setUp({}, &host); // a host with initApp makes the mode "ba"
        QCOMPARE(zt->config->mode(), QString("ba"));
        auto* ba = qobject_cast<ZTApiProxyBA*>(zt->api);
        QVERIFY(ba);
        // Exactly one call so far: setting the two functions does not itself call into the host.
        QCOMPARE(host.calls, QStringList{"initApp"});
        QVERIFY(host.logInSetAtInit);
        host.hand("logIn", {"host-sid"});
        // No polling needed, since the handed function runs straight through to the config and the
        // chat link.
        QCOMPARE(zt->config->sessionId(), QString("host-sid"));
        QCOMPARE(f.chat->callsNamed("logInSession").value(0).args, QVariantList{"host-sid"});
        host.hand("logOut", {});
        QCOMPARE(f.chat->callsNamed("logOut").size(), 1);

        QVERIFY(ba->showLogIn("t"));
        ba->addPayRequest();
        ba->removePayRequest();
        ba->changeLocale("ru");
        ba->showPaymentDialogExt("item1", "u9", 3);
        // mid(1) skips the initApp of the start. The list also proves the order and that each call
        // came once.
        QCOMPARE(host.calls.mid(1),
                 (QStringList{"showLogIn:t", "addPayRequest", "removePayRequest", "changeLocale:ru", "showPaymentDialog"}));
        // The host gets item, recipient and type as given, with the client's instId added as the
        // fourth argument.
        QCOMPARE(host.paymentArgs, (QVariantList{"item1", "u9", 3, zt->config->instId()}));

        // changeLocale is optional on the hosting client.
        EmbeddingHost plain;
        // EmbeddingHost has no changeLocale, so the bridge must get through the call below with
        // nothing to invoke.
        ZTApiProxyBA other(&plain);
        other.changeLocale("ru");
        QVERIFY(!plain.calls.contains("changeLocale:ru"));
    }

    void shellBridge()
    {
        // Declared before scope on purpose: locals are destroyed in reverse, so the connection
        // ends before the list it writes to.
        QList<QPair<QString, QVariantMap>> sent;
        QObject scope; // the bus outlives this function, also when a check fails early
        QObject::connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                         [&](const QString& t, const QVariantMap& d) {
            sent.append({t, d});
        });
        ZT* zt = f.setUp({"mode=gp"});
        auto* gp = qobject_cast<ZTApiProxyGP*>(zt->api);
        QVERIFY(gp);
        // Inside the shell there is no page: the first initApp waits for the server's init.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].first, QString("showApp"));
        // Each run of init adds one message, taking the count from 1 to 4, and the last of them is
        // the initApp that had been held back.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(zt->api, "init");
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[3].first, QString("initApp"));

        ContractBus::instance()->deliver("onAuthSuccess",
                                         {{"session_id", "shell-sid"}, {"real_id", "r"}, {"auth_key", "k"}});
        // The session_id of the shell's message is what reaches logInSession.
        QCOMPARE(f.chat->callsNamed("logInSession").value(0).args, QVariantList{"shell-sid"});
        ContractBus::instance()->deliver("onAuthFailed", {{"session_id", ""}});
        // Still the one call from the success above: a failed log-in must not send an empty
        // session to the chat server.
        QCOMPARE(f.chat->callsNamed("logInSession").size(), 1);

        ShellEvents::BillingItem item{"coins_1", "100 coins", "", "1 EUR", "inapp"};
        // The item makes a full round trip: to a map, over the bus, out of items() and back to a
        // BillingItem with its price intact. Receiving items is also what must leave billing
        // marked as supported.
        ContractBus::instance()->deliver("onItemsSuccess", {{"items", QVariantList{item.toMap()}}});
        QVERIFY(zt->config->isBillingSupported());
        QCOMPARE(ShellEvents::BillingItem::fromMap(gp->items().value(0).toMap()).price, QString("1 EUR"));

        gp->showPaymentDialog("coins_1");
        QCOMPARE(sent.last().first, QString("purchaseItem"));
        QCOMPARE(sent.last().second.value("item"), QVariant("coins_1"));

        Tracker tracker;
        gp->trackView("General"); // no tracker yet: nothing
        ContractBus::instance()->deliver("tracker", {{"tracker", QVariant::fromValue<QObject*>(&tracker)}});
        gp->trackView("Shop");
        // Only "Shop" arrives, so the earlier view was dropped and not kept for later delivery.
        QCOMPARE(tracker.screens, QStringList{"Shop"});

        QList<QString> loginScreens;
        // showLogIn in the shell goes through this replaceable static function, so the test can
        // count the log-in screens without opening one.
        ZTApiProxyGP::showSocialLogin = [&] { loginScreens << "social"; };
        QVERIFY(gp->showLogIn(""));
        QCOMPARE(loginScreens.size(), 1);

        ContractBus::instance()->deliver("onDeactivate");
        QCOMPARE(f.chat->callsNamed("logOut").size(), 1);
        // Deactivation has to do more than log out: the connector must be stopped as well.
        QVERIFY(!zt->connector->isStarted());
    }

    void gatewayForm()
    {
        ZT* zt = f.setUp({"mode=gg"});
        f.logInAs(BridgesFixture::uid(1));
        auto* gg = qobject_cast<ZTApiProxyGG*>(zt->api);
        QVERIFY(gg);
        QSignalSpy ready(gg, &ZTApiProxyGG::paymentFormReady);
        QSignalSpy failed(gg, &ZTApiProxyGG::paymentFormFailed);
        gg->showPaymentDialogExt(50); // type 1: not the gateway
        QTest::qWait(20);
        // The sum covers both outcomes: a payment that is not for the gateway yields neither a
        // form nor a failure.
        QCOMPARE(ready.size() + failed.size(), 0);
        const auto fields = gg->formFields(50, BridgesFixture::uid(2), 21, {});
        // The fields come as a list of pairs; the map lets them be checked by name, whatever their
        // order.
        QMap<QString, QString> m;
        for (const auto& p : fields)
            m.insert(p.first, p.second);
        // SHP_uid is the recipient, user 2, and SHP_zid the logged-in payer, user 1; swapping them
        // would credit the wrong account.
        QCOMPARE(m.value("SHP_uid"), BridgesFixture::uid(2));
        QCOMPARE(m.value("SHP_zid"), BridgesFixture::uid(1));
        QCOMPARE(m.value("SHP_iid"), zt->config->instId());
        QCOMPARE(m.value("SHP_rid"), QString("base"));
        QCOMPARE(m.value("SHP_aid"), QString("kite7"));
        QCOMPARE(m.value("OutSum"), QString("50"));
        QVERIFY(!m.contains("SignatureValue")); // the platform site signs
    }

    void roomShownCallbackSetsFragment()
    {
        ZT* zt = f.setUp({"mode=mm"});
        auto* mm = qobject_cast<ZTApiProxyMM*>(zt->api);
        mm->onShowCam(BridgesFixture::uid(3)); // deep links not started: nothing
        // The first onShowCam must leave no trace; the same call after InitBrowserManager sets
        // "cam=" plus the user id.
        QCOMPARE(BrowserManager::instance()->fragment(), QString());
        DeepLinks::InitBrowserManager();
        mm->onShowCam(BridgesFixture::uid(3));
        QCOMPARE(BrowserManager::instance()->fragment(), "cam=" + BridgesFixture::uid(3));
    }

    // The fragment host: the launch gives the first, the client reports changes, the host
    // (or a second launch) hands new ones.
    void fragmentsBothWays()
    {
        ZT* zt = startWeb("ap");
        QVERIFY(waitAuth());
        // Needed before the state change, since fragments are handled only once deep links are
        // started.
        DeepLinks::InitBrowserManager();
        // Client to host: the layout state TIMETABLE is reported as "upcoming". The other way
        // round, "archived" from the host selects NEWS.
        zt->ztlayout->setCurrentState(ZTLayout::TIMETABLE);
        QTRY_COMPARE(host->fragments, QStringList{"upcoming"});
        host->sendFragment("archived");
        QTRY_COMPARE(zt->ztlayout->currentState(), ZTLayout::NEWS);

        QTemporaryDir d;
        const QString path = d.filePath("relay/fragment");
        FragmentRelay relay;
        QVERIFY(relay.listen(path));
        // The relay only emits the text it receives; this connection is what turns it into
        // navigation.
        QObject::connect(&relay, &FragmentRelay::received, BrowserManager::instance(), &BrowserManager::receive);
        FragmentRelay second;
        QVERIFY(!second.listen(path)); // one running client keeps it
        // Acts as a second launch: it passes its fragment to the client listening on that path,
        // and true means it was delivered.
        QVERIFY(FragmentRelay::handOver("studio", path));
        QTRY_COMPARE(zt->ztlayout->currentState(), ZTLayout::STUDIO);
        // Nobody listens on this path, so the launch has to learn that it must go on by itself.
        QVERIFY(!FragmentRelay::handOver("main", d.filePath("none/fragment"), 100));
    }

    // Silent peers on the relay's socket are closed after a few seconds, and only so many are
    // held at once; a launch with a fragment still gets through meanwhile.
    void relayDropsSilentConnections()
    {
        QTemporaryDir d;
        const QString path = d.filePath("relay/fragment");
        FragmentRelay relay;
        QVERIFY(relay.listen(path));
        QStringList got;
        // The parameter f is the fragment text and hides the fixture member of the same name.
        connect(&relay, &FragmentRelay::received, this, [&](const QString& f) { got << f; });
        std::vector<std::unique_ptr<QLocalSocket>> silent;
        // Four more than the relay may hold. Connecting succeeds for these too, because the relay
        // can only close them afterwards.
        for (int i = 0; i < FragmentRelay::MAX_CONNECTIONS + 4; ++i) {
            silent.push_back(std::make_unique<QLocalSocket>());
            silent.back()->connectToServer(path);
            QVERIFY(silent.back()->waitForConnected(1000));
        }
        QTRY_COMPARE(relay.openConnections(), FragmentRelay::MAX_CONNECTIONS);
        // The extra 2 seconds leave room for the timers to fire and the closings to be processed.
        QTRY_VERIFY_WITH_TIMEOUT(relay.openConnections() == 0, FragmentRelay::SILENCE_TIMEOUT + 2000);
        // Both the surplus peers and those that timed out must see the closing on their own side.
        for (const auto& s : silent)
            QTRY_COMPARE(s->state(), QLocalSocket::UnconnectedState);
        // The relay must still take a normal launch after dropping all these peers, and the silent
        // ones must have produced no fragment of their own.
        QVERIFY(FragmentRelay::handOver("studio", path));
        QTRY_COMPARE(got, QStringList{"studio"});
    }

    void launchFragmentComesFirst()
    {
        f.setUp({"mode=test", "fragment=upcoming"});
        // Checked with no wait, so the launch fragment has to be in place by the time setUp
        // returns.
        QCOMPARE(BrowserManager::instance()->fragment(), QString("upcoming"));
    }

    void langCode()
    {
        // No client is needed here; the language comes from the static deviceLanguage function,
        // which the test replaces.
        ZTApiProxy p;
        ZTApiProxy::deviceLanguage = [] { return QString("de_DE"); };
        QCOMPARE(p.getLangCode(), QString("de"));
        ZTApiProxy::deviceLanguage = [] { return QString(); };
        // An empty device language falls back to "ru" and leaves a message in lastError.
        QCOMPARE(p.getLangCode(), QString("ru"));
        QVERIFY(ZT::lastError().startsWith("ZTApiProxy.getLangCode: "));
        // The function is static, so it is pointed at the system locale again before other code
        // asks for it.
        ZTApiProxy::deviceLanguage = [] { return QLocale::system().name(); };
    }
};

// The Q_OBJECT classes are declared in this source file and not in a header, so the moc output has
// to be included after them.
QTEST_MAIN(TestBridgesPortal)
#include "test_bridges_portal.moc"
