// The elections, the win popups, the tops popup, the weekly tops and the legions rating over
// a scripted chat link, directory and cloud API, in virtual time.

#include "../session/sessionfixture.h"

#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "layout/legions/legionmodel.h"
#include "layout/queen/queen.h"
#include "layout/queen/queencallbacks.h"
#include "layout/queen/tops.h"
#include "platform/clock/timers.h"
#include "platform/web/webplatform.h"
#include "support/scriptednam.h"
#include "translator/callbackrouter.h"
#include "translator/qntallymere.h"
#include "user/poolusers.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>
#include <memory>

// Each test drives one SessionFixture that init() builds and cleanup() takes down. The usual path
// is a call on a box or popup, a request recorded by f.chat or nam, then a scripted reply handed
// back by the test. Nothing is answered by itself, so a state that depends on a reply stays
// pending until the test supplies it.
class TestQueen : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // JSONAPI is handed the raw pointer, so this object has to outlive its registration; cleanup()
    // unregisters it before the reset.
    std::unique_ptr<ScriptedNam> nam;
    int guestPrompts = 0;
    // Filled in step with lineOptions by the addSystemMessage hook, so the same index in both
    // lists belongs to the same message.
    QStringList lines;
    QList<QVariant> lineOptions;

    ZTPopuper* popuper() const { return f.zt->popuper; }
    QueenCallbacks* callbacks() const
    {
        // The handler is found through one of its callback names instead of being built here, so
        // the tests call the instance the router uses. The cast gives null if another type is
        // registered under that name.
        return qobject_cast<QueenCallbacks*>(f.zt->connector->router()->handlerOf("onQueenWin"));
    }
    static QString uid(int n) { return SessionFixture::uid(n); }
    int callCount(const QString& name) const { return int(f.chat->callsNamed(name).size()); }
    // Replies to the newest call of that name only; earlier calls stay unanswered. A failed check
    // leaves this helper but not the test that called it, which then goes on and fails at a later
    // comparison.
    void answer(const QString& name, const QVariant& reply)
    {
        const auto calls = f.chat->callsNamed(name);
        QVERIFY(!calls.isEmpty());
        calls.last().onResult(reply);
    }
    // Answers the last list request and the directory's batch that its users wait for.
    void answerList(BoxQueen& box, const QVariantMap& reply)
    {
        const int before = box.provider().count();
        Q_UNUSED(before);
        answer("getQueenCandidates", reply);
        // Lets the batch of user requests go out before it is answered. It is less than a second,
        // so a countdown that has just been set to 60 still reads 60 afterwards.
        Timers::advance(600);
        f.answerDirectory();
    }
    // A candidate without own votes has no "myVotes" key at all, so the tests also cover how a row
    // reads its absence.
    static QVariantMap candidate(int n, int bank, int mine = 0)
    {
        QVariantMap c{{"user", uid(n)}, {"bank", bank}};
        if (mine)
            c.insert("myVotes", mine);
        return c;
    }
    // A negative total stands for the sum of the banks: candidates with 100 and 40 give a
    // totalMoney of 140. The candidates keep the order they are passed in, so a test can send them
    // unsorted.
    static QVariantMap listReply(const QVariantList& candidates, int seconds = 300, int total = -1)
    {
        int sum = 0;
        for (const QVariant& c : candidates)
            sum += c.toMap().value("bank").toInt();
        return {{"maxStake", 20000}, {"seconds", seconds}, {"totalMoney", total < 0 ? sum : total}, {"candidates", candidates}};
    }
    // Keeps the list's own order, so comparing the result checks sorting as well as membership. It
    // serves both an election box and a win popup.
    static QStringList ids(CandidateList& list)
    {
        QStringList out;
        for (auto* c : list.list())
            out << c->userId();
        return out;
    }

private slots:
    void init()
    {
        f.setUp();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(uid(1), 1000);
        // topsPopupTabs expects this value back as the "inst" variable of the weekly tops request.
        f.zt->config->setInstId("s2");
        guestPrompts = 0;
        lines.clear();
        lineOptions.clear();
        // Guest prompts are counted instead of shown; stakeCodes reads the counter for the code
        // that leads to one.
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        AppHooks::get().addSystemMessage = [this](const QString& text, QObject*, QObject*, QObject*, const QVariant& o) {
            lines << text;
            lineOptions << o;
            return true;
        };
        // Short texts stand in for the real ones so that tests can compare what is displayed. In
        // the weekly line {0} is filled while the line is built, but the %...% names stay in the
        // text and are matched by keys in the message options.
        Str::setBundle("en", {{"counting_votes", "counting"},
                              {"please_wait", "wait"},
                              {"before_the_coronation_time", "until"},
                              {"this_candidate_collected_maximum_of_bets", "full"},
                              {"wagering_possible_if_more_reputation", "reputation"},
                              {"voting_not_allowed", "closed"},
                              {"cat", "a cat"},
                              {"many_coin", "coins"},
                              {"weekly_top_results", "tops {0}: %buy_money% %ban_out%"},
                              {"achiev_buy_money", "{0} spent"}});
        Str::setLocaleChain({"en"});
        // The selected tab is shared by all tops popups and would survive from one test to the
        // next. Without this, topsPopupTabs could not expect a first popup to open on "queen".
        TabLineState::resetShared();
    }
    // The order matters: popups go while the session they belong to still exists, and JSONAPI lets
    // go of the network before nam is destroyed, so it never holds a dangling pointer. The event
    // sink is cleared because stakeCodes installs a lambda that refers to a local list of its own.
    void cleanup()
    {
        popuper()->hideAll();
        f.tearDown();
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        Statistic::eventSink = {};
    }

    // Stars depend on the number of candidates as well as on the rank: second place gets 3 stars
    // among two or three candidates, but 4 among four, five or ten.
    void starsTable_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("stars");
        QTest::newRow("1") << 1 << QList<int>{5};
        QTest::newRow("2") << 2 << QList<int>{5, 3};
        QTest::newRow("3") << 3 << QList<int>{5, 3, 2};
        QTest::newRow("4") << 4 << QList<int>{5, 4, 3, 2};
        QTest::newRow("5") << 5 << QList<int>{5, 4, 3, 2, 1};
        QTest::newRow("10") << 10 << QList<int>{5, 4, 4, 3, 3, 3, 2, 2, 1, 1};
    }
    // The stars as a reply assigns them, highest bank first whatever the reply's order.
    void starsTable()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, stars);
        BoxQueen box(true);
        box.loadData();
        QVariantList candidates;
        // Banks rise with the index, so the reply arrives in the reverse of the expected order.
        // With ten candidates uid(10) has 100 and uid(19) has 1000, and uid(19) must come out
        // first.
        for (int i = 0; i < count; ++i)
            candidates << candidate(10 + i, 100 * (i + 1));
        answerList(box, listReply(candidates));
        QTRY_COMPARE(box.state(), QString("normal"));
        QList<int> got;
        // Starts at the highest int so that the first row passes; from then on each row may only
        // equal or fall below the one before it.
        int lastVotes = INT_MAX;
        for (auto* c : box.provider().list()) {
            got << c->stars();
            QVERIFY(c->votes() <= lastVotes);
            lastVotes = c->votes();
        }
        QCOMPARE(got, stars);
        QCOMPARE(box.provider().first()->userId(), uid(10 + count - 1));
        QCOMPARE(f.chat->callsNamed("getQueenCandidates").last().args, QVariantList{false}); // the queen's election
    }

    // From 60: reloads at 50, 25 and 0, then every second until a positive count comes.
    void countdownReloads()
    {
        // The constructor's flag is true for the queen's election while the chat request's flag is
        // true for the king's, so the value is inverted on its way out.
        BoxQueen box(false);
        QCOMPARE(box.coronationTime(), QString("counting"));
        box.loadData();
        QCOMPARE(f.chat->callsNamed("getQueenCandidates").last().args, QVariantList{true}); // the king's
        Timers::advance(1000);
        QCOMPARE(callCount("getQueenCandidates"), 2); // no reply yet: every second
        answerList(box, listReply({}, 60));
        QTRY_COMPARE(box.state(), QString("normal"));
        QCOMPARE(box.seconds(), 60);
        const int start = callCount("getQueenCandidates");
        Timers::advance(9000);
        QCOMPARE(box.seconds(), 51);
        QCOMPARE(callCount("getQueenCandidates"), start);
        Timers::advance(1000);
        QCOMPARE(callCount("getQueenCandidates"), start + 1); // 50
        // Going from 50 down to 25 costs exactly one request: the reloads are tied to certain
        // counts, not to a steady interval.
        Timers::advance(25000);
        QCOMPARE(box.seconds(), 25);
        QCOMPARE(callCount("getQueenCandidates"), start + 2);
        Timers::advance(25000);
        QCOMPARE(box.seconds(), 0);
        QCOMPARE(callCount("getQueenCandidates"), start + 3);
        QCOMPARE(box.coronationTime(), QString("counting"));
        QCOMPARE(box.coronationTimeDescr(), QString("wait"));
        // Three seconds spent at zero bring three more requests, from start + 3 to start + 6,
        // because no reply has given a new count yet.
        Timers::advance(3000);
        QCOMPARE(callCount("getQueenCandidates"), start + 6);
        // A positive count ends the polling at zero and switches the description back. The
        // comparison is loose since virtual time moves on while the reply is being delivered.
        answerList(box, listReply({}, 3600));
        QVERIFY(box.seconds() > 3590);
        QCOMPARE(box.coronationTimeDescr(), QString("until"));
        const int settled = callCount("getQueenCandidates");
        Timers::advance(5000);
        QCOMPARE(callCount("getQueenCandidates"), settled);
        // The box is still alive after this call, so the silent minute that follows shows that its
        // timer was stopped, not merely destroyed.
        box.onRemove();
        QVERIFY(!box.timerRunning());
        Timers::advance(60000);
        QCOMPARE(callCount("getQueenCandidates"), settled);
    }

    void replyWithoutQueenKeepsTheRuler()
    {
        BoxQueen box(true);
        box.loadData();
        QVariantMap reply = listReply({});
        reply.insert("queen", QVariantMap{{"id", uid(5)}, {"nick", "Q"}});
        answerList(box, reply);
        QTRY_VERIFY(box.queen());
        QCOMPARE(box.queen()->id(), uid(5));
        // The second reply has no "queen" key. That means nothing changed, not that the throne is
        // empty, so the ruler from the first reply has to stay.
        box.loadData();
        answerList(box, listReply({}));
        QCOMPARE(box.queen()->id(), uid(5));
    }

    // Pushes patch the list between replies: a stake push re-sorts and asks again, a removal does not.
    void stakeAndRemovalPushes()
    {
        BoxQueen box(true);
        box.loadData();
        answerList(box, listReply({candidate(2, 100), candidate(3, 40)}));
        QTRY_COMPARE(box.provider().count(), 2);
        QCOMPARE(box.totalMoney(), 140);
        int asked = callCount("getQueenCandidates");

        // The first argument is the candidate's whole bank after the stake, not the amount added,
        // so the total moves by the difference. For a newcomer that is 0 to 30, and the total goes
        // from 140 to 170.
        box.addQueenStake(30, uid(4), QVariantMap{{"id", uid(4)}, {"nick", "New"}});
        QCOMPARE(ids(box.provider()), (QStringList{uid(2), uid(3), uid(4)}));
        // A row added by a push starts with one star, although a reply would give 2 to the third
        // of three candidates. The list requested after the push is what can bring the final
        // stars.
        QCOMPARE(box.provider().last()->stars(), 1);
        QCOMPARE(box.provider().last()->votes(), 30);
        QCOMPARE(box.totalMoney(), 170);
        QCOMPARE(callCount("getQueenCandidates"), ++asked);

        // The total grows by 50 here, not by 150. The user data may be empty because the candidate
        // already has a row.
        box.addQueenStake(150, uid(2), {});
        QCOMPARE(box.totalMoney(), 220); // 100 -> 150
        box.addQueenStake(160, uid(3), {});
        QCOMPARE(box.totalMoney(), 340); // 40 -> 160, now first
        QCOMPARE(ids(box.provider()), (QStringList{uid(3), uid(2), uid(4)}));
        asked += 2;
        QCOMPARE(callCount("getQueenCandidates"), asked);

        // Without a row and without user data nothing can be patched: the list and the total stay
        // as they were, and only the new list request remains.
        box.addQueenStake(500, uid(9), {}); // nobody we list
        QCOMPARE(box.totalMoney(), 340);
        QCOMPARE(box.provider().count(), 3);
        QCOMPARE(callCount("getQueenCandidates"), ++asked);

        // The removed row takes its current bank out of the total: 340 - 150 = 190. Removing an id
        // that is not listed, as below, subtracts nothing.
        box.removeQueenCandidate(uid(2));
        QCOMPARE(box.totalMoney(), 190);
        QCOMPARE(ids(box.provider()), (QStringList{uid(3), uid(4)}));
        QCOMPARE(callCount("getQueenCandidates"), asked);
        box.removeQueenCandidate(uid(9));
        QCOMPARE(box.totalMoney(), 190);
    }

    void votesText()
    {
        // The second number is the user's own votes and is left out when it is zero.
        QCOMPARE(ZTQueenCandidateModel::getVotesText(120, 0), QString("120"));
        QCOMPARE(ZTQueenCandidateModel::getVotesText(121, 1), QString("121 / 1"));
        BoxQueen box(true);
        box.loadData();
        answerList(box, listReply({candidate(2, 7)}));
        QTRY_COMPARE(box.provider().count(), 1);
        ZTQueenCandidateModel* row = box.provider().first();
        QCOMPARE(row->votesText(), QString("7"));
        QSignalSpy changed(row, &ZTQueenCandidateModel::votesTextChanged);
        // Sending the vote leaves the decision to the reply. Code 0 raises both the bank and the
        // user's own votes in the row, so 7 becomes "8 / 1".
        box.vote(row);
        QCOMPARE(f.chat->callsNamed("makeRoyalStake").last().args, (QVariantList{uid(2), false}));
        answer("makeRoyalStake", 0);
        QCOMPARE(row->votesText(), QString("8 / 1"));
        QVERIFY(changed.count() > 0);
        box.vote(row);
        answer("makeRoyalStake", 0);
        QCOMPARE(row->votesText(), QString("9 / 2"));
        QCOMPARE(box.totalMoney(), 7); // the total waits for the push
        // A refused vote must leave the row as it was, at "9 / 2"; only the popup tells the user
        // why.
        box.vote(row);
        answer("makeRoyalStake", 2);
        QCOMPARE(row->votesText(), QString("9 / 2"));
        QCOMPARE(f.popupText(), QString("full"));
    }

    // An empty "shown" means that no popup is expected. Code 47 stands for codes the box has no
    // case for, and they take the same path as code 0. "guest" is not a text but a marker for the
    // guest prompt.
    void stakeCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("coins") << 1 << "not_enough_coins"; // the popup's default text
        QTest::newRow("cap") << 2 << "full";
        QTest::newRow("reputation") << 3 << "reputation";
        QTest::newRow("guest") << 8 << "guest";
        QTest::newRow("counting") << 10 << "closed";
        QTest::newRow("other") << 0 << "";
        QTest::newRow("unlisted") << 47 << "";
    }
    // The participate button: a refusal shows its popup; anything else reloads and is reported.
    void stakeCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        QList<QStringList> events;
        // The lambda writes into a local list of this test, so it must not stay installed once the
        // test has ended; cleanup() removes it.
        Statistic::eventSink = [&events](const QString& category, const QString& action, const QString& label,
                                         double value, const QVariant&) {
            events << QStringList{category, action, label, QString::number(value)};
        };
        BoxQueen box(true);
        box.loadData();
        const int asked = callCount("getQueenCandidates");
        // This sets the flag expected in the stake below. It is true although the box is the
        // queen's, whereas vote() in a queen's box sends false.
        f.zt->me->setSex(true);
        box.participate();
        QCOMPARE(f.chat->callsNamed("makeRoyalStake").last().args, (QVariantList{uid(1), true}));
        answer("makeRoyalStake", code);
        if (shown.isEmpty()) {
            QCOMPARE(callCount("getQueenCandidates"), asked + 1);
            QCOMPARE(events, (QList<QStringList>{{"coins_spent", "competition_queen", "stake", "500"}}));
            QVERIFY(!popuper()->currentPopup());
        } else {
            QCOMPARE(callCount("getQueenCandidates"), asked);
            QVERIFY(events.isEmpty());
            // The guest prompt has no popup text to read, so exactly one prompt is turned into the
            // word "guest". No prompt, or two, gives an empty string and fails the comparison.
            QCOMPARE(shown == "guest" ? (guestPrompts == 1 ? QString("guest") : QString()) : f.popupText(), shown);
        }
    }

    // Sponsors may come as a list or as a map keyed by user id, and both must end up in the same
    // order. The banks 10, 50 and 20 put uid(3) first, then uid(4), then uid(2).
    void winPopups_data()
    {
        QTest::addColumn<bool>("king");
        QTest::addColumn<QVariant>("sponsors");
        QTest::addColumn<QStringList>("order");
        const QVariantMap a = candidate(2, 10), b = candidate(3, 50), c = candidate(4, 20);
        QTest::newRow("king, a list") << true << QVariant(QVariantList{a, b, c}) << QStringList{uid(3), uid(4), uid(2)};
        QTest::newRow("queen, a map") << false << QVariant(QVariantMap{{uid(2), a}, {uid(3), b}, {uid(4), c}})
                                      << QStringList{uid(3), uid(4), uid(2)};
        QTest::newRow("none") << false << QVariant(QVariantList{}) << QStringList{};
    }
    // The winner is crowned before the popup goes, in his own election only.
    void winPopups()
    {
        QFETCH(bool, king);
        QFETCH(QVariant, sponsors);
        QFETCH(QStringList, order);
        // The queen comes first and the king second. Both seats are filled beforehand so that the
        // checks can tell the changed one from the one that must keep its ruler.
        ServerState::instance()->setRoles(uid(7), uid(8), {});
        PoolUsers::getUserById(uid(6))->setNick("Winner");
        callbacks()->onQueenWin(uid(6), sponsors, 1500, 30, king);
        QCOMPARE(ServerState::instance()->kingId(), king ? uid(6) : uid(8));
        QCOMPARE(ServerState::instance()->queenId(), king ? uid(7) : uid(6));
        auto* popup = qobject_cast<ZTPopUpWinBase*>(popuper()->currentPopup());
        QVERIFY(popup);
        QCOMPARE(popup->isKing(), king);
        QCOMPARE(QString(popup->metaObject()->className()), QString(king ? "ZTPopUpKingWin" : "ZTPopUpQueenWin"));
        // The popup holds the very user object from the pool, not a copy, which is why the nick
        // set above shows up in it.
        QCOMPARE(popup->queen(), PoolUsers::getUserById(uid(6)));
        QCOMPARE(popup->queen()->nick(), QString("Winner"));
        QCOMPARE(popup->prize, 1500);
        QCOMPARE(popup->fame, 30);
        QCOMPARE(ids(popup->provider()), order);
        // The rules open on top and the win popup is only parked. After hide() the same object
        // must be current again, hence the pointer comparison.
        popup->openRules();
        QVERIFY(qobject_cast<ZTPopUpQueenRulers*>(popuper()->currentPopup()));
        popuper()->hide();
        QCOMPARE(popuper()->currentPopup(), popup);
    }

    // The bar's choice is one for the run; leaving an election stops its countdown.
    void topsPopupTabs()
    {
        auto* tops = new PopUpTopUsers(popuper());
        popuper()->show(tops);
        QCOMPARE(tops->state(), QString("queen"));
        QVERIFY(tops->queenBox());
        QVERIFY(tops->helpVisible());
        // Showing the popup is enough to start the first request; no tab has to be clicked.
        QCOMPARE(callCount("getQueenCandidates"), 1);
        tops->bar()->setSelected("king");
        QVERIFY(!tops->queenBox()->timerRunning());
        QVERIFY(tops->kingBox()->timerRunning());
        QVERIFY(tops->helpVisible());
        // Coming back to a tab starts its countdown again and asks for a fresh list, as the king's
        // box shows below with exactly one more request.
        tops->bar()->setSelected("queen");
        QVERIFY(!tops->kingBox()->timerRunning());
        const int asked = callCount("getQueenCandidates");
        tops->bar()->setSelected("king");
        QVERIFY(tops->kingBox()->timerRunning());
        QCOMPARE(callCount("getQueenCandidates"), asked + 1);
        QCOMPARE(f.chat->callsNamed("getQueenCandidates").last().args, QVariantList{true});
        tops->bar()->setSelected("users");
        QVERIFY(!tops->helpVisible());
        QVERIFY(tops->userPage());
        QCOMPARE(nam->named("get_weekly_top").size(), 1);
        QCOMPARE(nam->pending("get_weekly_top").var("inst"), QString("s2"));
        tops->bar()->setSelected("legions");
        QVERIFY(!tops->helpVisible());
        QCOMPARE(callCount("getLegions"), 1);
        tops->hide();
        // The next popup opens where the last one was left.
        auto* next = new PopUpTopUsers(popuper());
        popuper()->show(next);
        QCOMPARE(next->state(), QString("legions"));
        next->bar()->setSelected("users");
        // The choice of tab is shared, but the pages are not: the new popup makes its own users
        // page, which has to load the tops a second time.
        QCOMPARE(nam->named("get_weekly_top").size(), 2);
        next->bar()->setSelected("queen");
        QVERIFY(next->queenBox()->timerRunning());
        // Parked, the countdown goes on; closed, it stops.
        popuper()->show(new ZTPopUpQueenRulers(popuper()));
        QVERIFY(next->queenBox()->timerRunning());
        popuper()->hideAll();
        QVERIFY(!next->isShown());
    }

    void topsWaitForOwnId()
    {
        // Without an own id the queen's box is made but its request is held back. Setting the id
        // must release the request by itself, with no further call on the popup.
        f.zt->me->setId(QString());
        auto* tops = new PopUpTopUsers(popuper());
        popuper()->show(tops);
        QVERIFY(tops->queenBox());
        QCOMPARE(callCount("getQueenCandidates"), 0);
        f.zt->me->setId(uid(1));
        QCOMPARE(callCount("getQueenCandidates"), 1);
    }

    // Pushes reach a box only when it was made and the popup is on top.
    void pushesReachShownBoxes()
    {
        callbacks()->onAddQueenStake(30, uid(4), uid(4), false); // no popup: nothing
        auto* tops = new PopUpTopUsers(popuper());
        popuper()->show(tops);
        answerList(*tops->queenBox(), listReply({candidate(2, 100)}));
        QTRY_COMPARE(tops->queenBox()->provider().count(), 1);
        // The last argument picks the election, true for the king's. A push for a box that was
        // never made is dropped and must not create it.
        callbacks()->onAddQueenStake(30, uid(4), uid(4), true); // the king box was never made
        QVERIFY(!tops->kingBox());
        callbacks()->onAddQueenStake(30, uid(4), uid(4), false);
        QCOMPARE(tops->queenBox()->provider().count(), 2);
        callbacks()->onRemoveQueenCandidate(uid(4), false);
        QCOMPARE(tops->queenBox()->provider().count(), 1);
        // The rules popup now covers the tops. The add and the removal that follow would cancel
        // out in the count, so the id of the remaining row is checked too: it must still be
        // uid(2), not uid(5).
        popuper()->show(new ZTPopUpQueenRulers(popuper()));
        callbacks()->onAddQueenStake(30, uid(5), uid(5), false);
        callbacks()->onRemoveQueenCandidate(uid(2), false);
        QCOMPARE(tops->queenBox()->provider().count(), 1);
        QCOMPARE(tops->queenBox()->provider().first()->userId(), uid(2));
    }

    void helpLinkOnlyToAllowedHosts()
    {
        // The opener below captures nothing, so the list it writes to needs static storage. Static
        // data outlives a run of the test, hence the clear.
        static QList<QUrl> opened;
        opened.clear();
        WebPlatform::setBrowserOpener([](const QUrl& url) {
            opened << url;
            return true;
        });
        const QString saved = AppSettings::get().helpDesk;
        PopUpTopUsers tops;
        tops.openHelp();
        AppSettings::get().helpDesk = "https://elsewhere.example/";
        tops.openHelp();
        AppSettings::get().helpDesk = "file:///etc/";
        tops.openHelp();
        // The settings are shared by the whole process. They are put back before the comparison
        // because a failing QCOMPARE returns at once.
        AppSettings::get().helpDesk = saved;
        WebPlatform::setBrowserOpener(nullptr);
        // Three calls were made but only the one with the configured help desk opens a page; the
        // other host and the file URL must leave no entry.
        QCOMPARE(opened, QList<QUrl>{QUrl(saved + "support/solutions/articles/1000176216--")});
    }

    void weeklyTopsFill()
    {
        RatingUsers page;
        page.loadData();
        // Each top arrives under its name plus "Top", as a map from user id to value. Being a map
        // it carries no ranking, so the page has to sort: 5, 12, 7 become 12, 7, 5.
        const QJsonObject top{{"buy_moneyTop", QJsonObject{{uid(2), 5}, {uid(3), 12}, {uid(4), 7}}}};
        QVERIFY(nam->answer("get_weekly_top", QJsonDocument(top).toJson()));
        Timers::advance(600);
        f.answerDirectory();
        QTRY_COMPARE(page.state(), QString("normal"));
        WeeklyTopRows* rows = page.rows("buy_money");
        QCOMPARE(rows->count(), 3);
        QCOMPARE(rows->at(0)->user()->id(), uid(3));
        QCOMPARE(rows->at(0)->value, QString("12 spent"));
        QCOMPARE(rows->at(1)->idx, 7.0);
        QCOMPARE(rows->at(2)->idx, 5.0);
        // A top that is missing from the reply still has a rows object, only an empty one.
        QCOMPARE(page.rows("ban_out")->count(), 0);
        QVERIFY(!page.txtTimeLeft().isEmpty());
    }

    // The week ends at Monday 00:00 Moscow time. From Tuesday 10:00 that is 134 hours, or 482400
    // seconds; ten minutes into Monday leaves 604800 - 600 = 604200. At Sunday 23:30 the expected
    // value is a full hour, not the 1800 seconds to midnight. The text names two units and drops
    // the rest, so 6 days, 23 hours and 50 minutes loses its minutes.
    void timeLeft_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        const QTimeZone moscow("Europe/Moscow");
        QTest::newRow("Tuesday 10:00") << QDateTime(QDate(2026, 12, 22), QTime(10, 0), moscow) << 482400 << "5 days 14 hours";
        QTest::newRow("Monday 00:10") << QDateTime(QDate(2026, 12, 21), QTime(0, 10), moscow) << 604200 << "6 days 23 hours";
        QTest::newRow("Sunday 23:30") << QDateTime(QDate(2026, 12, 27), QTime(23, 30), moscow) << 3600 << "1 hour 0 minutes";
    }
    // In the service's zone by the server's clock, whatever the machine's zone.
    void timeLeft()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(RatingUsers::secondsToClose(now), seconds);
        const QByteArray savedTz = qgetenv("TZ");
        // The machine is moved to a distant zone, so the variant without arguments can only match
        // if it uses the service's zone and the server's clock.
        qputenv("TZ", "America/Los_Angeles");
        AppSettings::get().serviceTimeZone = "Europe/Moscow";
        ServerState::instance()->setServerTime(now.toMSecsSinceEpoch());
        QCOMPARE(RatingUsers::secondsToClose(), seconds);
        // A variable that was not set has to be removed again; an empty TZ is not the same as
        // none.
        if (savedTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedTz);
        QCOMPARE(TimeUtils::getTimeStrRod(seconds), text);
    }

    // By fame once the records come; a record not yet loaded counts as 0.
    void legionsRating()
    {
        RatingLegions rating;
        rating.loadData();
        // The list carries ids only. Each legion's record is then requested separately, so the
        // rating is already "normal" with three rows while all three records are still open.
        answer("getLegions",
               QVariantList{QVariantMap{{"id", uid(21)}}, QVariantMap{{"id", uid(22)}}, QVariantMap{{"id", uid(23)}}});
        QCOMPARE(rating.state(), QString("normal"));
        QCOMPARE(rating.count(), 3);
        QTRY_COMPARE(nam->openCount("get_studio"), 3);
        const auto requests = nam->named("get_studio");
        QMap<QString, int> fames{{uid(21), 10}, {uid(22), 300}, {uid(23), 40}};
        ScriptedNam::Request late;
        for (const auto& r : requests) {
            // The record with the highest fame is the one held back. Until it comes, uid(22)
            // counts as 0 and the order is 40, 10, 0; with its 300 it must jump from last to
            // first.
            if (r.var("studio_id") == uid(22)) {
                late = r; // not yet loaded
                continue;
            }
            const QJsonObject record{{"title", "L"}, {"fame", fames.value(r.var("studio_id"))}};
            QVERIFY(r.reply->answer(QJsonDocument(record).toJson()));
        }
        QTRY_COMPARE(rating.legionAt(0)->id(), uid(23));
        QCOMPARE(rating.legionAt(1)->id(), uid(21));
        QCOMPARE(rating.legionAt(2)->id(), uid(22));
        QVERIFY(late.reply->answer(QJsonDocument(QJsonObject{{"title", "L"}, {"fame", 300}}).toJson()));
        QTRY_COMPARE(rating.legionAt(0)->id(), uid(22));
        QCOMPARE(rating.legionAt(1)->id(), uid(23));
        rating.loadData();
        QCOMPARE(callCount("getLegions"), 2);
        // An empty reply is a valid answer: the old rows go, and the rating does not stay in
        // loading.
        answer("getLegions", QVariantList{});
        QCOMPARE(rating.count(), 0);
        QCOMPARE(rating.state(), QString("normal"));
    }

    void weeklyResultsLine()
    {
        // With "none" for each top there is no user to load, so the line is written at once and
        // the directory is not asked. The options hold a plain text in place of a winner.
        callbacks()->weeklyTopResults(QVariantMap{{"buy_money", "none"}, {"ban_out", "none"}});
        QCOMPARE(lines, QStringList{"tops 50 000 coins: %buy_money% %ban_out%"});
        QCOMPARE(lineOptions.last().toMap().value("buy_money").toString(), QString("a cat"));
        QVERIFY(f.directory->callsNamed("loadUsers").isEmpty());

        lines.clear();
        // One real winner is enough to hold back the whole line until his record is there.
        callbacks()->weeklyTopResults(QVariantMap{{"buy_money", uid(30)}, {"ban_out", "none"}});
        QVERIFY(lines.isEmpty()); // the winner loads first
        Timers::advance(600);
        f.answerDirectory({{uid(30), {{"nick", "Champ"}}}});
        QTRY_COMPARE(lines.size(), 1);
        // For a real winner the option holds the user object itself, where "none" gave a text.
        auto* winner = qobject_cast<ZTUser*>(lineOptions.last().toMap().value("buy_money").value<QObject*>());
        QVERIFY(winner);
        QCOMPARE(winner->nick(), QString("Champ"));
    }
};

QTEST_MAIN(TestQueen)
#include "test_queen.moc"
