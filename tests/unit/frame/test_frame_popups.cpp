/*
 * Checks the popup layer's stack rules first, then the parts of the application that put popups on
 * it. Each test starts from a new environment built in init(), shows popups through pop, and reads
 * back which one is current, which are parked in queue() and how often clean-up ran. A shown popup
 * parks the one before it, and closing the top one brings the last parked one back. The later
 * tests enter through env.zt, SharedPopups or a popup's own click methods. They swap hooks and
 * static functions for lambdas that record what was asked.
 */
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "utils/smallutils.h"
#include "frametestenv.h"
#include "support/recordinglink.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/selectserver.h"
#include "app/layout/ztlayoutconnect.h"
#include "core/ztconfig.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "payment/payment.h"
#include "translator/zttranslator.h"
#include "app/lang/langtable.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QtTest>

// A popup that holds something until it goes away.
class HoldingPopup : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    int cleanUps = 0;
    // Counts over all instances, which lets a test check that several popups were released without
    // asking each one. Being static it outlives every popup and test, so init() sets it back to
    // zero.
    static int released;

protected:
    void cleanUp() override
    {
        ++cleanUps;
        ++released;
    }
};
int HoldingPopup::released = 0;

// A second class below HoldingPopup, needed to tell hiding by exact class from hiding by base
// class.
class OtherPopup : public HoldingPopup
{
    Q_OBJECT
public:
    using HoldingPopup::HoldingPopup;
};

// A portal bridge as the client calls it: by method name.
class FakeBridge : public QObject
{
    Q_OBJECT
public:
    // The answer showLogIn() gives. True means the portal shows its own log-in, so the client's
    // prompt stays away; false makes the client fall back to its popup.
    bool hasLogIn = true;
    // Holds each call as "name:argument" in the order made, so a test can compare the last entry
    // or the number of requests.
    QStringList calls;
    // Q_INVOKABLE puts the method in the meta-object. The client holds the bridge as a plain
    // QObject and finds methods by name, so without the macro the call would find nothing.
    Q_INVOKABLE bool showLogIn(const QString& text)
    {
        calls << "showLogIn:" + text;
        return hasLogIn;
    }
    Q_INVOKABLE void changeLocale(const QString& lang) { calls << "changeLocale:" + lang; }
};

class TestFramePopups : public QObject
{
    Q_OBJECT
    FrameTestEnv env;
    ZTPopuper* pop = nullptr;
    // Written by the factory that init() installs, when the links are made. As QPointers they turn
    // null if a link is deleted.
    QPointer<RecordingLink> chat, directory;

    template<typename T = HoldingPopup>
    QPointer<T> make()
    {
        // The QPointer lets a test go on watching a popup that the layer may delete: it turns null
        // then, where a raw pointer would dangle.
        return QPointer<T>(new T(pop));
    }

private slots:
    void init()
    {
        // The factory goes in before env.make(), so that links made from then on are recording
        // ones. The layer pointer can be read only afterwards, because env.zt is built by that
        // call.
        RecordingLink::installFactory(chat, directory);
        env.make();
        pop = env.zt->popuper;
        HoldingPopup::released = 0;
    }
    // The installed factory writes to members of this object, so an empty one takes its place
    // after each test.
    void cleanup() { RtmpLink::setFactory({}); }

    // The layer works as a stack: show() parks the current popup at the end of the queue, and
    // hide() takes the last parked one back.
    void parksAndRestoresInOrder()
    {
        QSignalSpy url(pop, &ZTPopuper::urlUpdateRequested);
        auto a = make(), b = make(), c = make();
        pop->show(a);
        pop->show(b);
        pop->show(c);
        QCOMPARE(pop->currentPopup(), c.data());
        // Oldest first. The end of the list is the next to come back, so b returns before a.
        QCOMPARE(pop->queue(), (QList<ZTPopup*>{a, b}));
        QVERIFY(!a->isShown());
        QCOMPARE(url.count(), 3);

        pop->hide();
        QCOMPARE(pop->currentPopup(), b.data());
        QCOMPARE(b->openCount(), 2); // its opening sound plays again
        QCOMPARE(url.count(), 5); // the comeback and the hide itself
        pop->hide();
        QCOMPARE(pop->currentPopup(), a.data());
        pop->hide();
        QVERIFY(!pop->currentPopup());
        // Parking released nothing, as each of the three was cleaned up once, when it was hidden
        // for good.
        QCOMPARE(HoldingPopup::released, 3);

        pop->hide(); // nothing shown: only the fragment is written again
        // The count runs 3 after the shows, then 5 and 7 for the two hides that bring a popup
        // back, 8 for the hide that leaves the layer empty, and 9 for this one.
        QCOMPARE(url.count(), 9);
    }

    // Calling hide() on a parked popup is ignored: it keeps its place in the queue and its
    // clean-up does not run. It can still come back later with what it holds intact.
    void hidingAParkedPopupChangesNothing()
    {
        auto a = make(), b = make();
        pop->show(a);
        pop->show(b);
        a->hide();
        QCOMPARE(pop->currentPopup(), b.data());
        QCOMPARE(pop->queue().size(), 1);
        QCOMPARE(a->cleanUps, 0);
    }

    // Showing the current popup again must not park it under itself, or hiding it would bring the
    // same popup back.
    void aPopupShownTwiceStandsOnce()
    {
        auto a = make(), b = make();
        pop->show(a);
        pop->show(a);
        QCOMPARE(pop->queue().size(), 0);
        pop->show(b);
        // Before this call b is current and the queue is {a}. The call takes a out of the queue
        // and parks b, which leaves {b}.
        pop->show(a); // the parked one comes to the top without a second entry
        QCOMPARE(pop->currentPopup(), a.data());
        QCOMPARE(pop->queue(), (QList<ZTPopup*>{b}));
        a->hide();
        QCOMPARE(pop->currentPopup(), b.data());
        b->hide();
        QVERIFY(!pop->currentPopup());
    }

    // A hard popup ignores the two casual ways out, the backdrop and the back key. The one beneath
    // it is not hard, so a backdrop click closes it once it is back on top.
    void backdropRespectsHard()
    {
        auto a = make(), hard = make();
        hard->setHard(true);
        pop->show(a);
        pop->show(hard);
        pop->backdropClick();
        QCOMPARE(pop->currentPopup(), hard.data());
        // False reports that the key closed nothing; for a popup that is not hard the same call
        // returns true.
        QVERIFY(!env.zt->onBackKey());
        QCOMPARE(pop->currentPopup(), hard.data());
        hard->hide(); // its own controls still close it
        QCOMPARE(pop->currentPopup(), a.data());
        pop->backdropClick();
        QVERIFY(!pop->currentPopup());
    }

    void hideByClassRemovesParkedSilently()
    {
        auto other = make<OtherPopup>();
        auto shown = make<PopUpSystem>();
        pop->show(other);
        pop->show(shown);
        // The match sits in the queue while a popup of another class is on top, so only the queue
        // changes and the shown popup is not disturbed.
        pop->hideByClass<OtherPopup>();
        QCOMPARE(pop->currentPopup(), shown.data());
        QVERIFY(pop->queue().isEmpty());
        // Leaving the queue this way counts as going away, so the parked popup is still cleaned
        // up. The shown PopUpSystem does not add to this counter.
        QCOMPARE(HoldingPopup::released, 1);

        auto base = make();
        auto sub = make<OtherPopup>(), top = make<OtherPopup>();
        pop->show(base);
        pop->show(sub);
        pop->show(top);
        // The stack is shown, base, sub, top from the bottom up. Three of them match the class,
        // and the one left over becomes current instead of an empty layer.
        pop->hideByClass<HoldingPopup>(); // subclasses included; the rest comes back
        QCOMPARE(pop->currentPopup(), shown.data());
        QVERIFY(pop->queue().isEmpty());
    }

    // With a popup on top, hideAll() drops the parked ones along with it, so nothing comes back.
    // With nothing shown it leaves the queue alone.
    void hideAllForgetsTheStack()
    {
        auto parked = make();
        // Parks the popup without showing it, the way to get a filled queue under an empty layer.
        pop->addQueue(parked);
        pop->hideAll(); // nothing shown: the stack stays
        QCOMPARE(pop->queue().size(), 1);
        auto a = make();
        pop->show(a);
        pop->hideAll();
        QVERIFY(!pop->currentPopup());
        QVERIFY(pop->queue().isEmpty());
        // One for the parked popup and one for the shown one.
        QCOMPARE(HoldingPopup::released, 2);
    }

    // Every way a popup goes away releases what it holds, once.
    void everyDismissalRunsTheCleanUp_data()
    {
        QTest::addColumn<QString>("path");
        // The same string is the row's name and its data, so a failing run names the path that
        // broke.
        for (const char* p : {"own hide", "layer hide", "backdrop", "back key", "hideByClass", "hideAll",
                              "parked then hideAll", "log-out reply"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    // Each branch dismisses the popup in one way, and the checks after the branches are shared. A
    // new way of closing popups needs a row in the data and a branch here.
    void everyDismissalRunsTheCleanUp()
    {
        QFETCH(QString, path);
        auto p = make();
        QSignalSpy closed(p.data(), &ZTPopup::closed);
        pop->show(p);
        if (path == "own hide")
            p->hide();
        else if (path == "layer hide")
            pop->hide();
        else if (path == "backdrop")
            pop->backdropClick();
        else if (path == "back key")
            QVERIFY(env.zt->onBackKey());
        else if (path == "hideByClass")
            pop->hideByClass<HoldingPopup>();
        else if (path == "hideAll")
            pop->hideAll();
        else if (path == "parked then hideAll") {
            // Showing a second popup parks p first, so its clean-up has to come from the queue and
            // not from the top of the layer.
            pop->show(make<PopUpSystem>());
            pop->hideAll();
        } else if (path == "log-out reply") {
            // Log-out is a server call, so the link has to be up before it is made. Nothing closes
            // until the recorded call is given its reply by hand.
            env.zt->connector->start();
            chat->succeed();
            env.zt->logOut();
            QCOMPARE(pop->currentPopup(), p.data()); // until the server answers
            chat->callsNamed("logOut").value(0).onResult(true);
        }
        // The popup is still there right after its dismissal because deletion is deferred. The
        // counters below can be read only for that reason.
        QVERIFY(!p.isNull());
        QCOMPARE(p->cleanUps, 1);
        QCOMPARE(closed.count(), 1);
        pop->show(p); // a popup that went away does not come back
        QVERIFY(pop->currentPopup() != p.data());
        // A deferred deletion waits as a posted event, so events have to be delivered before the
        // QPointer can turn null.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(p.isNull()); // dropped
    }

    // When the layer itself is hidden, a popup left on it is not parked by the next show(). It is
    // cleaned up and dropped, so hiding b later would not bring back a.
    void showWhileTheLayerIsHiddenStartsClean()
    {
        auto a = make(), b = make();
        pop->show(a);
        pop->setProperty("layerVisible", false);
        pop->show(b);
        QCOMPARE(pop->currentPopup(), b.data());
        QVERIFY(pop->queue().isEmpty());
        QCOMPARE(a->cleanUps, 1);
    }

    void sizeOnPhonesAndTablets()
    {
        // With a height of zero the diagonal is just the width: 1120 pixels at 160 dpi make 7
        // inches, which already counts as a tablet, while 699 at 100 make 6.99 and do not.
        QVERIFY(ZTPopuper::isTablet(7 * 160, 0, 160)); // exactly 7 inches
        QVERIFY(!ZTPopuper::isTablet(699, 0, 100));
        QVERIFY(ZTPopuper::isTablet(1920, 1080, 96));
        pop->setLayerSize(400, 300);
        // The metrics are set before show(), and the popup shown next is sized by them: on a phone
        // it fills the layer and may be as wide as the layer's 400.
        ZTPopuper::setScreenMetrics(720, 1280, 320); // a phone: about 4.6 inches
        auto a = make();
        pop->show(a);
        QVERIFY(a->fillsLayer());
        QCOMPARE(a->maxWidth(), 400.0);
        ZTPopuper::setScreenMetrics(1920, 1080, 96);
        auto b = make();
        pop->show(b);
        QVERIFY(!b->fillsLayer());
        // The metrics are static and would otherwise carry over into later tests.
        ZTPopuper::resetScreenMetrics();
    }

    // A confirmed popup hides first and runs its callback second. The callback therefore finds the
    // layer as the user left it and may show a popup of its own on top.
    void systemPopUpOkRunsOnceAfterHiding()
    {
        auto under = make();
        pop->show(under);
        int runs = 0;
        // Filled inside the callback, because the state of the layer at that moment can't be told
        // afterwards.
        ZTPopup* currentWhenRun = nullptr;
        env.zt->showSystemPopUp(
            "Sell?",
            [&] {
            ++runs;
            currentWhenRun = pop->currentPopup();
            },
            {}, "Sell");
        auto* sys = qobject_cast<PopUpSystem*>(pop->currentPopup());
        QVERIFY(sys);
        QVERIFY(sys->isCatSad);
        QVERIFY(sys->BoldText.isEmpty());
        QVERIFY(sys->priceText().isEmpty());
        sys->okClick();
        // The popup has gone from the layer but is not deleted yet, as no events have run since,
        // so the pointer still holds. The second click must not run the callback again.
        sys->okClick();
        QCOMPARE(runs, 1);
        QCOMPARE(currentWhenRun, under.data()); // the parked popup was back first
    }

    void declinedConfirmationRunsNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("cross") << 0;
        QTest::newRow("back") << 1;
        QTest::newRow("backdrop") << 2;
    }
    // The callback belongs to the confirming button alone; each of these three ways out closes the
    // popup and leaves it unrun.
    void declinedConfirmationRunsNothing()
    {
        QFETCH(int, way);
        bool ran = false;
        env.zt->showSystemPopUpMsg(
            "Really?", [&] { ran = true; }, "Title");
        auto* msg = qobject_cast<PopUpSystemMsg*>(pop->currentPopup());
        QVERIFY(msg);
        if (way == 0)
            msg->hide();
        else if (way == 1)
            QVERIFY(env.zt->onBackKey());
        else
            pop->backdropClick();
        QVERIFY(!pop->currentPopup());
        QVERIFY(!ran);
    }

    void sharedRefusals()
    {
        // Known texts are put in first, so the checks can tell which key each refusal looks up.
        Str::setBundle("en", {{"not_enough_coins", "No coins"},
                              {"you_are_not_admin", "Not admin"},
                              {"clones_cant_vote", "Clones"},
                              {"you_dont_have_webcam_connected", "No cam"}});
        SharedPopups::noMoney();
        QCOMPARE(qobject_cast<PopUpNoMoney*>(pop->currentPopup())->descr, QString("No coins"));
        // A text passed in replaces the default one from the bundle.
        SharedPopups::noMoney("For the present");
        QCOMPARE(qobject_cast<PopUpNoMoney*>(pop->currentPopup())->descr, QString("For the present"));
        env.zt->showNoAdmin();
        auto* sys = qobject_cast<PopUpSystem*>(pop->currentPopup());
        QCOMPARE(sys->text, QString("Not admin"));
        QVERIFY(sys->isCatSad);
        SystemPopups::showClone();
        sys = qobject_cast<PopUpSystem*>(pop->currentPopup());
        QCOMPARE(sys->text, QString("Clones"));
        QVERIFY(!sys->isCatSad);
        // Four refusals were shown and none was closed, so three are parked under the last.
        QCOMPARE(pop->queue().size(), 3);
    }

    // A guest who asks for the shop gets the log-in prompt, but the "shop" fragment is set all the
    // same.
    void guestsGoToTheLogIn()
    {
        QStringList fragments;
        AppHooks::get().setFragment = [&](const QString& f) { fragments << f; };
        QVERIFY(env.zt->me->isGuest());
        SharedPopups::openShop();
        QCOMPARE(fragments, QStringList{"shop"});
        QVERIFY(qobject_cast<PopUpNeedAuth*>(pop->currentPopup()));
        env.zt->addCamera();
        // The refusal for the camera comes on top, and the one from the shop is parked beneath it.
        QCOMPARE(pop->queue().size(), 1);

        // A bridge with a log-in of its own keeps the popup away.
        QObject bridge;
        // A bare QObject will do as the bridge, since the hook set below answers in its place.
        env.zt->api = &bridge;
        QString asked;
        AppHooks::get().bridgeShowLogIn = [&](const QString& t) {
            asked = t;
            return true;
        };
        // Clears both earlier prompts, so an empty layer after showGuest() proves that no new one
        // was shown.
        pop->hideAll();
        env.zt->showGuest();
        QVERIFY(!pop->currentPopup());
        QCOMPARE(asked, QString("feature_is_only_available_to_registered_users"));
        AppHooks::get().bridgeShowLogIn = [](const QString&) { return false; };
        env.zt->showGuest();
        QVERIFY(qobject_cast<PopUpNeedAuth*>(pop->currentPopup()));
    }

    void shopAndCameraForMembers()
    {
        env.zt->me->setId("0123456789abcdef0123456789abcdef");
        env.zt->config->setIsBillingSupported(false);
        SharedPopups::openShop();
        QVERIFY(!pop->currentPopup()); // no billing: the shop stays closed
        env.zt->config->setIsBillingSupported(true);
        ZTUser friendUser("fedcba9876543210fedcba9876543210");
        SharedPopups::openShop(&friendUser);
        auto* shop = qobject_cast<ZTPopupMainShop*>(pop->currentPopup());
        QVERIFY(shop);
        // The shop opens for the user passed in and hands back that same pointer, not a copy.
        QCOMPARE(shop->user(), &friendUser);

        // Without a camera the member gets a message; with one, the popup that starts a broadcast.
        AppHooks::get().cameraCount = [] { return 0; };
        env.zt->addCamera();
        QVERIFY(qobject_cast<PopUpSystem*>(pop->currentPopup()));
        AppHooks::get().cameraCount = [] { return 1; };
        env.zt->addCamera();
        QVERIFY(qobject_cast<PopUpStartLiveBroadcast*>(pop->currentPopup()));
    }

    void roleChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("moderator");
        QTest::addColumn<bool>("perm");
        QTest::addColumn<bool>("sherif");
        QTest::addColumn<bool>("queen");
        // Permanent moderators and sheriffs also count as moderators, so their rows have two true
        // columns. The queen and the king both pass isQueen() but are not moderators.
        QTest::newRow("temporary") << "t" << true << false << false << false;
        QTest::newRow("permanent") << "p" << true << true << false << false;
        QTest::newRow("sheriff") << "s" << true << false << true << false;
        QTest::newRow("other kind") << "x" << false << false << false << false;
        QTest::newRow("nobody") << "n" << false << false << false << false;
        QTest::newRow("queen") << "q" << false << false << false << true;
        QTest::newRow("king") << "k" << false << false << false << true;
        QTest::newRow("empty id") << "" << false << false << false << false;
    }
    void roleChecks()
    {
        QFETCH(QString, id);
        ServerState* state = ServerState::instance();
        // Of these kinds 100, 101 and 102 make a moderator, 101 alone a permanent one and 102
        // alone a sheriff. Kind 7 gives no role, though its id is in the map.
        state->setRoles("q", "k", {{"t", 100}, {"p", 101}, {"s", 102}, {"x", 7}});
        QTEST(state->isModerator(id), "moderator");
        QTEST(state->isPermModerator(id), "perm");
        QTEST(state->isSherif(id), "sherif");
        QTEST(state->isQueen(id), "queen");
    }

    void restrictDropsTheListedCharacters_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("breaks and no-break spaces") << QString("a\tb\nc\u00A0d\re\u2028f\u3000g") << "abcdefg";
        QTest::newRow("box drawing only") << QString("\u2500\u2550\u257F") << "";
        QTest::newRow("spaces and Cyrillic stay") << QString("при вет") << QString("при вет");
        QTest::newRow("arabic and embedding") << QString("x\u0627\u202By\u2009z\u205F") << "xyz";
        // Only U+2007 is dropped here. U+24FF and U+2580 lie one step outside box drawing, U+05FF
        // and U+0700 one step outside Arabic, and all four must survive.
        QTest::newRow("edges of the ranges")
            << QString("\u24FF\u2580\u05FF\u0700\u2007\u200B") << QString("\u24FF\u2580\u05FF\u0700\u200B");
        // An override turns "gpj.exe" into "exe.jpg" on screen; every bidi control goes.
        QTest::newRow("override") << QString("\u202Egpj.exe") << "gpj.exe";
        QTest::newRow("embeddings, overrides, isolates, marks")
            << QString("a\u202Ab\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069h\u200Ei\u200Fj") << "abcdefghij";
        QTest::newRow("other controls") << QString("a\u0001b\u001Fc\u007Fd\u0090e") << "abcde";
        // U+2029 goes as a line break. U+2065 and U+206A sit next to the isolates U+2066 to
        // U+2069, and U+200D sits just before the mark U+200E, so all three stay.
        QTest::newRow("just outside the bidi ranges")
            << QString("\u2029\u2065\u206A\u200D") << QString("\u2065\u206A\u200D");
    }
    void restrictDropsTheListedCharacters()
    {
        QFETCH(QString, in);
        QTEST(TextFilter::restrict(in), "out");
    }

    void systemLinesNeedARoom()
    {
        QString line;
        SharedPopups::systemLine("no room\tyet"); // no chat yet: dropped quietly
        AppHooks::get().addSystemMessage = [&](const QString& t, QObject*, QObject*, QObject*, const QVariant&) {
            line = t;
            return true;
        };
        // The line passes through the character filter on its way to the room, so the tab is gone
        // when the hook gets it.
        SharedPopups::systemLine("a\tb");
        QCOMPARE(line, QString("ab"));
    }

    void instancePopupSwitchesServers()
    {
        int cleared = 0;
        QList<QUrl> opened;
        // Both actions are static functions of the popup and are replaced here, so no browser
        // opens and each pool clearing is counted.
        PopUpSelectInstance::clearUserPool = [&] { ++cleared; };
        PopUpSelectInstance::openUrl = [&](const QUrl& u) { opened << u; };
        QSignalSpy camList(env.zt.get(), &ZT::camListRequested);
        env.zt->start();
        QCOMPARE(env.zt->config->instId(), QString("_definst_"));

        auto p = make<PopUpSelectInstance>();
        pop->show(p);
        p->gen1Click(); // the same instance: still everything again
        QCOMPARE(cleared, 1);
        QCOMPARE(env.zt->config->instId(), QString("_definst_"));
        QCOMPARE(camList.count(), 1);
        QVERIFY(!pop->currentPopup());

        auto q = make<PopUpSelectInstance>();
        pop->show(q);
        q->gen2Click();
        QCOMPARE(env.zt->config->instId(), QString("general2"));
        QCOMPARE(env.zt->connectLayout->title(), QString("connecting_to_server"));

        auto r = make<PopUpSelectInstance>();
        pop->show(r);
        r->myServersClick(); // a guest: the log-in prompt, no page
        QVERIFY(opened.isEmpty());
        QVERIFY(qobject_cast<PopUpNeedAuth*>(pop->currentPopup()));
        // The prompt had parked r, so hiding it brings r back, and its button can be tried again
        // as a member.
        pop->hide();
        env.zt->me->setId("0123456789abcdef0123456789abcdef");
        AppSettings::get().productSite = "https://site.example/";
        r->myServersClick();
        QCOMPARE(opened, QList<QUrl>{QUrl("https://site.example/#servers/0123456789abcdef0123456789abcdef")});
        QCOMPARE(pop->currentPopup(), r.data()); // stays open

        QVERIFY(PopUpSelectInstance::myServersUrl("https://s/", "../x").isEmpty());
        QVERIFY(PopUpSelectInstance::myServersUrl("javascript:alert(1)", "abc").isEmpty());
        // The lambda set above refers to a local counter, so the static gets the real clearing
        // back before that counter goes.
        PopUpSelectInstance::clearUserPool = [] { PoolUsers::Clear(); };
    }

    void theBridgeIsAskedByName()
    {
        FakeBridge bridge;
        env.zt->api = &bridge;
        env.zt->showGuest();
        QVERIFY(!pop->currentPopup()); // the portal's own log-in
        bridge.hasLogIn = false;
        env.zt->showGuest();
        auto* needAuth = qobject_cast<PopUpNeedAuth*>(pop->currentPopup());
        QVERIFY(needAuth);
        needAuth->loginClick(); // hides, then asks the bridge once more
        // The bridge still answers false, yet no prompt returns: loginClick() asks but does not
        // fall back to the popup it has just closed.
        QVERIFY(!pop->currentPopup());
        // One request from each showGuest() and one from loginClick().
        QCOMPARE(bridge.calls.size(), 3);

        // Choosing a language tells the portal first and closes every popup.
        pop->show(make());
        auto* chooser = new PopUpSelectLanguage(pop);
        pop->show(chooser);
        QSignalSpy load(env.zt.get(), &ZT::localeLoadRequested);
        chooser->choose("ru");
        QCOMPARE(bridge.calls.last(), QString("changeLocale:ru"));
        QCOMPARE(load.count(), 1);
        QVERIFY(!pop->currentPopup());
        QVERIFY(pop->queue().isEmpty());
        auto* again = new PopUpSelectLanguage(pop);
        pop->show(again);
        again->choose("ru"); // the language in use: the portal hears it, nothing loads
        QCOMPARE(bridge.calls.last(), QString("changeLocale:ru"));
        QCOMPARE(load.count(), 1);
        // The bridge lives on this function's stack, so the client has to let go of it before the
        // function ends.
        env.zt->api = nullptr;
    }

    // A tile with an empty instance id leaves the selection state as it is. A real id is stored in
    // the config and moves the client on to connecting.
    void tilesConnectToTheirInstance()
    {
        env.zt->start();
        env.zt->setSelectState();
        SelectServer::tileClicked(QString()); // a tile without an instance
        QCOMPARE(env.zt->currentState(), ZT::SELECT);
        SelectServer::tileClicked(ServerInstId::INT1);
        QCOMPARE(env.zt->currentState(), ZT::CONNECT);
        QCOMPARE(env.zt->config->instId(), QString("s1en"));
    }
};

// The Q_OBJECT classes are defined in this .cpp, so the moc output has to be included after them;
// without it their meta-object code would be missing at link time.
QTEST_MAIN(TestFramePopups)
#include "test_frame_popups.moc"
