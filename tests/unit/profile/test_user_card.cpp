// The user card over a scripted chat link and cloud API: every row and control by the one
// table (guest and member: what opens, what the card does, what is sent), the fan toggle and
// its undoing, the friendship request's limit, the answers of the invitations, the values the
// card computes, the social links (normalising, the free link, the cache, the edit page), the
// details popup's addresses, and the anonymous users' offer and reveal.

#include "../session/sessionfixture.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "layout/legions/legionmodel.h"
#include "layout/user/profiles.h"
#include "payment/payment.h"
#include "platform/clock/clock.h"
#include "platform/clock/timers.h"
#include "platform/web/webplatform.h"
#include "social/socialhooks.h"
#include "support/scriptednam.h"
#include "ui/userwidgets.h"
#include "user/poolusers.h"
#include "utils/str.h"

#include <QtTest>
#include <memory>

// A popup of another feature: its class name and the fields it was given.
class TargetPopup : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QString className;
    QVariantMap fields;
};

namespace {
// Kept at file level because the opener handed to WebPlatform is a plain function with no test
// object to write to. init() empties it, so each test counts from zero.
QList<QUrl> g_opened;
// Stands in for the browser: it notes the address and returns true, which reports the opening as a
// success, so no test starts a real browser.
bool recordOpen(const QUrl& u)
{
    g_opened.append(u);
    return true;
}
// Popups the card opens by name, replaced here by TargetPopup. A popup missing from this list,
// such as PopUpSystem or PopUpUserNews, appears as the real class, and shownName() then reports
// its Qt class name.
const QStringList kOtherTargets = {"PopUpPresent",      "PopUpEffects",  "PopUpTimeTable",  "PopUpLetterWrite",
                                   "ZTPopUpPenalty",    "PopUpSendTips", "PopupBan",        "PopUpTVServices",
                                   "PopupModerActions", "PopUpUnban",    "PopUpLegionInfo", "PopUpMeUserInfo"};
} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every test and
// every data row. A slot ending in _data fills the table for the slot of the same name. The object
// itself lives through the whole run, so members keep their values unless init() resets them.
class TestUserCard : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // Owned here, while JSONAPI is given only the raw pointer. cleanup() therefore has to detach
    // it from JSONAPI before destroying it.
    std::unique_ptr<ScriptedNam> nam;
    QStringList log; // what the card asked of the rest of the client
    // Counts calls of the showGuest hook. controls() only asks whether there was one, while
    // answers() wants exactly one.
    int guestPrompts = 0;
    // The user whose card is opened, uid(2). It comes from PoolUsers and is not deleted here;
    // init() looks it up again for each test.
    ZTUser* other = nullptr;

    ZTPopuper* popuper() const { return f.zt->popuper; }
    QString shownName() const
    {
        ZTPopup* p = popuper()->currentPopup();
        if (auto* t = qobject_cast<TargetPopup*>(p))
            return t->className;
        return p ? QString::fromLatin1(p->metaObject()->className()) : QString("none");
    }
    // Opens the card the way the client does, through the navigator. The result is null when
    // something other than a card is on top, so callers check it before relying on it.
    PopUpUserActions* openCard(ZTUser* u)
    {
        PopUpNavigator::showUserActions(u);
        return qobject_cast<PopUpUserActions*>(popuper()->currentPopup());
    }
    // Only the names, in the order they were sent. Arguments are checked by the tests that need
    // them, through callsNamed().
    QStringList chatCalls() const
    {
        QStringList out;
        for (const auto& c : f.chat->calls)
            out << c.name;
        return out;
    }
    void registerTargets()
    {
        // The factory runs later, when the card asks for the popup, so it captures the name by
        // value; a reference would outlive the loop that owns it.
        for (const QString& name : kOtherTargets)
            PopUpNavigator::registerTarget(name, {[name](const QVariantMap& fields) -> ZTPopup* {
                                                      auto* p = new TargetPopup(ZT::app()->popuper);
                                                      p->className = name;
                                                      p->fields = fields;
                                                      return p;
                                                  },
                                                  {}});
    }

private slots:
    // The fixture is set up first because every later step reaches through it. The own user is
    // uid(1); each test then changes only the state it is about.
    void init()
    {
        f.setUp();
        // A new scripted network for each test, so request counts start at zero.
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        f.zt->me->setNick("Me");
        // fanToggle() expects this value back in the "inst" parameter of its request.
        f.zt->config->setInstId("s2");
        registerTargets();
        log.clear();
        guestPrompts = 0;
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        // The hooks are the card's way out to other features. Each writes "name argument" to the
        // log, and controls() later cuts the line at the first space.
        UserCardHooks& h = UserCardHooks::get();
        h.askFriendship = [this](ZTUser* u) { log << "askFriendship " + u->id(); };
        h.removeFriend = [this](ZTUser* u) { log << "removeFriend " + u->id(); };
        h.play = [this](const QString& id) { log << "play " + id; };
        h.setToUser = [this](ZTUser* u) { log << "setToUser " + u->id(); };
        // Moderator by default, so that the moderator rows are offered; rowsByState() swaps in the
        // opposite answer.
        h.isModerator = [] { return true; };
        other = PoolUsers::getUserById(SessionFixture::uid(2));
        other->setNick("Other");
        // The starting count for fanToggle(): 11 after a follow, 10 again after an unfollow or a
        // failed follow.
        other->setFans(10);
        g_opened.clear();
        WebPlatform::setBrowserOpener(&recordOpen);
        // Each message gets its own short text, so a test can tell from the popup's text which
        // message was chosen. {0} and {1} are filled in by the code under test: "expel {0}?"
        // becomes "expel Other?".
        Str::setBundle("en", {{"co643", "Russia"},
                              {"city_lvl", "level {0}"},
                              {"of_studio_p", "{0} of {1}"},
                              {"trainee", "trainee"},
                              {"owner", "owner"},
                              {"link_out", "out: {0}"},
                              {"error", "error"},
                              {"you_have_no_studio", "no legion"},
                              {"you_are_not_a_studio_owner", "not owner"},
                              {"user_has_already_entered_in_another_studio", "in another"},
                              {"tax_gang_is_not_exist", "no such legion"},
                              {"you_arent_owner_of_studio", "not its owner"},
                              {"remove_from_friends", "remove?"},
                              {"are_you_really_want_to_kick_out", "expel {0}?"},
                              {"yes", "Yes"},
                              {"choose_a_punishment_for", "punish {0}"},
                              {"somebody", "somebody"},
                              {"not_enough_coins", "no coins"}});
        Str::setLocaleChain({"en"});
    }
    // The order matters: popups are hidden while the popuper still exists, and the network is
    // detached after the fixture's teardown, so a request sent during teardown still meets the
    // scripted one.
    void cleanup()
    {
        popuper()->hideAll();
        WebPlatform::setBrowserOpener(nullptr);
        f.tearDown();
        // Must come before the reset below, or JSONAPI would be left holding a pointer to a
        // destroyed object.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
    }

    // One row per row and control of the card: who clicks (a guest gets only the prompt),
    // the state it needs, the popup shown after, whether the card is still there beneath it
    // or shown, and what went out.
    void controls_data()
    {
        // The six columns are fetched by name in controls(). "sent" joins chat calls, then hook
        // names, then "guest", with commas; it leaves out "getUser" and requests to the cloud API.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asGuest");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cardKept");
        QTest::addColumn<QString>("sent");
        // key, guest, state, popup shown, card kept, sent (chat calls and hooks)
        QTest::newRow("present") << "present" << false << ""
                                 << "PopUpPresent" << true << "";
        QTest::newRow("present guest") << "present" << true << ""
                                       << "PopUpUserActions" << true << "guest";
        QTest::newRow("cancel invite") << "cancelInvite" << false << "invited"
                                       << "none" << false << "removeInvite";
        // Taking back an invitation works for a guest as for a member: the call goes out and no
        // prompt appears.
        QTest::newRow("cancel invite guest") << "cancelInvite" << true << "invited"
                                             << "none" << false << "removeInvite";
        QTest::newRow("invite") << "invite" << false << ""
                                << "none" << false << "addInvite";
        QTest::newRow("effects") << "effects" << false << ""
                                 << "PopUpEffects" << true << "";
        QTest::newRow("effects guest") << "effects" << true << ""
                                       << "PopUpUserActions" << true << "guest";
        QTest::newRow("ask friendship") << "askFriend" << false << ""
                                        << "none" << false << "askFriendship";
        QTest::newRow("ask friendship guest") << "askFriend" << true << ""
                                              << "PopUpUserActions" << true << "guest";
        // Only the confirmation opens. controls() hides it without pressing OK, so nothing is
        // sent; endFriendshipConfirms() covers the OK.
        QTest::newRow("end friendship") << "endFriend" << false << "friend"
                                        << "PopUpSystem" << true << "";
        QTest::newRow("shows") << "shows" << false << ""
                               << "PopUpTimeTable" << true << "";
        QTest::newRow("shows guest") << "shows" << true << ""
                                     << "PopUpTimeTable" << true << "";
        QTest::newRow("expel") << "legionOut" << false << "inMyLegion"
                               << "PopUpSystem" << true << "";
        // Unlike the room invitation above, this one leaves the card open while the call is out.
        QTest::newRow("legion invite") << "legionInvite" << false << ""
                                       << "PopUpUserActions" << true << "inviteLegion";
        QTest::newRow("letter") << "letter" << false << ""
                                << "PopUpLetterWrite" << true << "";
        QTest::newRow("letter guest") << "letter" << true << ""
                                      << "PopUpUserActions" << true << "guest";
        QTest::newRow("punish") << "punish" << false << ""
                                << "ZTPopUpPenalty" << true << "";
        QTest::newRow("tips") << "tips" << false << ""
                              << "PopUpSendTips" << true << "";
        // The card does not wait beneath this popup: once the popup is hidden, the card is gone.
        // The news and bail rows behave the same way.
        QTest::newRow("ban") << "ban" << false << ""
                             << "PopupBan" << false << "";
        QTest::newRow("ban guest") << "ban" << true << ""
                                   << "PopUpUserActions" << true << "guest";
        QTest::newRow("services") << "services" << false << ""
                                  << "PopUpTVServices" << true << "";
        QTest::newRow("moderator tools") << "moder" << false << ""
                                         << "PopupModerActions" << true << "";
        QTest::newRow("news") << "news" << false << ""
                              << "PopUpUserNews" << false << "";
        QTest::newRow("news guest") << "news" << true << ""
                                    << "PopUpUserNews" << false << "";
        // Run as a guest to show that the details need no login; the shows and room rows make the
        // same point.
        QTest::newRow("details") << "info" << true << ""
                                 << "PopUpUserInfo" << true << "";
        QTest::newRow("reputation") << "rep" << false << ""
                                    << "PopUpUserReputationInfo" << true << "";
        QTest::newRow("description") << "descr" << false << ""
                                     << "PopUpBroadcastDescription" << true << "";
        QTest::newRow("other legion") << "legion" << false << "otherLegion"
                                      << "PopUpLegionInfo" << true << "";
        // When the user's legion is the own one, the card opens the own user's popup instead of
        // the legion's; controls() then also checks which page it was set to.
        QTest::newRow("own legion") << "legion" << false << "inMyLegion"
                                    << "PopUpMeUserInfo" << true << "";
        // With no legion to show, a member's click is accepted but opens and sends nothing,
        // whereas a guest still gets the prompt.
        QTest::newRow("no legion") << "legion" << false << ""
                                   << "PopUpUserActions" << true << "";
        QTest::newRow("no legion guest") << "legion" << true << ""
                                         << "PopUpUserActions" << true << "guest";
        QTest::newRow("room") << "room" << true << ""
                              << "none" << false << "play";
        QTest::newRow("second room") << "room2" << false << ""
                                     << "none" << false << "play";
        QTest::newRow("chat") << "chat" << false << ""
                              << "none" << false << "setToUser";
        QTest::newRow("chat guest") << "chat" << true << ""
                                    << "PopUpUserActions" << true << "guest";
        // The cloud request "add_fan" also goes out, but this column covers only chat calls and
        // hooks; fanToggle() checks both.
        QTest::newRow("fan") << "fan" << false << ""
                             << "PopUpUserActions" << true << "addFan";
        QTest::newRow("fan guest") << "fan" << true << ""
                                   << "PopUpUserActions" << true << "guest";
        QTest::newRow("praise") << "praise" << false << ""
                                << "PopUpUserActions" << true << "appendRec";
        QTest::newRow("complain guest") << "complain" << true << ""
                                        << "PopUpUserActions" << true << "guest";
        // The user has to carry a ban, because controls() demands that the control is offered
        // before clicking it.
        QTest::newRow("bail") << "bail" << false << "banned"
                              << "PopUpUnban" << false << "";
    }
    // Runs one row: set the state, open the card, click, compare the popup on top, hide it to see
    // whether the card returns, then compare everything that went out.
    void controls()
    {
        QFETCH(QString, key);
        QFETCH(bool, asGuest);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        QFETCH(bool, cardKept);
        QFETCH(QString, sent);
        ZTUserMe* me = f.zt->me;
        auto* myLegion = new LegionModel(QString(), me);
        myLegion->setTitle("Mine");
        me->setLegion(myLegion);
        // A legion id equal to a user's own id marks that user as its owner. The own user owns a
        // legion in every row, which the legion invitation and the expulsion need.
        me->setLegionId(me->id());
        if (state == "invited")
            me->setInvites({{other->id(), true}});
        if (state == "friend")
            me->setFriends_uids({{other->id(), true}});
        if (state == "inMyLegion")
            other->setLegionId(me->id());
        if (state == "otherLegion") {
            auto* legion = new LegionModel(QString(), other);
            legion->setTitle("Theirs");
            // uid(7) is neither the own user nor the card's user, so the legion counts as somebody
            // else's.
            other->setLegionId(SessionFixture::uid(7));
            other->setLegion(legion);
        }
        if (state == "banned")
            other->setBanUserId(SessionFixture::uid(9));

        PopUpUserActions* card = openCard(other);
        QVERIFY(card);
        // Drops what opening the card sent, so only calls caused by the click are left to compare.
        f.chat->calls.clear();
        // The id changes after the card is open, so a guest row passes only if the card checks for
        // a guest at the click and not just when it was built.
        if (asGuest)
            me->setId("g42");
        QVERIFY2(card->offers(key), qPrintable(key));
        QVERIFY(card->act(key));
        QCOMPARE(shownName(), shown);
        // Another feature's popup is given the card's user.
        if (auto* t = qobject_cast<TargetPopup*>(popuper()->currentPopup()); t && key != "legion")
            QCOMPARE(t->fields.value("user").value<QObject*>(), other);
        // The title has its {0} filled with the nick set in init().
        if (key == "punish")
            QCOMPARE(qobject_cast<TargetPopup*>(popuper()->currentPopup())->fields.value("title").toString(),
                     QString("punish Other"));
        // Hiding may destroy the card. The QPointer then turns null, where a raw pointer would
        // dangle.
        const QPointer<PopUpUserActions> guard(card);
        // Whatever opened over the card goes; a card parked beneath it comes back.
        if (popuper()->currentPopup() && popuper()->currentPopup() != card)
            popuper()->currentPopup()->hide();
        // The guard is tested first, so the address is compared only when the card still exists.
        // This catches both ways of losing it: destroyed, or alive but no longer on top.
        QCOMPARE(guard && popuper()->currentPopup() == card, cardKept);

        QStringList out = chatCalls();
        // Loading a user's data is not part of the click, and a card may ask for it again, so it
        // is left out of the comparison.
        out.removeAll("getUser");
        // Keeps the first word only: "askFriendship" followed by an id becomes "askFriendship",
        // and the table needs no ids.
        for (const QString& l : std::as_const(log))
            out << l.section(' ', 0, 0);
        if (guestPrompts)
            out << "guest";
        QCOMPARE(out.join(','), sent);
        if (key == "legion" && state == "inMyLegion")
            QCOMPARE(PopUpMeUserInfo::currentPage(), QString("legion"));
    }

    // Rows whose popups are not there, or whose state rules them out, are not offered.
    void rowsByState()
    {
        // This removes the card's own registration along with the rest, which is why
        // "PopUpUserActions" is registered again below before a card can be opened.
        PopUpNavigator::clearTargets();
        f.zt->config->setIsBillingSupported(false);
        UserCardHooks::get().isModerator = [] { return false; };
        PopUpNavigator::registerTarget("PopUpUserActions", {[](const QVariantMap& fields) -> ZTPopup* {
                                                                auto* p = new PopUpUserActions(ZT::app()->popuper);
                                                                p->setUserObject(fields.value("user").value<QObject*>());
                                                                return p;
                                                            },
                                                            {}});
        PopUpUserActions* card = openCard(other);
        QVERIFY(card);
        // Reads the rows afresh on each call, so the same lambda shows the effect of every later
        // change of state.
        const auto keys = [card] {
            QStringList out;
            for (const QVariant& r : card->rows())
                out << r.toMap().value("key").toString();
            return out.join(',');
        };
        // With no popups registered, no billing and no moderator rights, only the two rows that
        // need none of these remain.
        QCOMPARE(keys(), QString("invite,askFriend"));
        // An invitation or a friendship does not add a row but swaps one: invite becomes
        // cancelInvite, askFriend becomes endFriend.
        f.zt->me->setInvites({{other->id(), true}});
        f.zt->me->setFriends_uids({{other->id(), true}});
        QCOMPARE(keys(), QString("cancelInvite,endFriend"));
        registerTargets();
        UserCardHooks::get().isModerator = [] { return true; };
        // The registry and the hook were changed outside the card, so the test raises the signal
        // itself before reading the rows again.
        emit card->rowsChanged();
        // The order is part of the check. The legion rows are missing because neither user has a
        // legion in this test.
        QCOMPARE(keys(), QString("present,cancelInvite,effects,endFriend,shows,letter,punish,tips,ban,services,moder"));
        // Without billing, or where the payment names no recipient, no coins for the user.
        QVERIFY(!card->act("buyCoins"));
        QCOMPARE(card->offers("buyCoins"), false);
        f.zt->config->setIsBillingSupported(true);
        // Compared with the payment's own answer rather than a fixed value, so the test holds
        // whichever payment is in use.
        QCOMPARE(card->offers("buyCoins"), Payment::canBuyForOthers());
    }

    // What the card loads when it opens: "getUser" imported in full, fans and description
    // from the directory; a result without "user" changes nothing.
    void loadsOnOpen()
    {
        // Set before the card opens: the card must know from its first moment that this user is
        // followed.
        f.zt->me->setIdols({{other->id(), 1000.0}});
        PopUpUserActions* card = openCard(other);
        QVERIFY(card->isIdol());
        const auto calls = f.chat->callsNamed("getUser");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, QVariantList{other->id()});
        // The same stored callback is run twice, first with a result that must be ignored, then
        // with a real one.
        calls.first().onResult(QVariantMap{{"nothing", 1}});
        QCOMPARE(other->descr(), QString(""));
        calls.first().onResult(QVariantMap{{"user", QVariantMap{{"id", other->id()}, {"descr", "Sings"}, {"stars", 5}}}});
        QCOMPARE(other->descr(), QString("Sings"));
        QCOMPARE(other->stars(), 5);
        // The directory answers only after the timers have moved on. Its values then replace those
        // from the chat: the description goes from "Sings" to "Dances".
        Timers::advance(500);
        f.answerDirectory({{other->id(), {{"nick", "Other"}, {"fans", 42}, {"descr", "Dances"}}}});
        // The answer arrives through the event loop, so the test waits for the count; after that
        // the description can be compared directly.
        QTRY_COMPARE(other->fans(), 42);
        QCOMPARE(other->descr(), QString("Dances"));
    }

    // The toggle decides by the own idols: follow sends "add_fan" and "addFan", unfollow
    // "delete_fan" only; the shown count follows at once, and a final failure undoes it.
    void fanToggle()
    {
        PopUpUserActions* card = openCard(other);
        // Pins the server clock, because the follow is stored with that time as its value in the
        // idols.
        Clock::setServerTime(1234567);
        QVERIFY(card->act("fan"));
        QVERIFY(card->isIdol());
        QCOMPARE(other->fans(), 11);
        QCOMPARE(f.zt->me->idols().value(other->id()).toLongLong(), Clock::serverTime());
        const auto add = nam->pending("add_fan");
        QCOMPARE(add.var("idol"), other->id());
        // The session goes in a header, never in the address.
        QCOMPARE(add.request.rawHeader(JSONAPI::SESSION_HEADER), QByteArray("sess-1"));
        QVERIFY(!add.url.toString().contains("sess-1"));
        QCOMPARE(add.var("inst"), QString("s2"));
        QCOMPARE(f.chat->callsNamed("addFan").size(), 1);
        // Answering closes the request. Left open, it could be confused with the second "add_fan"
        // further down.
        QVERIFY(nam->answer("add_fan", "\"ok\""));

        QVERIFY(card->act("fan"));
        QVERIFY(!card->isIdol());
        QCOMPARE(other->fans(), 10);
        QVERIFY(!f.zt->me->idols().contains(other->id()));
        QCOMPARE(nam->pending("delete_fan").var("idol"), other->id());
        // Still the one call from the follow: an unfollow is not announced in the chat.
        QCOMPARE(f.chat->callsNamed("addFan").size(), 1);
        QVERIFY(nam->answer("delete_fan", "\"ok\""));

        // Follow again; the server never takes it: every retry fails.
        QVERIFY(card->act("fan"));
        QCOMPARE(other->fans(), 11);
        // The bound is inclusive because the first attempt is not a retry: with N retries allowed,
        // N + 1 requests have to fail before the card gives up.
        for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
            // The next attempt is made from the event loop, so wait until it is open before
            // failing it; the advance below lets the pause before the following one pass.
            QTRY_VERIFY(nam->pending("add_fan").open());
            QVERIFY(nam->fail("add_fan"));
            Timers::advance(5000);
        }
        // The undoing takes back all three effects: the count returns from 11 to 10, the card no
        // longer shows a follow, and the idols lose the entry.
        QTRY_COMPARE(other->fans(), 10);
        QVERIFY(!card->isIdol());
        QVERIFY(!f.zt->me->idols().contains(other->id()));
        QCOMPARE(f.popupText(), QString("error"));
    }

    // A card's first request always goes, also in the client's first 5 s; one within 5 s of
    // that card's last sends nothing; a new card starts afresh.
    void friendshipLimit()
    {
        // The clock stands at 100, well inside the first 5 s. A card that took zero as its last
        // request would see too short a gap and refuse the first click.
        Clock::setVirtualElapsed(100);
        PopUpUserActions* card = openCard(other);
        QVERIFY(card->act("askFriend"));
        QCOMPARE(log, QStringList{"askFriendship " + other->id()});
        QCOMPARE(shownName(), QString("none"));
        QCOMPARE(card->addFriendLastTime(), qint64(100));
        // The click is still accepted, although the limit keeps it from sending anything; the log
        // size below proves that.
        QVERIFY(card->act("askFriend"));
        QCOMPARE(log.size(), 1);
        // The time of the last request belongs to the card object, not to the user, so a second
        // card for the same user may send at once.
        PopUpUserActions* second = openCard(other);
        QVERIFY(second->act("askFriend"));
        QCOMPARE(log.size(), 2);
    }

    // Answers: a refusal's popup, the guest prompt, or nothing; an invitation answered 8
    // leaves the invitations as they were.
    void answers_data()
    {
        // "popup" holds either a message's text, a popup's class name, "none", or "guest" for the
        // prompt. The same number means different things for different calls; 8 is the guest
        // answer for both invitations.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("invited");
        QTest::newRow("invite taken") << "invite" << 0 << "none" << true;
        QTest::newRow("invite by a guest") << "invite" << 8 << "guest" << false;
        QTest::newRow("legion: none") << "legionInvite" << 1 << "no legion" << false;
        QTest::newRow("legion: not owner") << "legionInvite" << 2 << "not owner" << false;
        QTest::newRow("legion: in another") << "legionInvite" << 3 << "in another" << false;
        QTest::newRow("legion: guest") << "legionInvite" << 8 << "guest" << false;
        // A success shows no message, so the card itself is expected to be on top.
        QTest::newRow("legion: sent") << "legionInvite" << 0 << "PopUpUserActions" << false;
        QTest::newRow("expel: no legion") << "legionOut" << 1 << "no such legion" << false;
        QTest::newRow("expel: not owner") << "legionOut" << 2 << "not its owner" << false;
        QTest::newRow("expel: done") << "legionOut" << 0 << "PopUpUserActions" << false;
    }
    void answers()
    {
        QFETCH(QString, key);
        QFETCH(int, result);
        QFETCH(QString, popup);
        QFETCH(bool, invited);
        ZTUserMe* me = f.zt->me;
        me->setLegion(new LegionModel(QString(), me));
        me->setLegionId(me->id());
        // The expel control needs the user in the own legion, while the invitation is made with
        // the user outside it.
        if (key == "legionOut")
            other->setLegionId(me->id());
        PopUpUserActions* card = openCard(other);
        QVERIFY(card->act(key));
        if (key == "legionOut") {
            // The confirmation's OK, once; then the call.
            QCOMPARE(f.popupText(), QString("expel Other?"));
            auto* confirm = qobject_cast<PopUpSystem*>(popuper()->currentPopup());
            QCOMPARE(confirm->okBtnText, QString("Yes"));
            confirm->okClick();
            // OK closes the confirmation and brings back the card parked beneath it, before the
            // server has answered.
            QCOMPARE(popuper()->currentPopup(), card);
        }
        const QString call = key == "invite" ? "addInvite" : key == "legionInvite" ? "inviteLegion" : "outLegionUser";
        const auto calls = f.chat->callsNamed(call);
        // Exactly one call must be out, so that running its callback below stands for the server's
        // one answer.
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, QVariantList{other->id()});
        calls.first().onResult(result);
        // The prompt is a hook, not a popup, so it is counted. Otherwise a message's text is
        // compared if there is one, and the name of the popup on top if not.
        if (popup == "guest")
            QCOMPARE(guestPrompts, 1);
        else
            QCOMPARE(f.popupText().isEmpty() ? shownName() : f.popupText(), popup);
        QCOMPARE(me->invites().contains(other->id()), invited);
    }

    // Ending a friendship asks first; only OK sends, once.
    void endFriendshipConfirms()
    {
        f.zt->me->setFriends_uids({{other->id(), true}});
        PopUpUserActions* card = openCard(other);
        QVERIFY(card->act("endFriend"));
        QCOMPARE(f.popupText(), QString("remove?"));
        // Hiding the confirmation is the refusal: the card returns and nothing has been sent.
        popuper()->currentPopup()->hide();
        QCOMPARE(popuper()->currentPopup(), card);
        QVERIFY(log.isEmpty());
        QVERIFY(card->act("endFriend"));
        auto* confirm = qobject_cast<PopUpSystem*>(popuper()->currentPopup());
        confirm->okClick();
        // The second click imitates a fast double click; the log must still hold one entry.
        confirm->okClick();
        QCOMPARE(log, QStringList{"removeFriend " + other->id()});
        QCOMPARE(popuper()->currentPopup(), card);
    }

    // The values the card shows.
    void computedValues()
    {
        QCOMPARE(PopUpUserActions::cityLvlOf(other), QString());
        // The first number of "mc" is the level and the text is the server's name. A level of 0 is
        // shown as 1, while 7 stays 7.
        other->importFromGAE({{"uid", other->id()}, {"mc", QVariantList{0, "w 1", 0}}});
        QCOMPARE(PopUpUserActions::cityLvlOf(other), QString("level 1"));
        other->importFromGAE({{"uid", other->id()}, {"mc", QVariantList{7, "w 1", 0}}});
        QCOMPARE(PopUpUserActions::cityLvlOf(other), QString("level 7"));
        AppSettings::get().cityGameSite = "https://city.example/";
        // The server name "w 1" is encoded inside the fragment: its space becomes %20, followed by
        // the 1, which reads as "w%201". Comparing the fully encoded form keeps the space from
        // being shown decoded.
        QCOMPARE(PopUpUserActions::cityGameUrl(other).toString(QUrl::FullyEncoded),
                 "https://city.example/game?utm_source=kostip&utm_medium=promo&utm_campaign=brindlecourt#servers/w%201/&user="
                     + other->id());

        // A user without an id must not match a role that nobody holds, whose id is empty too.
        ZTUser nobody;
        QVERIFY(!PopUpUserActions::isKingOrQueen(&nobody));
        // Names the user for the first role and leaves the second empty; holding either one is
        // meant to be enough.
        ServerState::instance()->setRoles(other->id(), QString(), {});
        QVERIFY(PopUpUserActions::isKingOrQueen(other));

        // No legion is set yet, so the bare word is shown. With the legion id equal to the user's
        // own id, the text becomes "owner of Choir".
        QCOMPARE(PopUpUserActions::legionDescrOf(other), QString("trainee"));
        auto* legion = new LegionModel(QString(), other);
        legion->setTitle("Choir");
        other->setLegionId(other->id());
        other->setLegion(legion);
        QCOMPARE(PopUpUserActions::legionDescrOf(other), QString("owner of Choir"));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Longer than the limit of 200, so the cut can be seen.
        const QString long250(250, 'a');
        // The "m." prefix and everything from the question mark on are dropped.
        QTest::newRow("vk mobile, query") << "vk_link"
                                          << "https://m.vk.com/id123?from=x"
                                          << "https://vk.com/id123";
        // The older host is accepted and kept as it is, not rewritten to the newer one; only the
        // scheme is added.
        QTest::newRow("vk old host") << "vk_link"
                                     << "vkontakte.ru/durov"
                                     << "https://vkontakte.ru/durov";
        // Each network has its own scheme: this one is stored with http even when https was typed,
        // while the networks above get https.
        QTest::newRow("ok secure") << "ok_link"
                                   << "https://ok.ru/profile/5"
                                   << "http://ok.ru/profile/5";
        QTest::newRow("ok long host") << "ok_link"
                                      << "www.odnoklassniki.ru/x"
                                      << "http://odnoklassniki.ru/x";
        QTest::newRow("fb full") << "fb_link"
                                 << "http://www.facebook.com/zuck and more"
                                 << "https://facebook.com/zuck";
        QTest::newRow("mail") << "mm_link"
                              << "https://my.mail.ru/mail/ivan/"
                              << "http://my.mail.ru/mail/ivan/";
        // The limit counts only the part after the host: 200 of the 250 letters remain, and the
        // host comes on top of that.
        QTest::newRow("cut at 200") << "tw_link"
                                    << "twitter.com/" + long250 << "https://twitter.com/" + long250.left(200);
        // Cutting at the question mark leaves nothing after the host. An address without a profile
        // is stored as empty, as in the next two rows.
        QTest::newRow("host then ?") << "yt_link"
                                     << "youtube.com/?v=1"
                                     << "";
        QTest::newRow("host then nothing") << "yt_link"
                                           << "youtube.com/"
                                           << "";
        QTest::newRow("host, no slash") << "vk_link"
                                        << "vk.com"
                                        << "";
        // A valid address of one network is refused in the field of another.
        QTest::newRow("other network") << "tw_link"
                                       << "https://vk.com/id1"
                                       << "";
        QTest::newRow("case matters") << "vk_link"
                                      << "VK.COM/id1"
                                      << "";
        // The free link is not normalised at all: the space, the umlaut and the existing %20 all
        // stay.
        QTest::newRow("free link as typed") << "any_link"
                                            << "my site/ä%20"
                                            << "my site/ä%20";
    }
    void normalize()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(SocialLinks::normalize(field, text), stored);
    }

    // The free link opens encoded, after the warning's OK, and only as an http or https
    // address; saved twice it stays as typed.
    void freeLink()
    {
        // Spaces and Cyrillic letters are percent-encoded as UTF-8, the marks that divide an
        // address (? = #) stay, and a percent sign that begins no escape becomes %25.
        QCOMPARE(SocialLinks::encodeAnyLink(QString::fromUtf8("http://site.example/a b/Привет?x=1#top%")),
                 QString("http://site.example/a%20b/%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82?x=1#top%25"));
        SocialLinks::AddLinks(other->id(), {{"any_link", "http://site.example/a b"}, {"vk_link", "vk.com/id1"}});
        SocialButtons buttons;
        buttons.setUser(other);
        // A link to a known network opens at once, already normalised, without a warning.
        QVERIFY(buttons.open("vk_link"));
        QCOMPARE(g_opened, QList<QUrl>{QUrl("https://vk.com/id1")});
        g_opened.clear();
        // True means the click was taken, not that the page is open: until OK is pressed only the
        // warning is shown, with the address as typed.
        QVERIFY(buttons.open("any_link"));
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(f.popupText(), QString("out: http://site.example/a b"));
        qobject_cast<PopUpSystem*>(popuper()->currentPopup())->okClick();
        QCOMPARE(g_opened, QList<QUrl>{QUrl("http://site.example/a%20b")});
        // This field was never filled, so there is nothing to open.
        QVERIFY(!buttons.open("ok_link"));

        // Two schemes other than http and https, and one address with no scheme at all; each must
        // be refused before any warning.
        for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "site.example/x"}) {
            SocialLinks::AddLinks(other->id(), {{"any_link", bad}});
            SocialButtons b;
            b.setUser(other);
            QVERIFY2(!b.open("any_link"), bad);
        }
        // Still only the one address opened after the warning above.
        QCOMPARE(g_opened.size(), 1);

        // The own page: unchanged, nothing goes; a change sends all seven as typed, twice alike.
        SocialLinks::AddLinks(f.zt->me->id(), {{"any_link", "http://site.example/a b"}, {"tw_link", "twitter.com/me"}});
        PageEditSocialLinks page;
        page.setLinks(SocialLinks::GetLinks(f.zt->me->id()));
        // The texts equal the loaded links, so saving is refused and no request is made.
        QVERIFY(!page.save());
        QVERIFY(nam->named("update_social_links").isEmpty());
        page.setText("tw_link", "twitter.com/me2");
        QVERIFY(page.save());
        page.setText("vk_link", "vk.com/new");
        // Saved again while the first request is still unanswered. The second request must carry
        // the earlier change too, as it sends all the fields.
        QVERIFY(page.save());
        const auto saves = nam->named("update_social_links");
        QCOMPARE(saves.size(), 2);
        for (const auto& s : saves) {
            QCOMPARE(s.var("any_link"), QString("http://site.example/a b"));
            QCOMPARE(s.var("ok_link"), QString(""));
            QCOMPARE(s.var("sid"), QString("sess-1"));
            // Asks whether the field is present at all, because an empty value and a missing one
            // would read the same through var().
            for (const QString& field : SocialLinks::fields())
                QVERIFY2(s.vars().hasQueryItem(field), qPrintable(field));
        }
        QCOMPARE(saves.at(1).var("tw_link"), QString("twitter.com/me2"));
        QCOMPARE(page.links()->any_link(), QString("http://site.example/a b"));
        // A save makes the current texts the new starting point, so a third save finds nothing
        // changed.
        QVERIFY(!page.save());
    }

    // One load per user per run; an import replaces the record; a failed load is asked again.
    void linksCache()
    {
        // The record is returned at once, still empty, and is filled in when the answer arrives.
        // Asking again in the meantime gives the same object and sends no second request.
        SocialLinks* first = SocialLinks::GetLinks(other->id());
        QCOMPARE(SocialLinks::GetLinks(other->id()), first);
        QCOMPARE(nam->named("get_social_links").size(), 1);
        QCOMPARE(nam->pending("get_social_links").var("uid"), other->id());
        // The JSON escapes its slashes. Loaded links are normalised like typed ones: "m." and the
        // query go.
        QVERIFY(nam->answer("get_social_links", "{\"vk_link\":\"https:\\/\\/m.vk.com/a?b\",\"ok_link\":\"\"}"));
        QTRY_COMPARE(first->vk_link(), QString("https://vk.com/a"));
        QCOMPARE(first->ok_link(), QString());
        // The import carries the links as JSON text inside a string field, not as a nested map.
        other->importFromGAE({{"uid", other->id()}, {"socialLinks", R"({"tw_link":"twitter.com/x"})"}});
        SocialLinks* imported = SocialLinks::GetLinks(other->id());
        // The import makes a new record instead of changing the old one. Whoever still holds the
        // old pointer can go on reading it, as the check of its link below shows.
        QVERIFY(imported != first);
        QCOMPARE(imported->tw_link(), QString("https://twitter.com/x"));
        QCOMPARE(first->vk_link(), QString("https://vk.com/a"));
        QCOMPARE(nam->named("get_social_links").size(), 1);

        const QString third = SessionFixture::uid(3);
        SocialLinks::GetLinks(third);
        // Valid JSON but not an object, which counts as a failed load.
        QVERIFY(nam->answer("get_social_links", R"(["not", "an object"])"));
        // Each try calls GetLinks() first, and that call is what asks again once the failure has
        // been handled. Three requests in all: one for the other user and two for this one.
        QTRY_VERIFY(SocialLinks::GetLinks(third) != nullptr && nam->named("get_social_links").size() == 3);
    }

    // The place link and the platform profile.
    void detailsAddresses()
    {
        AppSettings::get().geoMapSite = "https://geo.example/";
        AppSettings::get().mapsSite = "https://maps.example/";
        AppSettings::get().platformSite = "https://platform.example/";
        // Country 643 is looked up under the text "co643", which gives the name in the address.
        other->setCountry(643);
        QCOMPARE(PopUpUserInfo::placeUrl(other).toString(), QString("https://maps.example/maps/place/Russia"));
        // Once a city is known it wins over the country, and the link goes to the other site with
        // the city's id.
        other->setCity(524901);
        QCOMPARE(PopUpUserInfo::placeUrl(other).toString(), QString("https://geo.example/map?id=524901"));
        // The slashes must be encoded as %2F, so that the id stays a single part of the path and
        // cannot lead to another page.
        other->setZelvara_id("77/../x");
        auto* info = new PopUpUserInfo(popuper());
        info->setUserObject(other);
        popuper()->show(info);
        info->platformProfile();
        QCOMPARE(g_opened, QList<QUrl>{QUrl("https://platform.example/profile/77%2F..%2Fx")});
        QString copied;
        SocialHooks::get().copyText = [&copied](const QString& t) { copied = t; };
        info->copyId();
        QCOMPARE(copied, other->id());
    }

    // Every click on an anonymous user opens the offer; no card shows one.
    // A reveal answered 1 asks for coins and the nick stays hidden; answered with the two
    // records it shows them, and the nick shows until the server marks the user again.
    void anonymous()
    {
        other->importFromFMS({{"id", other->id()}, {"isAnonim", true}}, false);
        PopUpNavigator::showChatUserActions(other);
        QCOMPARE(shownName(), QString("PopUpShowAnonim"));
        // An unrelated popup is on top now; a click on the user must still bring the offer in
        // front of it.
        f.zt->showSystemPopUp("open");
        PopUpNavigator::showChatUserActions(other);
        QCOMPARE(shownName(), QString("PopUpShowAnonim"));
        popuper()->hideAll();
        // The card's own entry point refuses an anonymous user and shows nothing, not even the
        // offer.
        PopUpNavigator::showUserActions(other);
        QCOMPARE(shownName(), QString("none"));

        // One object bound to the user for the whole test, so the checks below also prove that its
        // nick follows each later change.
        UserNickLogic nick;
        nick.setUser(other);
        QCOMPARE(nick.nick(), QString("somebody"));
        PopUpNavigator::showChatUserActions(other);
        auto* offer = qobject_cast<PopUpShowAnonim*>(popuper()->currentPopup());
        QVERIFY(offer);
        offer->reveal();
        // The offer closes as soon as the request is sent and does not wait for the answer.
        QCOMPARE(shownName(), QString("none"));
        auto calls = f.chat->callsNamed("showAnonim");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().args, QVariantList{other->id()});
        // Refused for lack of coins: a message appears and the user stays hidden.
        calls.first().onResult(1);
        QCOMPARE(f.popupText(), QString("no coins"));
        QCOMPARE(nick.nick(), QString("somebody"));
        popuper()->hideAll();

        PopUpNavigator::showChatUserActions(other);
        qobject_cast<PopUpShowAnonim*>(popuper()->currentPopup())->reveal();
        // The id of the account behind the anonymous user, different from the id seen in the chat.
        const QString base = SessionFixture::uid(5);
        // The first, refused call is still in the list, so the answer has to go to the last one.
        f.chat->callsNamed("showAnonim")
            .last()
            .onResult(QVariantMap{{"user", QVariantMap{{"id", other->id()}, {"isAnonim", true}}},
                                  {"baseUser", QVariantMap{{"id", base}, {"isAnonim", false}}}});
        auto* info = qobject_cast<PopUpUserAnonimInfo*>(popuper()->currentPopup());
        QVERIFY(info);
        QCOMPARE(info->user(), other);
        // Compares pointers: the popup must hold the pool's own object for that id, not a copy
        // that would miss later updates.
        QCOMPARE(info->baseUser(), PoolUsers::getUserById(base));
        // The answer itself still says the user is anonymous, yet after the reveal the user counts
        // as known and the nick is shown.
        QVERIFY(!other->isAnonim());
        QCOMPARE(nick.nick(), QString("Other"));
        // A new mark from the server ends the reveal, and the nick is hidden again without another
        // click.
        other->importFromFMS({{"id", other->id()}, {"isAnonim", true}}, false);
        QCOMPARE(nick.nick(), QString("somebody"));
    }
};

// Provides main() and runs the slots above. The .moc include has to follow because the classes
// with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestUserCard)
#include "test_user_card.moc"
