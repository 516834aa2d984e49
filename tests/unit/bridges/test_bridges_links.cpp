/*
 * Drives a client through its outer entry points, such as received fragments, navigator calls,
 * settings clicks and the log-in choice, and checks which popup, layout state or scene results and
 * what reached the shell, the browser or the chat link. Popups come from the PopUpNavigator
 * registry, where some names make the real class and others a TargetPopup that records what it was
 * given. start() builds the client through the fixture, logs in, fills the registry and connects
 * the browser manager last. Answers of the chat link, the directory and the local HTTP server are
 * supplied by each test, so an effect that depends on one appears only after it was given.
 */
#include "core/sharedpopups.h"
#include "bridgesfixture.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/ztlayout.h"
#include "app/settingsmenu/popupsettings.h"
#include "layout/user/profiles.h"
#include "letters/letters.h"
#include "mobile/shellevents.h"
#include "payment/payment.h"
#include "mobile/contract/contractbus.h"
#include "platform/web/webplatform.h"
#include "programme/programme.h"

#include "support/minihttp.h"

#include <QtTest>

// A target of a later subsystem: its class name and the fields it was given.
class TargetPopup : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QVariantMap fields;
    // Set by the target's second callback, which can run after the popup is already shown; until
    // then the list is empty.
    QList<QObject*> items;
};

namespace {
// The browser opener is a plain function with no object to write to, so the addresses go into a
// global list that init() clears.
QList<QUrl> g_opened;
bool recordOpen(const QUrl& u)
{
    g_opened.append(u);
    // Reports the address as opened, so the caller carries on as usual although no browser starts.
    return true;
}

// Registers a factory for the real popup class. The client is looked up when the popup is opened
// and not when it is registered, so the popup belongs to the current client's popuper. The fill
// function runs before the popup is returned, which means its fields are set before it is shown.
template<typename T>
void registerReal(const QString& name, std::function<void(T*, const QVariantMap&)> fill = {})
{
    PopUpNavigator::registerTarget(name, {[fill](const QVariantMap& f) -> ZTPopup* {
                                              auto* p = new T(ZT::app()->popuper);
                                              // Most targets pass no fill function, and calling an
                                              // empty std::function would throw.
                                              if (fill)
                                                  fill(p, f);
                                              return p;
                                          },
                                          {}});
}

// Has to run after the fixture's setUp(), because that clears the registry on its way.
void registerTargets()
{
    registerReal<PopUpMeUserInfo>("PopUpMeUserInfo");
    registerReal<PopUpUserActions>("PopUpUserActions", [](PopUpUserActions* p, const QVariantMap& f) {
        p->setUserObject(f.value("user").value<QObject*>());
    });
    registerReal<PopUpSearch>("PopUpSearch");
    registerReal<PopUpLetters>("PopUpLetters");
    registerReal<PopUpMyRecAbout>("PopUpMyRecAbout");
    for (const char* name : {"PopUpShowAnonim", "PopUpUsersInRoom", "PopUpInviteUsers", "PopUpShowCreate",
                             "PopUpTVShowAbout", "PopUpTVServiceCreate", "PopUpTVOrderSend", "PopUpMyTVServices",
                             "PopUpTVServices", "PopUpSendTips", "BlackMarketPopUp", "PopupPoliceList"}) {
        // The callbacks outlive this loop, so they capture their own copy of the name.
        const QString n = QString::fromLatin1(name);
        PopUpNavigator::registerTarget(n, {[n](const QVariantMap& f) -> ZTPopup* {
                                               auto* p = new TargetPopup(ZT::app()->popuper);
                                               // All these targets share one class, so the object
                                               // name is what tells them apart; nameOf() reads it
                                               // before the class name.
                                               p->setObjectName(n);
                                               p->fields = f;
                                               if (f.contains("title"))
                                                   p->setTitle(f.value("title").toString());
                                               return p;
                                           },
                                           [](ZTPopup* p, const QList<QObject*>& items) {
            // The cast holds because this callback is registered together with the factory above,
            // which makes nothing but TargetPopup.
            static_cast<TargetPopup*>(p)->items = items;
                                           }});
    }
}

// Gives "none" when no popup is shown. Otherwise the object name wins, and the class name serves
// popups that have none, so both kinds of target compare by their registered name.
QString nameOf(const ZTPopup* p)
{
    if (!p)
        return "none";
    return p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName();
}
} // namespace

class TestBridgesLinks : public QObject
{
    Q_OBJECT
    BridgesFixture f;
    // Ids made by uid() are "b" followed by the number padded to 31 digits, 32 characters in all.
    QString me = BridgesFixture::uid(1);
    QString other = BridgesFixture::uid(2);

    // The order matters: setUp() empties the registry, so targets are registered after it, and the
    // browser manager is connected last because fragments set earlier have no effect. Starting in
    // CITY lets a test read "city" as "the layout did not move".
    ZT* start(const QStringList& args = {"mode=test"})
    {
        ZT* zt = f.setUp(args);
        f.logInAs(me);
        registerTargets();
        zt->config->setIsBillingSupported(true);
        zt->ztlayout->setCurrentState(ZTLayout::CITY);
        DeepLinks::InitBrowserManager();
        return zt;
    }
    ZTPopup* shown() const { return f.zt->popuper->currentPopup(); }

private slots:
    void init()
    {
        WebPlatform::setBrowserOpener(recordOpen);
        g_opened.clear();
    }
    void cleanup()
    {
        // The client is torn down while the recorder is still in place, so an address opened
        // during tear-down would not reach a real browser.
        f.tearDown();
        WebPlatform::setBrowserOpener(nullptr);
    }

    // Each fragment opens its room, popup or page; the first test that holds wins.
    void fragmentOpens_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("state");
        // The room that must be current afterwards; an empty text means that no room was entered.
        QTest::addColumn<QString>("scene");
        const QString me = BridgesFixture::uid(1), other = BridgesFixture::uid(2);
        QTest::newRow("own cam") << "cam=" + me << "none"
                                 << "my"
                                 << "";
        QTest::newRow("other cam") << "cam=" + other << "none"
                                   << "scene" << other;
        // Only the letter changes, from "b" to "B", and the link then opens nothing: ids are
        // matched in lower case.
        QTest::newRow("upper-case id") << "cam=" + me.toUpper() << "none"
                                       << "city"
                                       << "";
        // The "l_" prefix belongs to the room id and must still be there in the scene id.
        QTest::newRow("legion room") << "cam=l_" + other << "none"
                                     << "scene"
                                     << "l_" + other;
        // The value does contain a valid id, but the id has to be the whole value and not just a
        // part of it.
        QTest::newRow("id inside garbage") << "cam=x/" + other << "none"
                                           << "city"
                                           << "";
        QTest::newRow("main") << "main"
                              << "none"
                              << "afisha"
                              << "";
        QTest::newRow("main&shop") << "main&shop"
                                   << "none"
                                   << "afisha"
                                   << "";
        // Same outcome as with the names the other way round: "main" is tested before "shop", so
        // their position in the fragment does not matter.
        QTest::newRow("shop&main") << "shop&main"
                                   << "none"
                                   << "afisha"
                                   << "";
        QTest::newRow("shop") << "shop"
                              << "ZTPopupMainShop"
                              << "city"
                              << "";
        QTest::newRow("own profile") << "users/" + me + "/info"
                                     << "PopUpMeUserInfo"
                                     << "city"
                                     << "";
        QTest::newRow("user card") << "users/" + other + "/info"
                                   << "PopUpUserActions"
                                   << "city"
                                   << "";
        QTest::newRow("short user id") << "users/abc"
                                       << "none"
                                       << "city"
                                       << "";
        QTest::newRow("search") << "search"
                                << "PopUpSearch"
                                << "city"
                                << "";
        QTest::newRow("mail") << "mail"
                              << "PopUpLetters"
                              << "city"
                              << "";
        QTest::newRow("recs") << "recs"
                              << "PopUpMyRecAbout"
                              << "city"
                              << "";
        QTest::newRow("settings") << "settings"
                                  << "PopupSettings"
                                  << "city"
                                  << "";
        QTest::newRow("archived") << "archived"
                                  << "none"
                                  << "news"
                                  << "";
        QTest::newRow("upcoming") << "upcoming"
                                  << "none"
                                  << "timetable"
                                  << "";
        QTest::newRow("studio") << "studio"
                                << "none"
                                << "studio"
                                << "";
        QTest::newRow("unknown") << "nothing-here"
                                 << "none"
                                 << "city"
                                 << "";
        // "%61" is the letter "a", so the fragment must be decoded to "search" before it is
        // matched.
        QTest::newRow("escaped name") << "se%61rch"
                                      << "PopUpSearch"
                                      << "city"
                                      << "";
    }
    void fragmentOpens()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, popup);
        QFETCH(QString, state);
        QFETCH(QString, scene);
        ZT* zt = start();
        BrowserManager::instance()->receive(fragment);
        // Compared straight after receive(), without waiting: following a fragment has to finish
        // within the call.
        QCOMPARE(nameOf(shown()), popup);
        QCOMPARE(zt->ztlayout->currentState(), state);
        QCOMPARE(RoomNavigator::currentSceneId(), scene);
        // The popup's name does not tell whose card it is. The pool keeps one object per user id,
        // so comparing pointers is enough.
        if (popup == "PopUpUserActions")
            QCOMPARE(qobject_cast<PopUpUserActions*>(shown())->user(), PoolUsers::getUserById(other));
    }

    // An anonymous user's card would give away who it is: its link opens nothing.
    void anonymousUserLinkOpensNothing()
    {
        start();
        // Marks the pool's own object, the same one that following the link will find.
        PoolUsers::getUserById(other)->setIsAnonim(true);
        BrowserManager::instance()->receive("users/" + other + "/info");
        QCOMPARE(nameOf(shown()), QString("none"));
    }

    void guestFollowingShopGetsNothing()
    {
        ZT* zt = start();
        // An empty id is what makes the user a guest. Following a shop link then stays silent,
        // while a mail link in the next test raises the log-in prompt.
        zt->me->setId("");
        BrowserManager::instance()->receive("shop");
        QCOMPARE(nameOf(shown()), QString("none"));
        // A guest pressing a shop button gets the fragment and the log-in prompt.
        SharedPopups::openShop();
        QCOMPARE(DeepLinks::fragment(), QString("shop"));
        QCOMPARE(nameOf(shown()), QString("PopUpNeedAuth"));
    }

    void guestFollowingMailGetsTheLogInPrompt()
    {
        ZT* zt = start();
        zt->me->setId("");
        BrowserManager::instance()->receive("mail");
        QCOMPARE(nameOf(shown()), QString("PopUpNeedAuth"));
    }

    void changeClosesShownAndParkedPopups()
    {
        ZT* zt = start();
        SharedPopups::openShop();
        zt->showSystemPopUp("parked under the shop?");
        // The shop is showing, so the system popup waits in the queue. The next fragment must
        // clear the queue as well; otherwise the waiting popup would appear once the search
        // closes.
        QCOMPARE(zt->popuper->queueLength(), 1);
        BrowserManager::instance()->receive("search");
        QCOMPARE(nameOf(shown()), QString("PopUpSearch"));
        QCOMPARE(zt->popuper->queueLength(), 0);
        // Even a fragment that opens nothing closes what was shown.
        BrowserManager::instance()->receive("nothing");
        QCOMPARE(nameOf(shown()), QString("none"));
    }

    // The fragment follows what is open, popups before the layout's state.
    void fragmentFollows()
    {
        ZT* zt = start();
        QStringList reported;
        zt->ztlayout->setCurrentState(ZTLayout::AFISHA);
        QCOMPARE(DeepLinks::fragment(), QString("main"));
        // The layout is still in AFISHA, yet the open popup decides the fragment.
        PopUpNavigator::open("PopUpSearch");
        QCOMPARE(DeepLinks::fragment(), QString("search"));
        PopUpNavigator::open("PopUpUserActions", {{"user", QVariant::fromValue<QObject*>(PoolUsers::getUserById(other))}});
        QCOMPARE(DeepLinks::fragment(), "users/" + other + "/info");
        SharedPopups::openShop();
        QCOMPARE(DeepLinks::fragment(), QString("shop"));
        zt->popuper->hideAll(); // not followed by an update
        QCOMPARE(DeepLinks::fragment(), QString("shop"));
        // Showing a popup triggers the update that hideAll() did not. This one has no fragment of
        // its own, so the state AFISHA gives "main".
        zt->showSystemPopUp("not listed"); // the layout's state decides
        QCOMPARE(DeepLinks::fragment(), QString("main"));
        zt->popuper->hideAll();
        PopUpNavigator::open("PopUpMeUserInfo");
        QCOMPARE(DeepLinks::fragment(), "users/" + me + "/info");
        PopUpNavigator::open("PopupSettings");
        QCOMPARE(DeepLinks::fragment(), QString("settings"));
        zt->popuper->hideAll();
        // CITY has no fragment of its own and leaves the previous one in place. It must therefore
        // stay last, right after MY, whose "cam=" fragment it is expected to keep.
        for (const auto& [state, frag] : QList<QPair<QString, QString>>{{ZTLayout::NEWS, "archived"},
                                                                        {ZTLayout::TIMETABLE, "upcoming"},
                                                                        {ZTLayout::STUDIO, "studio"},
                                                                        {ZTLayout::MY, "cam=" + me},
                                                                        {ZTLayout::CITY, "cam=" + me}}) {
            zt->ztlayout->setCurrentState(state);
            QCOMPARE(DeepLinks::fragment(), frag); // city keeps what was there
        }
    }

    void fragmentsReachTheHostOnlyAfterStart()
    {
        f.setUp();
        // Before InitBrowserManager() a fragment is dropped and not kept for later, so fragment()
        // stays empty.
        DeepLinks::setFragment("main");
        QCOMPARE(DeepLinks::fragment(), QString());
        DeepLinks::InitBrowserManager();
        DeepLinks::InitBrowserManager(); // every log-in: still one listener
        int opened = 0;
        QObject scope; // the browser manager outlives this function's counter
        QObject::connect(BrowserManager::instance(), &BrowserManager::changed, &scope, [&] { ++opened; });
        DeepLinks::setFragment("main"); // from inside: opens nothing
        // The leading "#" is accepted and removed. Only this received fragment raises changed();
        // the one set from inside, just above, must not, or the count below would be 2.
        BrowserManager::instance()->receive("#upcoming");
        QCOMPARE(f.zt->ztlayout->currentState(), ZTLayout::TIMETABLE);
        QCOMPARE(opened, 1);
    }

    void logHistoryOnlyBeforeTheFirstPage()
    {
        f.setUp();
        MiniHttp log;
        // Both replies hold the same page line, so the two results can differ only by the history
        // put in front.
        log.replies << R"({"messages":["page line"],"next_cursor":"20"})"
                    << R"({"messages":["page line"],"next_cursor":""})";
        AppSettings::get().messageLogRead = log.base() + "log/get_page";
        QStringList later, first;
        DeepLinks::getLog(
            "x", "logs", [&](const QStringList& lines, const QString&, const QString&) { later = lines; }, "20");
        DeepLinks::getLog("x", "logs", [&](const QStringList& lines, const QString&, const QString&) { first = lines; });
        // Each getLog() first asks the chat link for a signature and turns to the log server only
        // after that answer. The order in which the test answers therefore decides which request
        // takes which reply.
        QCOMPARE(f.chat->callsNamed("getLogSig").size(), 2);
        QCOMPARE(f.chat->callsNamed("getLogSig")[0].args, (QVariantList{"x", "logs"}));
        // The history comes oldest first, while the page shows the newest line first, so {"older",
        // "newest"} must be turned round before it is put in front.
        const QVariantMap sig{{"app", "zt"}, {"id", "x"},     {"type", "logs"},
                              {"uid", "u"},  {"secret", "s"}, {"history", QVariantList{"older", "newest"}}};
        f.chat->callsNamed("getLogSig")[0].onResult(sig);
        QTRY_COMPARE(later, QStringList{"page line"}); // a later page: no history in front
        f.chat->callsNamed("getLogSig")[1].onResult(sig);
        QTRY_COMPARE(first, (QStringList{"newest", "older", "page line"}));
        // Refused: the caller's wait ends with an empty page and an error.
        bool called = false;
        // A refusal is a plain false in place of the signature map. The callback must still be
        // called, before onResult() returns, or a caller showing a wait would never end it.
        DeepLinks::getLog("x", "privs", [&](const QStringList& l, const QString& c, const QString& e) {
            called = l.isEmpty() && c.isEmpty() && !e.isEmpty();
        });
        f.chat->callsNamed("getLogSig").last().onResult(false);
        QVERIFY(called);
    }

    // Own things open the own popup, anyone else's the popup for acting on it.
    void navigatorRouting()
    {
        ZT* zt = start();
        ZTUser* o = PoolUsers::getUserById(other);
        // Closes everything first, since a popup opened over another could be queued or leave the
        // old one in view, and the name compared would then not be that of the tested call.
        auto check = [&](auto op, const QString& cls) {
            zt->popuper->hideAll();
            op();
            QCOMPARE(nameOf(shown()), cls);
        };
        TVShowModel own, theirs;
        own.setOwner(zt->me);
        theirs.setOwner(o);
        TVServiceModel ownService, theirService;
        ownService.setSeller(zt->me);
        theirService.setSeller(o);
        check([&] { PopUpNavigator::showUserActions(zt->me); }, "PopUpMeUserInfo");
        check([&] { PopUpNavigator::showUserActions(o); }, "PopUpUserActions");
        // Opens nothing for a user with this id, although the call itself is the same as for the
        // other user.
        check([&] { PopUpNavigator::showUserActions(PoolUsers::getUserById("g123")); }, "none");
        check([&] { PopUpNavigator::showTVShowAbout(&own); }, "PopUpShowCreate");
        check([&] { PopUpNavigator::showTVShowAbout(&theirs); }, "PopUpTVShowAbout");
        check([&] { PopUpNavigator::showTVService(&ownService); }, "PopUpTVServiceCreate");
        check([&] { PopUpNavigator::showTVService(&theirService); }, "PopUpTVOrderSend");
        check([&] { PopUpNavigator::showTVServices(zt->me); }, "PopUpMyTVServices");
        check([&] { PopUpNavigator::showTVServices(o); }, "PopUpTVServices");
        check([&] { PopUpNavigator::showTips(zt->me); }, "PopUpSendTips");
        QCOMPARE(static_cast<TargetPopup*>(shown())->fields.value("user").value<QObject*>(), zt->me);
        check([&] { PopUpNavigator::showChatUserActions(zt->me); }, "PopUpMeUserInfo");
        zt->me->setIsAnonim(true);
        // The anonymous flag outranks the routing by owner: the same call opened the own profile
        // two lines earlier.
        check([&] { PopUpNavigator::showChatUserActions(zt->me); }, "PopUpShowAnonim");
        o->setIsAnonim(true);
        check([&] { PopUpNavigator::showChatUserActions(o); }, "PopUpShowAnonim");
        // With a popup open too: the card would give away who it is.
        zt->showSystemPopUp("open");
        PopUpNavigator::showChatUserActions(o);
        QCOMPARE(nameOf(shown()), QString("PopUpShowAnonim"));
        // The two calls differ for an anonymous user: from the chat a notice is shown, while the
        // plain call opens nothing.
        check([&] { PopUpNavigator::showUserActions(o); }, "none");
        // The own nick while the own profile is open switches its page.
        QString page;
        PopUpNavigator::setOwnProfilePage = [&](ZTPopup*, const QString& p) { page = p; };
        PopUpNavigator::open("PopUpMeUserInfo");
        const int queued = zt->popuper->queueLength();
        // The own user is still marked anonymous from above, but with the own profile open the
        // call only switches its page to "info". The unchanged queue length shows that no second
        // popup was parked behind it.
        PopUpNavigator::showChatUserActions(zt->me);
        QCOMPARE(page, QString("info"));
        QCOMPARE(zt->popuper->queueLength(), queued);
    }

    void unregisteredTargetIsNotOpened()
    {
        ZT* zt = f.setUp();
        f.logInAs(me);
        // Leaves the registry empty on purpose. A call for a missing target must do nothing and
        // open() must return null, so callers have to allow for that.
        PopUpNavigator::clearTargets();
        PopUpNavigator::showUserActions(PoolUsers::getUserById(other));
        QVERIFY(!PopUpNavigator::open("PopUpNeverRegistered"));
        QCOMPARE(nameOf(zt->popuper->currentPopup()), QString("none"));
    }

    void listPopupsTitles()
    {
        ZT* zt = start();
        ZTUser* o = PoolUsers::getUserById(other);
        // The count in the title comes from the user object. For the subscriptions no number was
        // set, and the title then stands without brackets.
        o->setFans(7);
        PopUpNavigator::showFans(o);
        QCOMPARE(shown()->title(), QString("Fans (7)"));
        PopUpNavigator::showIdols(other);
        QCOMPARE(shown()->title(), QString("Subscriptions"));
        // Invited users: the own user is left out, and nobody is marked online here.
        zt->me->setInvites({{other, true}, {me, true}});
        PopUpNavigator::showInviteUsers();
        // The list is filled only when the users' records have arrived, so the directory has to be
        // answered before the items are read.
        f.answerDirectory();
        auto* inv = static_cast<TargetPopup*>(shown());
        QCOMPARE(nameOf(inv), QString("PopUpInviteUsers"));
        QCOMPARE(inv->items.size(), 1);
        QCOMPARE(inv->items.first(), o);
    }

    // The lists keep the order of the server's answer, whether it lists ids or keys them.
    void listsKeepTheAnswersOrder()
    {
        ZT* zt = start();
        MiniHttp http;
        PreloaderConfig::GAE_URL = http.base();
        // The numbers are out of order on purpose: by id the three sort as b, c, a, so a list that
        // went through a sorted container would not come out as a, b, c.
        const QString a = BridgesFixture::uid(30), b = BridgesFixture::uid(10), c = BridgesFixture::uid(20);
        auto itemsOf = [&](ZTPopup* p) {
            QStringList ids;
            for (QObject* u : static_cast<TargetPopup*>(p)->items)
                ids << static_cast<ZTUser*>(u)->id();
            return ids;
        };
        // Ids as keys, with true and 1 both accepted as values. QJsonObject sorts its keys, so the
        // order of the answer cannot be recovered from a parsed object alone.
        http.replies << QByteArray("{\"" + a.toUtf8() + "\":true, \"" + b.toUtf8() + "\":1,\"" + c.toUtf8() + "\":true}");
        PopUpNavigator::showFans(PoolUsers::getUserById(other));
        QPointer<ZTPopup> fans = shown();
        QTRY_COMPARE(http.requests.size(), 1);
        // Waits until all three ids are queued at the loader. An earlier answer from the directory
        // would find nothing pending, and the list would stay empty.
        QTRY_VERIFY(UserLoaderGAE::queuedIds() == 3);
        f.answerDirectory();
        QCOMPARE(itemsOf(fans), (QStringList{a, b, c}));

        http.replies << QByteArray("[\"" + c.toUtf8() + "\",\"" + a.toUtf8() + "\"]");
        PopUpNavigator::showIdols(other);
        QPointer<ZTPopup> idols = shown();
        // The directory is not answered again: both users were already loaded for the first list.
        QTRY_COMPARE(itemsOf(idols), (QStringList{c, a}));

        QList<QObject*> letters;
        PopUpNavigator::registerTarget(
            "PopUpLettersUnread", {[](const QVariantMap&) -> ZTPopup* { return new TargetPopup(ZT::app()->popuper); },
                                   [&](ZTPopup*, const QList<QObject*>& items) { letters = items; }});
        // The letter ids run l9, l1, l5, so sorting them by key would be noticed here as well.
        http.replies << QByteArray(R"({"users":{},"letters":{"l9":{"text":"nine","fromId":"x"},"l1":{"text":"one","fromId":"x"},)"
                                   R"("l5":{"text":"five","fromId":"x"}}})");
        PopUpNavigator::showLettersUnread();
        QTRY_COMPARE(letters.size(), 3);
        QCOMPARE(static_cast<TVLetterModel*>(letters[0])->id(), QString("l9"));
        QCOMPARE(static_cast<TVLetterModel*>(letters[1])->id(), QString("l1"));
        QCOMPARE(static_cast<TVLetterModel*>(letters[2])->id(), QString("l5"));
        // The own user's unread count follows the number of letters received.
        QCOMPARE(zt->me->lettersUnread(), 3);
    }

    void settingsMenuActions()
    {
        ZT* zt = start({"mode=mm"});
        QList<QPair<QString, QVariantMap>> shell;
        QObject scope; // the bus outlives this function, also when a check fails early
        QObject::connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                         [&](const QString& t, const QVariantMap& d) {
            shell.append({t, d});
        });
        auto* menu = qobject_cast<PopupSettings*>(PopUpNavigator::open("PopupSettings"));
        QVERIFY(menu);
        QCOMPARE(menu->getLoginText(), QString("Log out"));
        // Entries that park the menu under their popup bring it back when that closes.
        using Entry = void (PopupSettings::*)();
        for (Entry fn : {&PopupSettings::languageClick, &PopupSettings::searchClick, &PopupSettings::blackMarketClick,
                         &PopupSettings::policeClick}) {
            (menu->*fn)();
            QVERIFY(shown() != menu);
            shown()->hide();
            // Compares the pointer and not the name: the very same menu must come back, not a new
            // one, because the loop goes on using it.
            QCOMPARE(shown(), menu);
        }
        menu->soundsClick();
        // The click flips the setting at once and leaves the menu open.
        QVERIFY(!zt->systemSoundsEnabled);
        QCOMPARE(shown(), menu);
        menu->communityClick();
        menu->rulesClick();
        menu->supportClick();
        // One address for each of the three clicks, in click order, which the indexes below depend
        // on.
        QCOMPARE(g_opened.size(), 3);
        QCOMPARE(QUrlQuery(g_opened[0]).queryItemValue("network"), QString("mm"));
        QCOMPARE(QUrlQuery(g_opened[1]).queryItemValue("lang"), QString("en"));
        QCOMPARE(QUrlQuery(g_opened[2]).queryItemValue("ze.app.id"), "kite7." + zt->config->instId());
        QCOMPARE(QUrlQuery(g_opened[2]).queryItemValue("ze.app.modeLocate"), QString("mm"));
        Str::setLocaleChain({"ru_RU", "en"});
        menu->rulesClick();
        // The region is cut off: the locale "ru_RU" is sent as "ru".
        QCOMPARE(QUrlQuery(g_opened.last()).queryItemValue("lang"), QString("ru"));
        QCOMPARE(shown(), menu);

        menu->instanceClick(); // closes the menu for good
        QCOMPARE(nameOf(shown()), QString("PopUpSelectInstance"));
        shown()->hide();
        QCOMPARE(nameOf(shown()), QString("none"));

        // Opened anew, because instanceClick() closed the previous menu and its pointer must not
        // be used any more.
        menu = qobject_cast<PopupSettings*>(PopUpNavigator::open("PopupSettings"));
        menu->loginClick();
        QCOMPARE(nameOf(shown()), QString("none"));
        // The first message to the shell in this whole test, so none of the earlier entries may
        // have sent one. value(0) gives an empty pair when there is none, and the check then fails
        // without a crash.
        QCOMPARE(shell.value(0).first, QString("logOut"));
        // Logging out has to reach the chat link as well as the shell.
        QCOMPARE(f.chat->callsNamed("logOut").size(), 1);
    }

    void settingsMenuForGuestAndOtherModes()
    {
        ZT* zt = start({"mode=vk"});
        zt->me->setId("");
        auto* menu = qobject_cast<PopupSettings*>(PopUpNavigator::open("PopupSettings"));
        QCOMPARE(menu->getLoginText(), QString("Log in"));
        // The community entry has an address only in certain modes and must do nothing in this
        // one.
        menu->communityClick();
        QVERIFY(g_opened.isEmpty()); // neither "mm" nor "fs"
        menu->loginClick(); // the vk portal has no log-in of its own
        QCOMPARE(nameOf(shown()), QString("none"));
        QVERIFY(f.chat->callsNamed("logOut").isEmpty());
    }

    void socialChoice()
    {
        ZT* zt = start({"mode=gp"});
        QList<QPair<QString, QVariantMap>> shell;
        QObject scope; // the bus outlives this function, also when a check fails early
        QObject::connect(ContractBus::instance(), &ContractBus::toShell, &scope,
                         [&](const QString& t, const QVariantMap& d) {
            shell.append({t, d});
        });
        // Called without naming a network, so the user is asked to choose one.
        QVERIFY(ZTApiProxy::of(zt)->showLogIn(""));
        auto* pick = qobject_cast<PopupSelectSocial*>(shown());
        QVERIFY(pick);
        QVERIFY(pick->termsText().contains("<a href=\""));
        pick->select("vk");
        QCOMPARE(shell.value(0).first, QString("logIn"));
        // The chosen network travels to the shell with the log-in message, and the choice closes
        // itself afterwards.
        QCOMPARE(shell.value(0).second.value("social"), QVariant("vk"));
        QCOMPARE(nameOf(shown()), QString("none"));
        // Only allowed addresses open from the terms.
        pick = new PopupSelectSocial(zt->popuper);
        pick->openLink("https://evil.example/x");
        pick->openLink("http://127.0.0.1:8081/site/terms");
        // Of the two addresses only the second was opened; the first is not among the allowed ones
        // and is dropped without a trace in the list.
        QCOMPARE(g_opened, QList<QUrl>{QUrl("http://127.0.0.1:8081/site/terms")});
        delete pick;
    }
};

QTEST_MAIN(TestBridgesLinks)
#include "test_bridges_links.moc"
