// Paid bans, bail, punishments, room locks and the ignore rule: prices, the popups' calls and
// replies, and the server's moderation callbacks, on a client with fake links.

#include "layout/chat/panel/butlock.h"
#include "user/locktype.h"
#include "core/roomnavigator.h"
#include "moderation/banpopups.h"
#include "moderation/banprices.h"
#include "moderation/lockpopups.h"
#include "moderation/moderation.h"
#include "moderation/moderationcallbacks.h"
#include "moderation/penaltypopup.h"
#include "platform/clock/timers.h"
#include "translator/callbackrouter.h"
#include "user/achievementmodel.h"
#include "unit/session/sessionfixture.h"

#include <limits>

using BanPrices::BanTarget;
// QTest::addColumn and QFETCH carry the target inside a QVariant, so the price table needs
// BanTarget known to Qt's meta-type system.
Q_DECLARE_METATYPE(BanTarget)

class TestBans : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // Both pointers are borrowed: init sets them afresh before each test row and the tests never
    // delete them. me is uid(1), the client's own user; ann is uid(2), the usual target.
    ZTUserMe* me = nullptr;
    ZTUser* ann = nullptr;

    static QString uid(int n) { return SessionFixture::uid(n); }
    // Registers the room so that callbacks naming its id can find it. Tests that need it as the
    // current room call selectRoom as well.
    ChatRoom* room(const QString& id)
    {
        auto* r = new ChatRoom(id, id, ZTChat::notifier());
        ZTChat::addRoom(r);
        return r;
    }
    // Plays a server callback through the real router. A failed QVERIFY2 returns from this helper,
    // not from the test that called it, so that test runs on to its own checks.
    void dispatch(const QString& name, const QVariantList& args)
    {
        QString error;
        QVERIFY2(f.zt->connector->router()->dispatch(name, args, nullptr, &error), qPrintable(error));
    }
    QStringList texts(ChatRoom* r) const
    {
        QStringList t;
        for (ZTChatMessage* m : r->messages())
            t << m->text;
        return t;
    }
    // Builds a popup, fills its properties and shows it, in that order, so it is shown with its
    // target in place. Keys must match the property names exactly: setProperty does not fail on an
    // unknown name but adds a dynamic property.
    template<class Popup>
    Popup* open(const QVariantMap& fields = {})
    {
        auto* p = new Popup(f.zt->popuper);
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            p->setProperty(it.key().toLatin1().constData(), it.value());
        f.zt->popuper->show(p);
        return p;
    }
    // Passes the map of user id to role as the third argument of setRoles. A call replaces the
    // earlier map, so an empty one takes all the moderators away.
    void setModerators(const QMap<QString, int>& m) { f.zt->state->setRoles(QString(), QString(), m); }

private slots:
    // QtTest runs this before each data row, not just once per test function, so no row sees the
    // users, rooms or calls of another. The 100000 coins cover the requests of tests that set no
    // money of their own.
    void init()
    {
        f.setUp();
        f.chat->connected = true;
        f.directory->connected = true;
        me = f.logInAs(uid(1), 100000);
        me->setNick("Me");
        ann = PoolUsers::getUserById(uid(2));
        ann->setNick("Ann");
    }
    void cleanup() { f.tearDown(); }

    // The expected prices fit this order: base * reputation / 60 with the fraction cut, plus a
    // surcharge for a running ban, then the whole-number factors and divisors, and last * 1.1 (or
    // * 1.3 with double coins), rounded to nearest. A reordered step moves several rows by one
    // coin.
    void banPrice_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<BanTarget>("target");
        QTest::addColumn<bool>("buyerModerator");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<bool>("doubleCoins");
        QTest::addColumn<int>("price");
        const BanTarget plain{100, 0, 0, false, 0, false};
        // Takes plain by value and returns a changed copy, so a row states just what differs from
        // the plain target and cannot affect the next row.
        auto with = [plain](auto change) {
            BanTarget t = plain;
            change(t);
            return t;
        };
        // 70 * 100 / 60 = 116 after the cut, and 116 * 1.1 = 127.6 rounds to 128. Most rows below
        // start from this 116.
        QTest::newRow("plain") << 70 << plain << false << false << false << 128;
        // Anonymity triples before the last factor: 116 * 3 = 348, * 1.1 = 382.8, so 383. Tripling
        // the finished 128 would give 384.
        QTest::newRow("anonymous") << 70 << plain << false << true << false << 383;
        // A moderator pays half: 116 / 2 = 58, * 1.1 = 63.8, so 64.
        QTest::newRow("moderator buyer") << 70 << plain << true << false << false << 64;
        // The own room divides by 7 and cuts: 116 / 7 = 16, * 1.1 = 17.6, so 18. Rounding the
        // quotient to 17 would end at 19.
        QTest::newRow("in my room") << 70 << with([](BanTarget& t) { t.inBuyersRoom = true; }) << false << false
                                    << false << 18;
        // Tripling comes before the division: 348 / 7 = 49, * 1.1 = 53.9, so 54. Dividing first
        // gives 16 * 3 = 48, * 1.1 = 52.8, which is 53.
        QTest::newRow("anonymous in my room: 54, not 53")
            << 70 << with([](BanTarget& t) { t.inBuyersRoom = true; }) << false << true << false << 54;
        // PRO multiplies by ten: 1160 * 1.1 = 1276.
        QTest::newRow("pro") << 70 << with([](BanTarget& t) { t.isPro = true; }) << false << false << false << 1276;
        // An hour already being served adds 6 before the last factor: 122 * 1.1 = 134.2, so 134.
        QTest::newRow("banned an hour") << 70 << with([](BanTarget& t) { t.banSeconds = 3600; }) << false << false
                                        << false << 134;
        // The event's 1.3 takes the place of 1.1 and does not stack on it: 116 * 1.3 = 150.8, so
        // 151.
        QTest::newRow("double coins") << 70 << plain << false << false << true << 151;
        // Kind 102 multiplies by 12: 70 * 10 / 60 = 11, * 12 = 132, * 1.1 = 145.2. The buyer's
        // half price does not apply to such a target; it would give 73.
        QTest::newRow("sheriff, moderator buyer") << 70 << with([](BanTarget& t) {
            t.recs = 10;
            t.moderatorKind = 102;
        }) << true << false << false << 145;
        // Kind 101 multiplies by 7: 116 * 7 = 812, * 1.1 = 893.2, so 893.
        QTest::newRow("permanent moderator")
            << 70 << with([](BanTarget& t) { t.moderatorKind = 101; }) << false << false << false << 893;
        // No division by 7 for this kind of target: the price equals that of the row with the
        // moderator buyer, where 132 / 7 would have ended at 20.
        QTest::newRow("sheriff in my room keeps his price") << 70 << with([](BanTarget& t) {
            t.recs = 10;
            t.moderatorKind = 102;
            t.inBuyersRoom = true;
        }) << false << false << false << 145;
        // A reputation of 60 leaves the base as it is, so the last factor stands alone: 250 * 1.1
        // = 275, and in the next row 250 * 1.3 = 325.
        QTest::newRow("reputation 60") << 250 << with([](BanTarget& t) { t.recs = 60; }) << false << false << false << 275;
        QTest::newRow("reputation 60, double coins")
            << 250 << with([](BanTarget& t) { t.recs = 60; }) << false << false << true << 325;
        QTest::newRow("reputation 0") << 500 << with([](BanTarget& t) { t.recs = 0; }) << false << false << false << 0;
        // The surcharge is added after the reputation scaling, so it survives a reputation of 0: 0
        // + 6 = 6, * 1.1 = 6.6, so 7.
        QTest::newRow("reputation 0, banned an hour") << 500 << with([](BanTarget& t) {
            t.recs = 0;
            t.banSeconds = 3600;
        }) << false << false << false << 7;
        // Unclamped, 500 * -300 / 60 would be -2500; the price must stop at 0 and not pay the
        // buyer.
        QTest::newRow("negative reputation")
            << 500 << with([](BanTarget& t) { t.recs = -300; }) << false << false << false << 0;
        // The two reputations are summed before scaling: 40 + 60 = 100, hence the plain row's 128.
        QTest::newRow("bonus counts") << 70 << with([](BanTarget& t) {
            t.recs = 40;
            t.bonusRecs = 60;
        }) << false << false << false << 128;
        // 32-bit steps wrap this one to 451071949.
        QTest::newRow("saturates") << 15000 << with([](BanTarget& t) {
            // 15000 * 100000 / 60 = 25000000, then * 12 * 10 * 3 = 9000000000 before the last
            // factor. That is beyond int, so the result must stop at the largest int.
            t.recs = 100000;
            t.moderatorKind = 102;
            t.isPro = true;
        }) << false << true << false
                                   << std::numeric_limits<int>::max();
    }
    void banPrice()
    {
        QFETCH(int, base);
        QFETCH(BanTarget, target);
        QFETCH(bool, buyerModerator);
        QFETCH(bool, anonymous);
        QFETCH(bool, doubleCoins);
        QFETCH(int, price);
        QCOMPARE(BanPrices::banPrice(base, target, buyerModerator, anonymous, doubleCoins), price);
    }

    // getPrice reads the target's record, the moderators, the own room and the event.
    void getPriceReadsTheClient()
    {
        // With this reputation ann matches the plain row of the table, so the results can be
        // compared with it directly.
        ann->setMyrecs(100);
        QCOMPARE(PopupBan::getPrice(70, ann, me->id(), false), 128);
        setModerators({{me->id(), 100}});
        QCOMPARE(PopupBan::getPrice(70, ann, me->id(), false), 64);
        // The role is dropped before the room is tested, otherwise the moderator's half would mix
        // with the division by 7.
        setModerators({});
        // The room whose id equals the buyer's id counts as his own, and the discount needs the
        // target among its users.
        ChatRoom* mine = room(me->id());
        mine->addUser(ann);
        QCOMPARE(PopupBan::getPrice(70, ann, me->id(), false), 18);
        f.zt->state->setDoubleCoins(true);
        QCOMPARE(PopupBan::getPrice(70, ann, me->id(), true), 64); // 348 / 7 = 49, * 1.3
    }

    // The six cards in the popup's order; a click bans with the card's kind and the flag, a
    // price equal to the coins goes out, one coin more stays home under the coins popup.
    void banPopupCards()
    {
        // At reputation 60 the cards show the bare bases * 1.1, from 70 giving 77 up to 15000
        // giving 16500.
        ann->setMyrecs(60);
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        auto* popup = open<PopupBan>({{"user", QVariant::fromValue<QObject*>(ann)}});
        QList<int> codes, prices;
        for (BanTypeCard* c : popup->cards()->list()) {
            codes << c->code();
            prices << c->price().toInt();
        }
        QCOMPARE(codes, (QList<int>{4, 1, 2, 3, 5, 6}));
        QCOMPARE(prices, (QList<int>{77, 275, 550, 1650, 8250, 16500}));
        // The flag reprices cards that already exist: 250 * 3 = 750, * 1.1 = 825.
        popup->setAnonim(true);
        QCOMPARE(popup->cards()->at(1)->price(), QString("825"));

        me->setMoney(825);
        // pick takes a position in the list, not a ban kind. Position 1 happens to hold kind 1,
        // while position 0 holds kind 4.
        popup->pick(1);
        auto calls = f.chat->callsNamed("ban");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, (QVariantList{uid(2), 1, "GEN_ru", true, "Me", uid(1)}));
        QVERIFY(!popup->isShown());

        auto* again = open<PopupBan>({{"user", QVariant::fromValue<QObject*>(ann)}, {"anonim", true}});
        // One coin below the anonymous price of 825. The refusal is local: the count of "ban"
        // calls stays at the one sent before.
        me->setMoney(824);
        again->pick(1);
        QCOMPARE(f.chat->callsNamed("ban").size(), 1);
        QCOMPARE(f.popupText(), QString("not_enough_coins"));
        // Hiding the coins popup must bring the ban popup back, which shows that the refused pick
        // did not close it.
        f.zt->popuper->currentPopup()->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), again);
    }

    // A ban carries the current room's id. Without one nothing is sent, the ban popup closes and a
    // message takes its place.
    void banWithoutRoomSaysSo()
    {
        ZTChat::selectRoom(QString());
        auto* popup = open<PopupBan>({{"user", QVariant::fromValue<QObject*>(ann)}});
        popup->pick(0);
        QVERIFY(f.chat->callsNamed("ban").isEmpty());
        QVERIFY(!popup->isShown());
        QCOMPARE(f.popupText(), QString("ban_needs_open_room"));
    }

    void cameraBanReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("1") << 1 << "not_enough_coins";
        QTest::newRow("3") << 3 << "PopUpNoAdmin";
        QTest::newRow("0") << 0 << "";
    }
    // The popup closes when the request leaves, before the reply is known, so a refusal has to
    // open a popup of its own.
    void cameraBanReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        auto* p = open<PopupBan>({{"user", QVariant::fromValue<QObject*>(ann)}});
        p->cameraBan();
        QVERIFY(!p->isShown());
        const auto calls = f.chat->callsNamed("cameraban");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, (QVariantList{uid(2)}));
        calls.first().onResult(code);
        // For code 3 the check is just that some popup is up; the name in its row is not compared.
        QCOMPARE(f.popupText().isEmpty(), popup.isEmpty());
        if (!popup.isEmpty() && popup != "PopUpNoAdmin")
            QCOMPARE(f.popupText(), popup);
    }

    // Bail is 1.5 coins a second on whole seconds, rounded to nearest; a moderator pays half of
    // that rounded price, cut. So 101 s cost 151.5, which gives 152, and half is 76.
    void bailPrices_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("moderatorPrice");
        QTest::newRow("600 s") << 600.0 << 900 << 450;
        QTest::newRow("101 s") << 101.0 << 152 << 76;
        // 600.7 becomes 600 before the multiplication, hence 900; keeping the fraction would give
        // 901.
        QTest::newRow("a fraction is cut first") << 600.7 << 900 << 450;
        // 15 / 2 = 7.5 is cut to 7 here, although the full price rounds up at a half.
        QTest::newRow("10 s") << 10.0 << 15 << 7;
        QTest::newRow("free") << 0.0 << 0 << 0;
    }
    void bailPrices()
    {
        QFETCH(double, seconds);
        QFETCH(int, price);
        QFETCH(int, moderatorPrice);
        QCOMPARE(BanPrices::bailPrice(seconds), price);
        QCOMPARE(BanPrices::bailPrice(seconds, true), moderatorPrice);
        QCOMPARE(ZTUser::getUnbanPrice(seconds), price);
    }

    // A moderator pays half of another's bail, never of his own.
    void bailPopupsPrice()
    {
        ann->setBanTime(600);
        auto* other = open<PopUpUnban>({{"user", QVariant::fromValue<QObject*>(ann)}});
        QCOMPARE(other->price(), 900);
        // The role changes while the popup is open, and its price must follow without reopening.
        setModerators({{me->id(), 101}});
        QCOMPARE(other->price(), 450);
        me->setBanTime(600);
        auto* own = open<ZTPopupOutBan>();
        own->contentReady();
        QCOMPARE(own->price(), 900);
    }

    // Codes 1 to 3 are refusals with a message each. Other codes count as success, which the
    // made-up 77 checks.
    void unbanReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("success");
        QTest::newRow("1") << 1 << "member_is_free_already" << false;
        QTest::newRow("2") << 2 << "not_enough_coins" << false;
        QTest::newRow("3") << 3 << "it_is_unable_to_deposit_a_pledge_for_yourself" << false;
        QTest::newRow("0") << 0 << "" << true;
        QTest::newRow("other") << 77 << "" << true;
    }
    // Runs each reply through both bail popups, which close at different moments: the one for
    // another user waits for the reply and survives a refusal, the own one closes on sending.
    void unbanReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        QFETCH(bool, success);
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        // Starting from 0 makes the value checked at the end equal to the single amount booked.
        me->setAchievements(new AchievementModel({{"ban_out", 0}}, me));
        ann->setBanTime(600);
        auto* other = open<PopUpUnban>({{"user", QVariant::fromValue<QObject*>(ann)}});
        other->buy();
        auto calls = f.chat->callsNamed("unban");
        QCOMPARE(calls.last().args, (QVariantList{uid(2)}));
        calls.last().onResult(code);
        QCOMPARE(texts(gen).contains("somebody_bailed_out"), success);
        if (success) {
            QVERIFY(!other->isShown());
        } else {
            QCOMPARE(f.popupText(), popup);
            f.zt->popuper->currentPopup()->hide();
            QCOMPARE(f.zt->popuper->currentPopup(), other); // it stays beneath
            // Takes the refused popup away, so the second half starts without it beneath the own
            // bail.
            other->hide();
        }

        me->setBanTime(600);
        auto* own = open<ZTPopupOutBan>();
        own->contentReady();
        own->buy();
        QVERIFY(!own->isShown()); // closes as the request leaves
        // The list now also holds the request for ann, so the own one is the last.
        calls = f.chat->callsNamed("unban");
        QCOMPARE(calls.last().args, (QVariantList{uid(1)}));
        calls.last().onResult(code);
        // The own bail books its price, 600 * 1.5 = 900, and a refusal books nothing. The earlier
        // bail for ann adds nothing to this counter.
        QCOMPARE(me->achievements()->value("ban_out"), success ? 900.0 : 0.0);
        if (!success)
            QCOMPARE(f.popupText(), popup);
    }

    // The own bail follows the own ban seconds and closes when they end; opened while free
    // it closes at once.
    void outBanFollowsTheOwnBan()
    {
        auto* free = open<ZTPopupOutBan>();
        free->contentReady();
        QVERIFY(!free->isShown());
        me->setBanTime(120);
        auto* p = open<ZTPopupOutBan>();
        p->contentReady();
        QCOMPARE(p->banTime(), 120);
        QCOMPARE(p->price(), 180);
        // The price follows the change while the popup is open, and the half second is cut: 60 *
        // 1.5 = 90.
        me->setBanTime(60.5);
        QCOMPARE(p->price(), 90);
        dispatch("updateBanTime", {0});
        QVERIFY(!p->isShown());
    }

    // A ban on another user adds to the time he has left, while a ban on the own user replaces it.
    // The first is compared with a tolerance of under 2 seconds, the second exactly.
    void banCallbacks()
    {
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        PoolUsers::getUserById(uid(3))->setNick("Bob");
        dispatch("onBanUser", {uid(3), uid(2), 600, "GEN_ru"});
        // With a null room the line lands in the current room, which is why gen holds two messages
        // below.
        dispatch("onBanUser", {uid(3), uid(2), 300, QVariant()});
        QVERIFY(qAbs(ann->banTime() - 900) < 2);
        QCOMPARE(ann->banUserId(), uid(3));
        QCOMPARE(gen->messages().size(), 2);

        dispatch("onBanUser", {uid(3), uid(2), 60, "nowhere"});
        QCOMPARE(gen->messages().size(), 2); // a room not registered gets no line
        // The missing room drops just the chat line; the 60 seconds are still added to 900.
        QVERIFY(qAbs(ann->banTime() - 960) < 2);

        dispatch("onBanUser", {uid(3), uid(1), 600, "GEN_ru"});
        // The shorter second ban wins: 300, neither 900 nor the larger 600.
        dispatch("onBanUser", {uid(3), uid(1), 300, "GEN_ru"});
        QCOMPARE(me->banTime(), 300.0);
        QCOMPARE(me->banUserId(), uid(3));
        QCOMPARE(ZTChat::currentRoomId(), QString("-2"));
        // The room left behind must survive the second ban, which arrives when the current room is
        // already "-2".
        QCOMPARE(ZTChat::underBanRoomId(), QString("GEN_ru"));
    }

    void cameraBan()
    {
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        int unpublished = 0;
        f.zt->connector->unpublishAll = [&unpublished] { ++unpublished; };
        // The second argument decides whether this is a fresh ban: true stops the publishing and
        // writes a line from the moderator, false in the call below just updates the seconds.
        dispatch("updateCameraBanTime", {61, true, QVariantMap{{"id", uid(3)}, {"nick", "Bob"}}});
        QCOMPARE(me->cameraBanTime(), 61);
        QCOMPARE(unpublished, 1);
        QCOMPARE(texts(gen), (QStringList{"banned_your_camera_to_p"}));
        QCOMPARE(gen->messages().first()->from->id(), uid(3));

        dispatch("updateCameraBanTime", {30, false, QVariantMap{{"id", uid(3)}}});
        QCOMPARE(me->cameraBanTime(), 30);
        QCOMPARE(unpublished, 1);
        QCOMPARE(gen->messages().size(), 1);
    }

    // "unban" at the freed client: free already does nothing; the liberator's thanks line
    // comes 5 s later, none for no liberator or myself.
    void unbanCallback()
    {
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        // Compared before and after the callback, so a thanks timer started for a user who is
        // already free would show up.
        const int timers = Timers::pendingCount();
        dispatch("unban", {uid(3)});
        QCOMPARE(Timers::pendingCount(), timers);
        Timers::advance(6000);
        // The 6 s pass the 5 s delay, so a late lookup of the liberator would have been seen by
        // now.
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());

        // A null liberator and the own id both lift the ban and clear who gave it, but must not
        // bring a thanks line.
        for (const QVariant& nobody : {QVariant(), QVariant(uid(1))}) {
            me->setBanTime(300);
            me->setBanUserId(uid(3));
            dispatch("unban", {nobody});
            QCOMPARE(me->banTime(), 0.0);
            QVERIFY(me->banUserId().isEmpty());
            Timers::advance(6000);
            QVERIFY(gen->messages().isEmpty());
        }

        me->setBanTime(300);
        dispatch("unban", {uid(3)});
        QCOMPARE(me->banTime(), 0.0);
        // One millisecond short of the delay. Answering the directory here shows that no line can
        // come from an early lookup.
        Timers::advance(4999);
        f.answerDirectory();
        QVERIFY(gen->messages().isEmpty());
        Timers::advance(1);
        Timers::advance(600); // the directory's batch
        // Bob's nick arrives with this answer alone, so the line has to wait for the loaded user
        // before it can name him.
        f.answerDirectory({{uid(3), {{"nick", "Bob"}}}});
        QCOMPARE(texts(gen), (QStringList{"youre_free_tell_thanks"}));
        QCOMPARE(gen->messages().first()->from->nick(), QString("Bob"));
    }

    // The ban ends in all four rows. With a loaded liberator who is no moderator the banner's id
    // is cleared, and a line appears if that banner was me; in the other two rows the id stays and
    // no line is written.
    void unbanUser_data()
    {
        QTest::addColumn<QString>("liberatorNick");
        QTest::addColumn<bool>("liberatorModerator");
        QTest::addColumn<bool>("iBannedHim");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("keepsBanner");
        QTest::newRow("I banned him") << "Bob" << false << true << true << false;
        QTest::newRow("another banned him") << "Bob" << false << false << false << false;
        QTest::newRow("a moderator freed him") << "Bob" << true << true << false << true;
        // An empty nick stands for a user whose record has not been loaded.
        QTest::newRow("liberator not loaded") << "" << false << true << false << true;
    }
    void unbanUser()
    {
        QFETCH(QString, liberatorNick);
        QFETCH(bool, liberatorModerator);
        QFETCH(bool, iBannedHim);
        QFETCH(bool, line);
        QFETCH(bool, keepsBanner);
        ChatRoom* gen = room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        if (!liberatorNick.isEmpty())
            PoolUsers::getUserById(uid(3))->setNick(liberatorNick);
        if (liberatorModerator)
            setModerators({{uid(3), 100}});
        ann->setBanTime(600);
        const QString banner = iBannedHim ? uid(1) : uid(4);
        ann->setBanUserId(banner);
        // The liberator comes first, the freed user second.
        dispatch("unbanUser", {uid(3), uid(2)});
        QCOMPARE(ann->banTime(), 0.0);
        QCOMPARE(texts(gen).contains("get_free_thanks_to"), line);
        QCOMPARE(ann->banUserId(), keepsBanner ? banner : QString());
        if (line) {
            QCOMPARE(gen->messages().first()->from->nick(), QString("Bob"));
            QCOMPARE(gen->messages().first()->to, ann);
        }
    }

    // Card 4 on a PRO target books 40000; each success books again, the popup stays.
    void penalty()
    {
        ann->setIsPro(true);
        me->setAchievements(new AchievementModel({{"punish_money", 0}}, me));
        QList<QPair<QString, double>> spent;
        // The sink is global and captures a local list by reference, so it is emptied at the end
        // before that list goes out of scope.
        Statistic::eventSink =
            [&spent](const QString& category, const QString& action, const QString&, double v, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, v});
        };
        // Unlike a ban, a punishment needs no open room: the request goes out with a null in the
        // room's place.
        ZTChat::selectRoom(QString());
        auto* popup = open<ZTPopUpPenalty>({{"user", QVariant::fromValue<QObject*>(ann)}, {"title", "t"}});
        QCOMPARE(popup->cards()->at(3)->price(), QString("40000"));
        // Position 3 holds punishment 4. Both picks are made before any reply, and the popup must
        // let both through; 2 * 40000 fits in the 100000 coins.
        popup->pick(3);
        popup->pick(3);
        const auto calls = f.chat->callsNamed("penalty");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.first().args, (QVariantList{uid(2), QVariant(), 4}));
        calls.at(0).onResult(5);
        calls.at(1).onResult(5);
        QCOMPARE(me->achievements()->value("punish_money"), 80000.0);
        QCOMPARE(spent.size(), 2);
        QCOMPARE(spent.first().second, 40000.0);
        // Each success put a popup on top, so two have to be hidden before the punishment popup
        // shows again.
        f.zt->popuper->currentPopup()->hide();
        f.zt->popuper->currentPopup()->hide();
        QCOMPARE(f.zt->popuper->currentPopup(), popup);
        Statistic::eventSink = {};
    }

    // Code 5 is the success reply and has its own message. Code 9 has none, so the punishment
    // popup itself is still on top.
    void penaltyReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("popup");
        QTest::newRow("1") << 1 << "you_can_not_punish_admin";
        QTest::newRow("2") << 2 << "no_such_penalty";
        QTest::newRow("3") << 3 << "not_enough_coins";
        QTest::newRow("4") << 4 << "should_not_be_punished_if_you_are_banned";
        QTest::newRow("5") << 5 << "money_log_punished";
        QTest::newRow("6") << 6 << "user_is_currently_not_online";
        QTest::newRow("8") << 8 << "PopUpNeedAuth";
        QTest::newRow("9") << 9 << "ZTPopUpPenalty";
    }
    void penaltyReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, popup);
        room("GEN_ru");
        ZTChat::selectRoom("GEN_ru");
        auto* p = open<ZTPopUpPenalty>({{"user", QVariant::fromValue<QObject*>(ann)}});
        p->pick(0);
        const auto calls = f.chat->callsNamed("penalty");
        QCOMPARE(calls.first().args, (QVariantList{uid(2), "GEN_ru", 1}));
        calls.first().onResult(code);
        QCOMPARE(f.popupText(), popup);
    }

    // Choosing the mode already set sends nothing; a new one is set first, then sent once; a
    // map replaces the invitations, anything else puts the mode back and says so.
    void lockChooser()
    {
        me->setLock(LockType::PUBLIC);
        auto* p = open<PopUpLockSelect>();
        p->choose(LockType::PUBLIC);
        QVERIFY(!p->isShown());
        QVERIFY(f.chat->callsNamed("setLock").isEmpty());

        open<PopUpLockSelect>()->choose(LockType::INVITES);
        // The mode has changed before a reply was given; that is why a refusal later needs the old
        // mode to go back to.
        QCOMPARE(me->lock(), LockType::INVITES);
        auto calls = f.chat->callsNamed("setLock");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, (QVariantList{LockType::INVITES}));
        calls.first().onResult(QVariantMap{{uid(2), true}});
        QCOMPARE(me->invites(), (QVariantMap{{uid(2), true}}));

        open<PopUpLockSelect>()->choose(LockType::FRIENDS);
        // false is not a map, so it counts as a refusal: the mode returns to INVITES and the
        // invitations saved by the earlier reply stay untouched.
        f.chat->callsNamed("setLock").last().onResult(false);
        QCOMPARE(me->lock(), LockType::INVITES);
        QCOMPARE(me->invites(), (QVariantMap{{uid(2), true}}));
        QCOMPARE(f.popupText(), QString("lock_not_saved"));
    }

    // Cleared here as the server would clear it (a line names who cleared it), twice over.
    void clearMyChatTwice()
    {
        ChatRoom* mine = room(me->id());
        mine->addSmartText("hello", {});
        auto* p = open<PopUpLockSelect>();
        for (int i = 1; i <= 2; ++i) {
            p->clearMyChat();
            // One line is left each time: the notice of the clearing itself. The second round must
            // remove the first notice too, or there would be two.
            QCOMPARE(mine->lines().size(), 1);
            QVERIFY(p->isShown());
            QCOMPARE(f.chat->callsNamed("clearMyChat").size(), i);
        }
    }

    void lockMappings_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("state");
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("line");
        QTest::newRow("public") << 0 << "public" << 0x444444u << "now_admission_to_room_open_to_everyone";
        QTest::newRow("invites") << 1 << "invites" << 0xDB524Bu << "now_admission_to_room_by_invitation_only";
        QTest::newRow("friends") << 2 << "friends" << 0x3E8ACCu << "now_admission_to_room_open_only_to_friends_or_invitation";
        // A value outside the three modes is shown as public in state, colour and line, yet the
        // owner's record keeps the raw 7, as lockMappings checks.
        QTest::newRow("out of range") << 7 << "public" << 0x444444u << "now_admission_to_room_open_to_everyone";
    }
    void lockMappings()
    {
        QFETCH(int, lock);
        QFETCH(QString, state);
        QFETCH(uint, color);
        QFETCH(QString, line);
        QCOMPARE(PopUpShowLockType::getCurrentState(lock), state);
        QCOMPARE(uint(LockTypes::getColor(lock)), color);
        // In that owner's room the line, elsewhere only his record; never seen before: made.
        const QString owner = uid(9);
        RoomNavigator::setCurrentRoomId(owner);
        ChatRoom* r = room(owner);
        dispatch("onLockRoom", {owner, lock});
        QCOMPARE(PoolUsers::getUserById(owner)->lock(), lock);
        QCOMPARE(texts(r), QStringList{line});
        // With another room current, the second callback may change the owner's record but must
        // not add a line to his chat.
        RoomNavigator::setCurrentRoomId(uid(8));
        dispatch("onLockRoom", {owner, 1});
        QCOMPARE(r->messages().size(), 1);
    }

    // The two own-room places open the chooser, the other two a notice that just shows the lock.
    void lockButtonOpens()
    {
        QCOMPARE(ButLock::popupFor("my"), QString("PopUpLockSelect"));
        QCOMPARE(ButLock::popupFor("myScene"), QString("PopUpLockSelect"));
        QCOMPARE(ButLock::popupFor("scene"), QString("PopUpShowLockType"));
        QCOMPARE(ButLock::popupFor("afisha"), QString("PopUpShowLockType"));
        ann->setLock(LockType::FRIENDS);
        // The button takes the room's owner from the current room id, so ann's lock gives the
        // colour and ann is handed to the notice.
        RoomNavigator::setCurrentRoomId(uid(2));
        ButLock but;
        QCOMPARE(but.colorName(), QString("#3e8acc"));
        but.click();
        auto* notice = qobject_cast<PopUpShowLockType*>(f.zt->popuper->currentPopup());
        QVERIFY(notice);
        QCOMPARE(notice->userObject(), ann);
        QCOMPARE(notice->currentState(), QString("friends"));
    }

    // A PRO user refuses writers whose level is at or below his own setting: 3 refuses 3 but lets
    // 4 through. Level 0 lets even level 1 write, and without PRO the setting has no effect.
    void ignoreRule_data()
    {
        QTest::addColumn<bool>("pro");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("writerLevel");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0 lets everyone") << true << 0 << 1 << false;
        QTest::newRow("3 refuses level 3") << true << 3 << 3 << true;
        QTest::newRow("3 lets level 4") << true << 3 << 4 << false;
        QTest::newRow("5 refuses level 1") << true << 5 << 1 << true;
        QTest::newRow("no PRO refuses nobody") << false << 5 << 1 << false;
    }
    void ignoreRule()
    {
        QFETCH(bool, pro);
        QFETCH(int, level);
        QFETCH(int, writerLevel);
        QFETCH(bool, refused);
        ann->setIsPro(pro);
        ann->setIgnore_level(level);
        QCOMPARE(refusesWriter(ann, writerLevel), refused);
    }

    // The level is set at the click and sent; the list marks the own level.
    void blockLevelPopup()
    {
        me->setIgnore_level(5);
        auto* p = open<PopUpBlockLevelSelect>();
        QCOMPARE(p->selected(), 5);
        QCOMPARE(p->levels().size(), 6);
        // The new level is in place and the popup gone without a reply from the server.
        p->choose(2);
        QVERIFY(!p->isShown());
        QCOMPARE(me->ignore_level(), 2.0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBans)
#include "test_bans.moc"
