// The pet shop: the sale list and "buyPet" with every answer, the own pets page (loads, order,
// counter, pushes only while current, placing, selling) and the feed popup (the shop's kinds,
// the own presents, sold presents, both feeds' answers, the tab reloads, the locked rows).

#include "unit/session/sessionfixture.h"

#include "app/navigator/popupnavigator.h"
#include "layout/user/meuserinfo.h"
#include "pet/petcallbacks.h"
#include "pet/shop/petshop.h"
#include "present/presentcallbacks.h"
#include "present/presentpopups.h"
#include "core/sharedpopups.h"
#include "translator/callbackrouter.h"
#include "utils/str.h"

#include <QtTest>

namespace {
// Builds a pet record in the shape the server sends. The owner is fixed to user 1, the one logged
// in by init, and the giver to user 2. The title comes from the id, so "a" is titled "Pa", and
// `placed` goes into "isAppend", the flag that decides the order on the own pets page.
QVariantMap petObject(const QString& id, const QString& type, bool placed)
{
    return {
        {"id", id},           {"ownerId", SessionFixture::uid(1)}, {"type", type}, {"title", "P" + id}, {"mood", 0.6},
        {"isAppend", placed}, {"fromId", SessionFixture::uid(2)}};
}
// A present has no flag for being placed: the presence of "x" and "y" tells it. An unplaced one
// therefore lacks both keys instead of carrying zeros, and the order test relies on that
// difference.
QVariantMap presentObject(const QString& id, const QString& type, bool placed)
{
    QVariantMap p{{"id", id}, {"type", type}, {"fromUser", SessionFixture::uid(2)}};
    if (placed) {
        p.insert("x", 10);
        p.insert("y", 20);
    }
    return p;
}
} // namespace

// Drives the popups from the outside. A test opens one through the navigator, reads the requests
// it left on the recording link, answers them by hand through `onResult` or `onError`, and then
// looks at the current popup, the lists and the counters. Since replies come when the test gives
// them, the state between request and answer can be checked too.
class TestPetShop : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // User 2, taken from the user pool in init. She receives the bought pets, owns the fed pet and
    // is the giver named in the sample records, so her id in a call shows that the right user was
    // passed on.
    ZTUser* ann = nullptr;
    // Action and value of the events in the "coins_spent" category, in the order they came. An
    // empty list means that no price was counted.
    QList<QPair<QString, double>> spent;
    int guestPrompts = 0;
    // The pet that feed popups are opened for. It is made in init and deleted in cleanup, because
    // its parent is the test object, which outlives the single test.
    PetModel* fed = nullptr;

    // Gives a fresh copy of the recorded calls of one name, oldest first. Ask again after an
    // action instead of keeping the list, or the new call will be missed.
    QList<RecordingLink::Call> calls(const QString& name) const { return f.chat->callsNamed(name); }
    // Null when no popup is up, which is how the tests recognise that a popup closed with nothing
    // parked beneath it.
    ZTPopup* shown() const { return f.zt->popuper->currentPopup(); }

    // The own profile on its pets page, answered with `pets`.
    LayoutMyPets* openPage(const QVariantList& pets)
    {
        // The page is chosen before the profile opens, so that the pets layout and its "getPets"
        // request can be found right after the opening.
        PopUpMeUserInfo::setCurrentPage("pets");
        auto* profile = qobject_cast<PopUpMeUserInfo*>(PopUpNavigator::open("PopUpMeUserInfo"));
        auto* page = profile ? qobject_cast<LayoutMyPets*>(profile->petsLayout.data()) : nullptr;
        // Returns null instead of checking here, because a failed QVERIFY would leave just this
        // helper. The caller verifies the pointer and stops its own test.
        if (!page || calls("getPets").isEmpty())
            return nullptr;
        // The newest request is answered, since a test may open the page twice and the older
        // request is still in the record.
        calls("getPets").last().onResult(pets);
        return page;
    }
    // Keeps the order of the list, so one comparison checks both which pets are shown and how they
    // are sorted.
    static QStringList petIds(const OwnPetList& list)
    {
        QStringList out;
        for (PetModel* p : list.list())
            out << p->id();
        return out;
    }
    PopUpPetFeed* openFeed()
    {
        // The pet travels as a plain QObject pointer inside the variant. The cast yields null if
        // another kind of popup came up.
        return qobject_cast<PopUpPetFeed*>(
            PopUpNavigator::open("PopUpPetFeed", {{"pet", QVariant::fromValue<QObject*>(fed)}}));
    }
    // The feed popup on its own presents tab, answered with `presents`.
    MyPresentsForPet* openMyTab(PopUpPetFeed* feed, const QVariantList& presents)
    {
        // Choosing the tab is what creates the own presents part and sends "getPresents"; before
        // that `myPresents()` is null, as shopByPlainPrice checks.
        feed->bar()->setSelected(PopUpPetFeed::MY);
        if (!feed->myPresents() || calls("getPresents").isEmpty())
            return nullptr;
        calls("getPresents").last().onResult(presents);
        return feed->myPresents();
    }
    static QStringList presentIds(const FeedPresentList& list)
    {
        QStringList out;
        for (MyPresentModel* p : list.list())
            out << p->id();
        return out;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a row starts
    // with a new session, an empty record of calls and zero counters.
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        f.logInAs(SessionFixture::uid(1));
        ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        // These four kinds get a price, which puts them in the feed shop. Cake and whisky share
        // the price of 30 so that the order among equals can be seen.
        f.zt->presentTable->importFromFMS(
            {{"present_cake", 30}, {"present_beer", 10}, {"present_whisky", 30}, {"present_ruby", 5}});
        // The pet belongs to Ann and not to the logged-in user, so the feeding calls have to carry
        // her id as the owner.
        fed = PetModel::createFromFMS(
            {{"id", "pet9"}, {"ownerId", ann->id()}, {"type", "cat_1"}, {"title", "Tom"}, {"isAppend", true}}, this);
        spent.clear();
        guestPrompts = 0;
        // A count replaces the guest prompt. Answer 8 therefore opens no popup in these tests, and
        // the popup that was current stays on top.
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        // The sink captures this object and is taken out again in cleanup. Events of other
        // categories are dropped, so `spent` can be compared as a whole.
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    // The statistics sink goes first and the pet is deleted while the session still stands, then
    // the fixture is torn down.
    void cleanup()
    {
        Statistic::reset();
        delete fed;
        fed = nullptr;
        f.tearDown();
    }

    // --- buying ---

    void saleListThroughTheShop()
    {
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(ann)}, {"tab", "pets"}}));
        QVERIFY(shop);
        QCOMPARE(shop->petsView(), QUrl("qrc:/ZT/Pet/Shop/BuyPetLayoutView.qml"));
        // The layout is built directly, without loading the view, and gets its user by hand as the
        // shop's page would give it.
        BuyPetLayout layout;
        layout.setUser(ann);
        // Two kinds are for sale, the pet before the cat. Other tests pick them by these indexes,
        // 0 and 1.
        QCOMPARE(layout.tile().count(), 2);
        QCOMPARE(layout.tile().at(0)->slot()->type(), QString("pet_1"));
        QCOMPARE(layout.tile().at(1)->slot()->type(), QString("cat_1"));
        QCOMPARE(layout.tile().at(1)->user(), ann);
        layout.setUser(f.zt->me); // built once
        QCOMPARE(layout.tile().at(0)->user(), ann);
    }

    // The purchase popup closes first; 1 and 8 leave the shop open under their prompt; any
    // other code closes the shop and counts the price.
    void buyAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("inRoom");
        QTest::newRow("0 bought, no room") << 0 << false;
        QTest::newRow("5 unlisted, in a room") << 5 << true;
        QTest::newRow("1 no coins") << 1 << false;
        QTest::newRow("8 guest") << 8 << true;
    }
    void buyAnswers()
    {
        QFETCH(int, code);
        QFETCH(bool, inRoom);
        // The room has to be current before the purchase, because its name becomes the third
        // argument of "buyPet".
        if (inRoom) {
            ZTChat::addRoom(new ChatRoom("GEN_ru", "GEN_ru", ZTChat::notifier()));
            ZTChat::selectRoom("GEN_ru");
        }
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(ann)}, {"tab", "pets"}}));
        BuyPetLayout layout;
        layout.setUser(ann);
        // Puts the purchase popup above the shop, which waits beneath it and comes back when the
        // purchase popup closes.
        layout.openSend(layout.tile().at(0));
        auto* send = qobject_cast<PopupPetSend*>(shown());
        QVERIFY(send);
        // Closes the purchase popup and sends the request in one go, so the shop is current again
        // before the server has answered.
        send->buy();
        QCOMPARE(shown(), shop);
        QCOMPARE(calls("buyPet").size(), 1);
        const QVariantList args = calls("buyPet").first().args;
        QCOMPARE(args.at(0).toString(), ann->id());
        QCOMPARE(args.at(1).toString(), QString("pet_1"));
        // Checks for a null variant, not for empty text: without a current room the argument holds
        // no value.
        QCOMPARE(args.at(2).isNull(), !inRoom);
        if (inRoom)
            QCOMPARE(args.at(2).toString(), QString("GEN_ru"));
        calls("buyPet").first().onResult(code);
        // The prompt about coins covers the shop. Hiding it brings the shop back, so the
        // comparison below works the same way for 1 and 8.
        if (code == 1) {
            QVERIFY(qobject_cast<PopUpNoMoney*>(shown()));
            f.zt->popuper->hide();
        }
        QCOMPARE(guestPrompts, code == 8 ? 1 : 0);
        const bool bought = code != 1 && code != 8;
        // Just the address is compared. After a successful purchase the shop has closed, so the
        // pointer must not be followed here.
        QCOMPARE(shown() == shop, !bought);
        // Codes 0 and 5 expect one entry, "buy_pet" with 100000, the price of the "pet_1" tile
        // chosen above. Codes 1 and 8 expect no entry.
        const QList<QPair<QString, double>> expected = bought ? QList<QPair<QString, double>>{{"buy_pet", 100000}}
                                                              : QList<QPair<QString, double>>{};
        QCOMPARE(spent, expected);
    }

    // --- the own pets page ---

    void pageLoads()
    {
        // Set ahead of the load to show that an empty reply leaves the total alone: it still reads
        // 4 afterwards, not 0.
        MeUserInfoState::get().setTotalPets(4);
        LayoutMyPets* page = openPage({});
        QVERIFY(page);
        QCOMPARE(page->viewState(), QString("empty"));
        QCOMPARE(MeUserInfoState::get().totalPets(), 4);
        // Closes the first profile, so the next `openPage` builds a new one with a request of its
        // own.
        f.zt->popuper->hideAll();

        page = openPage({petObject("a", "pet_1", false), petObject("b", "cat_1", true),
                         petObject("c", "pet_1", false), petObject("d", "pet_1", true)});
        QVERIFY(page);
        QCOMPARE(page->viewState(), QString("normal"));
        // Placed pets come first and each group keeps the order of the reply: b and d are placed,
        // a and c follow.
        QCOMPARE(petIds(page->tile()), (QStringList{"b", "d", "a", "c"}));
        QCOMPARE(MeUserInfoState::get().totalPets(), 4);
        QCOMPARE(page->tile().at(0)->fromId(), ann->id());
    }

    // A pet bought through the page's shop button shows once the shop closes on success.
    void reloadsWhenShownAgain()
    {
        LayoutMyPets* page = openPage({petObject("a", "pet_1", false)});
        QVERIFY(page);
        // Kept to prove later that the very same profile returns, and not a newly opened one.
        ZTPopup* profile = shown();
        page->openShop();
        auto* shop = qobject_cast<PopUpPresent*>(shown());
        QVERIFY(shop);
        QCOMPARE(shop->user(), f.zt->me);
        QCOMPARE(shop->tab(), QString("pets"));
        BuyPetLayout layout;
        layout.setUser(shop->user());
        layout.openSend(layout.tile().at(1));
        qobject_cast<PopupPetSend*>(shown())->buy();
        QCOMPARE(calls("buyPet").first().args.at(0).toString(), f.zt->me->id());
        // Still the first load. Closing the purchase popup did not reload the page, because the
        // shop, not the profile, became current.
        QCOMPARE(calls("getPets").size(), 1);
        // Success closes the shop, the profile beneath becomes current again, and that return
        // sends the second "getPets".
        calls("buyPet").first().onResult(0);
        QCOMPARE(shown(), profile);
        QCOMPARE(calls("getPets").size(), 2);
        QCOMPARE(page->tile().count(), 0); // emptied; the state waits for the reply
        QCOMPARE(page->viewState(), QString("normal"));
        calls("getPets").last().onResult(QVariantList{petObject("a", "pet_1", false), petObject("new", "cat_1", false)});
        QCOMPARE(petIds(page->tile()), (QStringList{"a", "new"}));
    }

    // A push for an unknown id changes nothing, a push for a listed pet takes out its row, and a
    // push that arrives while another popup covers the profile is passed over by the list.
    void removePetOnlyWhileCurrent()
    {
        LayoutMyPets* page = openPage({petObject("a", "pet_1", false), petObject("b", "pet_1", false)});
        QVERIFY(page);
        // The handler is looked up by the name of the server's call, so the test also proves that
        // "removePet" is routed to it.
        auto* pushes = qobject_cast<PetCallbacks*>(f.zt->connector->router()->handlerOf("removePet"));
        QVERIFY(pushes);
        pushes->removePet(f.zt->me->id(), "zzz");
        QCOMPARE(page->tile().count(), 2);
        pushes->removePet(f.zt->me->id(), "a");
        QCOMPARE(petIds(page->tile()), QStringList{"b"});
        SharedPopups::system("this_pet_is_not_for_you"); // parks the profile
        // The row stays although the pet is gone. That is acceptable because the page asks for its
        // list again when it is shown again, as reloadsWhenShownAgain checks.
        pushes->removePet(f.zt->me->id(), "b");
        QCOMPARE(petIds(page->tile()), QStringList{"b"});
    }

    // Two clicks give two requests, which are then answered in turn with a refusal and a success.
    // Code 1 explains itself in a popup and leaves the pet unplaced; code 2 has no branch of its
    // own and counts as placed.
    void placeAnswers()
    {
        LayoutMyPets* page = openPage({petObject("a", "pet_1", false)});
        QVERIFY(page);
        ZTPopup* profile = shown();
        PetModel* pet = page->tile().at(0);
        page->place(pet);
        page->place(pet); // not locked
        QCOMPARE(calls("appendPet").size(), 2);
        QCOMPARE(calls("appendPet").first().args, QVariantList{"a"});
        calls("appendPet").at(0).onResult(1);
        QCOMPARE(f.popupText(), Str::getBase("this_pet_is_not_for_you"));
        // The message lay above the profile, so hiding it must bring the profile back for the
        // second answer.
        f.zt->popuper->hide();
        QCOMPARE(shown(), profile);
        QVERIFY(!pet->isAppend());
        // Success marks the pet as placed and closes the profile too, with nothing left to show.
        calls("appendPet").at(1).onResult(2);
        QVERIFY(pet->isAppend());
        QVERIFY(!shown());
    }

    // The prices are what the user gets back, half of the purchase price: 100000 gives "+50000"
    // for the pet and 600000 gives "+300000" for the cat.
    void sellConfirmation_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("code");
        QTest::newRow("pet, guest") << "pet_1"
                                    << "+50000" << 8;
        QTest::newRow("cat, not yours") << "cat_1"
                                        << "+300000" << 1;
        QTest::newRow("cat, sold") << "cat_1"
                                   << "+300000" << 0;
    }
    // Selling closes the profile, asks first, and sends "sellPet" after the OK.
    void sellConfirmation()
    {
        QFETCH(QString, type);
        QFETCH(QString, price);
        QFETCH(int, code);
        LayoutMyPets* page = openPage({petObject("a", type, false)});
        QVERIFY(page);
        QPointer<ZTPopup> profile = shown();
        page->sell(page->tile().at(0));
        auto* ask = qobject_cast<PopUpSystem*>(shown());
        QVERIFY(ask);
        QCOMPARE(f.zt->popuper->queueLength(), 0); // the profile is gone, not parked
        QCOMPARE(ask->text, Str::getBase("do_you_really_want_to_sell_pet"));
        QCOMPARE(ask->priceText(), price);
        // Up to this point nothing has gone to the server; the question alone must not sell the
        // pet.
        QVERIFY(calls("sellPet").isEmpty());
        ask->okClick();
        QCOMPARE(calls("sellPet").size(), 1);
        QCOMPARE(calls("sellPet").first().args, QVariantList{"a"});
        calls("sellPet").first().onResult(code);
        QCOMPARE(guestPrompts, code == 8 ? 1 : 0);
        // Code 1 ends with its message on screen. For 8 and 0 the profile must not reappear, which
        // follows from its not having been parked behind the question.
        if (code == 1)
            QCOMPARE(f.popupText(), Str::getBase("this_pet_is_not_for_you"));
        else
            QVERIFY(!qobject_cast<PopUpMeUserInfo*>(shown()));
    }

    // Hiding the question stands for turning the sale down. No request is sent, and nothing comes
    // back because the profile was closed before the question opened.
    void dismissedSaleLeavesTheProfileClosed()
    {
        LayoutMyPets* page = openPage({petObject("a", "pet_1", false)});
        QVERIFY(page);
        page->sell(page->tile().at(0));
        f.zt->popuper->hide();
        QVERIFY(!shown());
        QVERIFY(calls("sellPet").isEmpty());
    }

    // --- feeding ---

    void shopByPlainPrice()
    {
        f.zt->presentTable->getSlot("present_whisky")->setPriority(1); // the shop's order would put it first
        PopUpPetFeed* feed = openFeed();
        QVERIFY(feed);
        QCOMPARE(feed->bar()->selected(), QString("shop"));
        QVERIFY(feed->shop());
        // The own presents part does not exist until its tab is chosen for the first time.
        QVERIFY(!feed->myPresents());
        // Prices run 5, 10, 30, 30. Cake precedes whisky by id, although the priority set above
        // favours whisky.
        QStringList kinds;
        for (ZTPresentBuyModel* row : feed->shop()->tile().list()) {
            kinds << row->slot()->id();
            QCOMPARE(row->pet(), fed);
        }
        // Off kinds (every one without a price here) are absent; equal prices in id order.
        QCOMPARE(kinds, (QStringList{"present_ruby", "present_beer", "present_cake", "present_whisky"}));
        // Each feed popup starts on the shop.
        feed->bar()->setSelected("my");
        f.zt->popuper->hideAll();
        QCOMPARE(openFeed()->bar()->selected(), QString("shop"));
    }

    // The own list is not limited to the kinds in the price table: "present_flag_ru" and
    // "present_1" have no price here and still show. The placed p2 and p4 come first, then p1 and
    // p3, each pair in reply order.
    void ownListUnfilteredPlacedFirst()
    {
        PopUpPetFeed* feed = openFeed();
        MyPresentsForPet* my = openMyTab(
            feed, {presentObject("p1", "present_cake", false), presentObject("p2", "present_flag_ru", true),
                   presentObject("p3", "present_1", false), presentObject("p4", "present_beer", true)});
        QVERIFY(my);
        QCOMPARE(my->viewState(), QString("normal"));
        QCOMPARE(presentIds(my->tile()), (QStringList{"p2", "p4", "p1", "p3"}));
        QCOMPARE(my->tile().at(0)->pet(), fed);
        QCOMPARE(my->tile().at(2)->fromId(), ann->id());
    }

    // Leaving the tab and coming back asks again; an empty later reply empties the list.
    void tabSwitchReloads()
    {
        PopUpPetFeed* feed = openFeed();
        MyPresentsForPet* my = openMyTab(feed, {});
        QVERIFY(my);
        QCOMPARE(my->viewState(), QString("empty"));
        QCOMPARE(calls("getPresents").size(), 1);
        // Leaves the tab and returns to it. The object stays the same, and the return alone sends
        // the second request.
        feed->bar()->setSelected("shop");
        feed->bar()->setSelected("my");
        QCOMPARE(calls("getPresents").size(), 2);
        QCOMPARE(feed->myPresents(), my);
        calls("getPresents").last().onResult(QVariantList{presentObject("p1", "present_cake", false)});
        QCOMPARE(my->viewState(), QString("normal"));
        feed->bar()->setSelected("shop");
        feed->bar()->setSelected("my");
        QCOMPARE(my->viewState(), QString("normal")); // until the reply
        calls("getPresents").last().onResult(QVariantList{});
        QCOMPARE(my->viewState(), QString("empty"));
        QCOMPARE(my->tile().count(), 0);
    }

    // Follows the same rule as removed pets on the profile: a sold present leaves the list while
    // the feed popup is current, and a push that comes while it is parked is ignored.
    void soldPresentOnlyWhileCurrent()
    {
        PopUpPetFeed* feed = openFeed();
        MyPresentsForPet* my = openMyTab(feed, {presentObject("p1", "present_cake", false),
                                                presentObject("p2", "present_cake", false)});
        QVERIFY(my);
        auto* pushes = qobject_cast<PresentCallbacks*>(f.zt->connector->router()->handlerOf("sellPresent"));
        QVERIFY(pushes);
        // Called by name through the meta-object with a QVariant argument, so the slot's name and
        // parameter type are checked as well.
        QMetaObject::invokeMethod(pushes, "sellPresent", Q_ARG(QVariant, QVariant("p1")));
        QCOMPARE(presentIds(my->tile()), QStringList{"p2"});
        SharedPopups::system("this_pet_is_not_exist"); // parks the feed popup
        QMetaObject::invokeMethod(pushes, "sellPresent", Q_ARG(QVariant, QVariant("p2")));
        QCOMPARE(presentIds(my->tile()), QStringList{"p2"});
    }

    // Code 7 stands for an answer without a branch of its own and must behave like 0. The message
    // for 3 has a different key here than when an own present is fed.
    void shopFeedAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shows"); // a key, "PopUpNoMoney", "guest" or "" for success
        QTest::newRow("0 fed") << 0 << "";
        QTest::newRow("7 unlisted") << 7 << "";
        QTest::newRow("1 no coins") << 1 << "PopUpNoMoney";
        QTest::newRow("2 no pet") << 2 << "this_pet_is_not_exist";
        QTest::newRow("3 owner away") << 3 << "dont_touch_pet_while_owner_offline";
        QTest::newRow("8 guest") << 8 << "guest";
    }
    void shopFeedAnswers()
    {
        QFETCH(int, code);
        QFETCH(QString, shows);
        PopUpPetFeed* feed = openFeed();
        // The shop is sorted ruby, beer, cake, whisky, so index 2 is the cake. The next line
        // guards against a change of that order.
        ZTPresentBuyModel* cake = feed->shop()->tile().at(2);
        QCOMPARE(cake->slot()->id(), QString("present_cake"));
        feed->shop()->feed(cake);
        QCOMPARE(calls("feedPresentToPetFromShop").size(), 1);
        QCOMPARE(calls("feedPresentToPetFromShop").first().args, (QVariantList{ann->id(), "pet9", "present_cake"}));
        calls("feedPresentToPetFromShop").first().onResult(code);
        QCOMPARE(guestPrompts, shows == "guest" ? 1 : 0);
        if (shows.isEmpty()) {
            // Success closes the popup and counts the cake's price of 30, taken from the table
            // filled in init.
            QVERIFY(!shown());
            QCOMPARE(spent, (QList<QPair<QString, double>>{{"feed_pet_by_present", 30}}));
            return;
        }
        // A refused feeding must not be counted as money spent.
        QVERIFY(spent.isEmpty());
        if (shows == "PopUpNoMoney") {
            QVERIFY(qobject_cast<PopUpNoMoney*>(shown()));
            f.zt->popuper->hide();
        } else if (shows != "guest") {
            QCOMPARE(f.popupText(), Str::getBase(shows));
            f.zt->popuper->hide();
        }
        // After a refusal the user is back in the same feed popup and can choose something else.
        QCOMPARE(shown(), feed);
    }

    // Feeding an own present costs nothing, so code 1 means something else here than in the shop:
    // not a lack of coins but a pet that is not the user's.
    void ownFeedAnswers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shows");
        QTest::newRow("0 fed") << 0 << "";
        QTest::newRow("4 unlisted") << 4 << "";
        QTest::newRow("1 not yours") << 1 << "this_pet_is_not_for_you";
        QTest::newRow("2 no pet") << 2 << "this_pet_is_not_exist";
        // The blank at the end belongs to the key. Trimming it here would look up a different
        // text.
        QTest::newRow("3 owner away") << 3 << "cant_touch_the_pet_without_owner ";
        QTest::newRow("8 guest") << 8 << "guest";
    }
    void ownFeedAnswers()
    {
        QFETCH(int, code);
        QFETCH(QString, shows);
        PopUpPetFeed* feed = openFeed();
        MyPresentsForPet* my = openMyTab(feed, {presentObject("p1", "present_cake", false)});
        QVERIFY(my);
        my->feed(my->tile().at(0));
        QCOMPARE(calls("feedPresentToPet").size(), 1);
        QCOMPARE(calls("feedPresentToPet").first().args, (QVariantList{ann->id(), "pet9", "p1"}));
        calls("feedPresentToPet").first().onResult(code);
        // The lock on the row goes with whichever answer arrives, refusals included.
        QVERIFY(my->pending().isEmpty());
        QCOMPARE(guestPrompts, shows == "guest" ? 1 : 0);
        QVERIFY(spent.isEmpty());
        if (shows.isEmpty()) {
            QVERIFY(!shown());
            // A fed present is used up and leaves the list. After a refusal the row is still
            // there, as the last line of the test checks.
            QCOMPARE(my->tile().count(), 0);
            return;
        }
        if (shows != "guest") {
            QCOMPARE(f.popupText(), Str::getBase(shows));
            f.zt->popuper->hide();
        }
        QCOMPARE(shown(), feed);
        QCOMPARE(my->tile().count(), 1);
    }

    // A double click feeds (and pays) once; the answer or a failed call frees the button.
    void pendingRowsLocked()
    {
        PopUpPetFeed* feed = openFeed();
        PresentsForPet* shop = feed->shop();
        ZTPresentBuyModel* beer = shop->tile().at(1);
        shop->feed(beer);
        shop->feed(beer);
        QCOMPARE(calls("feedPresentToPetFromShop").size(), 1);
        // The lock is kept under the present's id and not on the row object, which is why it
        // survives the rebuilding of the rows further down.
        QCOMPARE(shop->pending(), QStringList{"present_beer"});
        shop->feed(shop->tile().at(0)); // another row is free
        QCOMPARE(calls("feedPresentToPetFromShop").size(), 2);
        feed->bar()->setSelected("my");
        feed->bar()->setSelected("shop"); // rebuilt rows keep the lock
        shop->feed(shop->tile().at(1));
        QCOMPARE(calls("feedPresentToPetFromShop").size(), 2);
        // Fails the first beer request. A failed call has to free the button just as an answer
        // does, or the row would stay dead.
        calls("feedPresentToPetFromShop").first().onError(QVariant());
        QVERIFY(!shop->isPending("present_beer"));
        shop->feed(shop->tile().at(1));
        QCOMPARE(calls("feedPresentToPetFromShop").size(), 3);

        // The own presents have the same lock, here under the present's own id "p1".
        MyPresentsForPet* my = openMyTab(feed, {presentObject("p1", "present_cake", false)});
        my->feed(my->tile().at(0));
        my->feed(my->tile().at(0));
        QCOMPARE(calls("feedPresentToPet").size(), 1);
        calls("feedPresentToPet").first().onResult(2);
        // The refusal opened a message above the feed popup, so it is cleared before the row is
        // tried again.
        f.zt->popuper->hide();
        my->feed(my->tile().at(0));
        QCOMPARE(calls("feedPresentToPet").size(), 2);
    }
};

// Supplies the program's `main`. The moc output is included below it because the class with
// Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPetShop)
#include "test_pet_shop.moc"
