// Legions over a scripted chat link and cloud API: the record and its cache (one per id, the
// retry of a failed fetch, members added and removed, the shown page only), the server's
// legion pushes, the invitation's answers and closes, and the my-legion page's figures.

#include "legionsession.h"

#include "core/jsonapi.h"
#include "layout/display/prevloader.h"
#include "layout/legions/legioncallbacks.h"
#include "layout/legions/legions.h"
#include "layout/user/meuserinfo.h"
#include "platform/clock/timers.h"
#include "translator/callbackrouter.h"
#include "utils/str.h"

#include <QtTest>
#include <memory>

class TestLegions : public LegionSession
{
    Q_OBJECT
    int guestPrompts = 0;

    // One object handles the legion pushes, and looking it up under one push name gives access to
    // the others. Tests call its methods directly, as if the server had pushed.
    LegionCallbacks* callbacks() const
    {
        return qobject_cast<LegionCallbacks*>(f.zt->connector->router()->handlerOf("createLegion"));
    }
    static QVariantMap legionObject(int n) { return {{"id", SessionFixture::uid(n)}}; }
    static QVariantMap userObject(int n) { return {{"id", SessionFixture::uid(n)}, {"nick", QString("U%1").arg(n)}}; }
    // The own profile's legion page, shown.
    BoxLegions* showOwnProfilePage()
    {
        auto* p = new PopUpMeUserInfo(popuper());
        auto* page = new BoxLegions(p);
        // The profile must know its page, because a change of members reaches the page through the
        // popup currently shown.
        p->legions = page;
        popuper()->show(p);
        return page;
    }

private slots:
    void init()
    {
        startSession();
        guestPrompts = 0;
        // Counts the prompts a guest gets instead of a message, which replies with code 8 should
        // cause.
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        Str::setBundle("en", {{"your_studio_not_exist", "dissolved"},
                              {"invitation_rejected", "withdrawn"},
                              {"studio_not_exists", "no such legion"},
                              {"invite_to_band_not_valid", "invalid"},
                              {"reputation_should_be_more_than_p", "reputation above {0}"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Closing an open invitation calls the server, so popups have to go while the session
        // still stands.
        popuper()->hideAll();
        stopSession();
    }

    void recordIsOnePerIdAndFilledOnce()
    {
        LegionModel* a = LegionModel::createFromFMS(legionObject(5));
        // The push object and the lookup share one record per id, so pointers to it may be
        // compared and kept by several owners of the page data.
        QCOMPARE(LegionModel::loadFromGAE(SessionFixture::uid(5)), a);
        QCOMPARE(nam->named("get_studio").size(), 1);
        const auto req = nam->pending("get_studio");
        QCOMPARE(req.var("studio_id"), SessionFixture::uid(5));
        QCOMPARE(req.var("inst"), QString("s2"));
        // The level arrives as a number and is kept as text. The missing member list must read as
        // empty, not as an error.
        QVERIFY(nam->answer("get_studio", R"({"title":"Wolves","fame":7,"level":3,"text":"hi"})"));
        QTRY_VERIFY(a->loaded());
        QCOMPARE(a->title(), QString("Wolves"));
        QCOMPARE(a->level(), QString("3"));
        QCOMPARE(a->numUsers(), 0); // no "users"
        QVERIFY(a->users().isEmpty());
        LegionModel::loadFromGAE(a->id());
        QCOMPARE(nam->named("get_studio").size(), 1); // loaded: never again
    }

    // A fetch that failed every try, or was refused, is asked again at the next lookup.
    void failedFetchIsRetriedAtNextLookup()
    {
        LegionModel* a = LegionModel::loadFromGAE(SessionFixture::uid(5));
        // The first try and MAX_RETRIES repeats all fail. Moving the clock on after each failure
        // releases the next try.
        for (int i = 0; i <= JSONAPI::MAX_RETRIES; ++i) {
            QTRY_VERIFY(nam->openCount("get_studio") == 1);
            QVERIFY(nam->fail("get_studio"));
            Timers::advance(5000);
        }
        QTRY_COMPARE(nam->openCount("get_studio"), 0);
        // Giving up does not mark the record as loaded, so a plain lookup is enough to send a new
        // request.
        LegionModel::loadFromGAE(a->id());
        QCOMPARE(nam->openCount("get_studio"), 1);
        // An answer that carries an error counts as no answer: the record stays unloaded and the
        // next lookup asks once more.
        QVERIFY(nam->answer("get_studio", R"({"error":true})"));
        QTRY_COMPARE(nam->openCount("get_studio"), 0);
        QVERIFY(!a->loaded());
        LegionModel::loadFromGAE(a->id());
        // Members are the keys of the map, so "a" and "b" make 2 whether the value is true or 1.
        QVERIFY(nam->answer("get_studio", R"({"title":"T","users":{"a":true,"b":1}})"));
        QTRY_VERIFY(a->loaded());
        QCOMPARE(a->numUsers(), 2);
    }

    void membersChangeOnlyTheShownPage()
    {
        ZTUserMe* me = f.zt->me;
        me->setLegionId(SessionFixture::uid(1));
        LegionModel* l = LegionModel::loadFromGAE(me->legionId());
        l->fill({{"title", "Mine"}, {"users", QVariantMap{{SessionFixture::uid(1), true}}}});
        me->setLegion(l);
        BoxLegions* page = showOwnProfilePage();
        ZTUser* other = PoolUsers::getUserById(SessionFixture::uid(2));
        l->addUser(other);
        l->addUser(other); // already a member
        QCOMPARE(l->numUsers(), 2);
        // The record counts me and the new member, 2 in all. The page was never loaded, so it
        // lists only the one added while it was shown, and only once.
        QCOMPARE(page->provider().count(), 1);
        // Parked under a notice: no change reaches the page.
        callbacks()->inLegion(QVariant(legionObject(1)), QVariant(userObject(3)));
        // The push shows a notice over the profile. The record still takes the third member, while
        // the page keeps its single row.
        QCOMPARE(l->numUsers(), 3);
        QCOMPARE(page->provider().count(), 1);
        // Closing the notice makes the profile current again, so the removal below reaches its
        // page.
        popuper()->hide();
        l->removeUser(SessionFixture::uid(2));
        QCOMPARE(page->provider().count(), 0);
        QVERIFY(!page->isUsers());
        // My own leaving clears my legion and closes the profile.
        l->removeUser(SessionFixture::uid(1));
        QVERIFY(me->legionId().isEmpty());
        QVERIFY(!me->legion());
        QVERIFY(!popuper()->currentPopup());
    }

    void removeUserOfMineWithoutPage()
    {
        ZTUserMe* me = f.zt->me;
        me->setLegionId(SessionFixture::uid(4));
        // No popup is shown in this test: clearing my legion must work without a page to update.
        LegionModel* l = LegionModel::loadFromGAE(me->legionId());
        l->fill({{"users", QVariantMap{{SessionFixture::uid(1), true}}}});
        me->setLegion(l);
        // Removing an id that is not in the list changes neither the count nor my own membership.
        l->removeUser(SessionFixture::uid(9)); // not a member
        QCOMPARE(l->numUsers(), 1);
        l->removeUser(SessionFixture::uid(1));
        QVERIFY(me->legionId().isEmpty());
        QVERIFY(!me->legion());
    }

    void pushesWithoutALegionChangeNothing()
    {
        // The record exists under my own id but is not yet set as my legion, so the three pushes
        // below have nothing to apply to.
        LegionModel* l = LegionModel::loadFromGAE(SessionFixture::uid(1));
        callbacks()->updateLegionText(QVariant("text"));
        callbacks()->onChangeTitleLegion(QVariant("title"));
        callbacks()->onChangeEmblemaLegion(QVariant(QByteArray("png")));
        QVERIFY(l->text().isEmpty());
        QVERIFY(l->title().isEmpty());
        QVERIFY(!f.zt->emblemLoader->isCached(SessionFixture::uid(1)));
        // This push makes the legion mine, using the cached record and not a second one.
        callbacks()->createLegion(QVariant(legionObject(1)));
        QCOMPARE(f.zt->me->legionId(), SessionFixture::uid(1));
        QCOMPARE(f.zt->me->legion(), l);
        callbacks()->updateLegionText(QVariant("text"));
        callbacks()->onChangeTitleLegion(QVariant("title"));
        callbacks()->onChangeEmblemaLegion(QVariant(QByteArray("png")));
        QCOMPARE(l->text(), QString("text"));
        QCOMPARE(l->title(), QString("title"));
        // The emblem is stored under the legion's id. The bytes need not be a readable picture for
        // that.
        QVERIFY(f.zt->emblemLoader->isCached(SessionFixture::uid(1)));
    }

    void removeLegionClosesOnlyMyLegionsCard()
    {
        ZTUserMe* me = f.zt->me;
        me->setLegionId(SessionFixture::uid(1));
        auto* other = new PopUpLegionInfo(popuper());
        other->legion = LegionModel::loadFromGAE(SessionFixture::uid(7));
        popuper()->show(other);
        callbacks()->removeLegion(QVariant(legionObject(1)));
        QVERIFY(me->legionId().isEmpty());
        // The notice lies on top of the other legion's card, so it must be closed before the card
        // can be checked.
        QCOMPARE(f.popupText(), QString("dissolved"));
        popuper()->hide();
        QCOMPARE(popuper()->currentPopup(), other); // another legion's card stays
        popuper()->hideAll();
        // The first push cleared my legion id; without it the second would not find its card to be
        // mine.
        me->setLegionId(SessionFixture::uid(1));
        auto* mine = new PopUpLegionInfo(popuper());
        mine->legion = LegionModel::loadFromGAE(SessionFixture::uid(1));
        popuper()->show(mine);
        callbacks()->removeLegion(QVariant(legionObject(1)));
        popuper()->hide();
        // Once the notice is gone nothing is left, so the card beneath it was closed by the push
        // and not merely covered.
        QVERIFY(!popuper()->currentPopup());
    }

    // How each close of the invitation answers the server, and what ignoring does later.
    void invitationCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("cancels");
        // Joining is itself the answer, and a withdrawn invitation needs none. In the other rows
        // the server is told that the invitation is cancelled, exactly once.
        QTest::newRow("join") << "join" << 1 << 0;
        QTest::newRow("ignore") << "ignore" << 0 << 1;
        QTest::newRow("close") << "close" << 0 << 1;
        QTest::newRow("close all") << "hideAll" << 0 << 1;
        QTest::newRow("withdrawn") << "withdraw" << 0 << 0;
    }
    void invitationCloses()
    {
        QFETCH(QString, how);
        callbacks()->sendLegionInvite(QVariant(legionObject(5)));
        auto* invite = qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup());
        QVERIFY(invite);
        if (how == "join")
            invite->join();
        else if (how == "ignore")
            invite->ignore();
        else if (how == "close")
            invite->hide();
        else if (how == "hideAll")
            popuper()->hideAll();
        else
            callbacks()->cancelLegionInvite(QVariant(legionObject(5)));
        QFETCH(int, joins);
        QFETCH(int, cancels);
        QCOMPARE(callCount("inLegion"), joins);
        QCOMPARE(callCount("cancelInviteLegion"), cancels);
        // After a withdrawal its notice is the popup on screen. After the other closes it is
        // enough that no invitation is left.
        if (how == "withdraw")
            QCOMPARE(f.popupText(), QString("withdrawn"));
        else
            QVERIFY(!qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup()));
        // Removes the notice or anything else still open, so the next check sees only what the
        // repeated invitation brings.
        popuper()->hideAll();
        callbacks()->sendLegionInvite(QVariant(legionObject(5)));
        // Only "ignore" silences later invitations of the same legion. A mere close lets legion 5
        // ask again.
        QCOMPARE(qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup()) != nullptr, how != "ignore");
        popuper()->hideAll();
        // Ignoring applies to one legion, so legion 6 still gets through in each row.
        callbacks()->sendLegionInvite(QVariant(legionObject(6)));
        QVERIFY(qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup()));
        // Another legion's withdrawal leaves this invitation alone.
        callbacks()->cancelLegionInvite(QVariant(legionObject(7)));
        QVERIFY(qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup()));
    }

    void joinReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("guest");
        // Code 3 makes the invited legion mine without a message. Code 0 sets nothing by itself.
        QTest::newRow("joined late") << 3 << true << "" << 0;
        QTest::newRow("nothing") << 0 << false << "" << 0;
        QTest::newRow("invalid") << 1 << false << "invalid" << 0;
        QTest::newRow("gone") << 2 << false << "no such legion" << 0;
        QTest::newRow("guest") << 8 << false << "" << 1;
    }
    void joinReplies()
    {
        QFETCH(int, code);
        callbacks()->sendLegionInvite(QVariant(legionObject(5)));
        qobject_cast<PopUpLegionInvite*>(popuper()->currentPopup())->join();
        // The invitation closes as soon as join() is called, before the reply, so later messages
        // are not shown on top of it.
        QVERIFY(!popuper()->currentPopup());
        answer("inLegion", code);
        QFETCH(bool, joined);
        QFETCH(QString, shown);
        QFETCH(int, guest);
        QCOMPARE(f.zt->me->legionId() == SessionFixture::uid(5), joined);
        QCOMPARE(f.popupText(), shown);
        QCOMPARE(guestPrompts, guest);
        // Closing by way of join() must not also send the cancellation that an ordinary close
        // sends.
        QCOMPARE(callCount("cancelInviteLegion"), 0);
    }

    void pageFiguresAndTotals()
    {
        ZTUserMe* me = f.zt->me;
        me->setLegionId(SessionFixture::uid(1));
        BoxLegions page;
        page.reload();
        // The figures come as maps keyed by user id, apart from the list of users. User 3 is in
        // neither map and user 2 has no fame.
        answer("getLegionUsers",
               QVariantMap{{"legion", legionObject(1)},
                           {"text", "welcome"},
                           {"statsMoney", QVariantMap{{SessionFixture::uid(2), 50}, {SessionFixture::uid(1), 10}}},
                           {"statsFame", QVariantMap{{SessionFixture::uid(1), 4}}},
                           {"users", QVariantList{userObject(1), userObject(2), userObject(3)}}});
        QCOMPARE(page.state(), QString("mylegion"));
        QCOMPARE(LegionModel::loadFromGAE(SessionFixture::uid(1))->text(), QString("welcome"));
        QCOMPARE(page.provider().count(), 3);
        // Rows are ordered by money from high to low, 50, 10 and 0, whatever the order of the
        // users in the reply.
        QCOMPARE(page.provider().at(0)->user()->id(), SessionFixture::uid(2)); // by money
        QCOMPARE(page.provider().at(2)->statsMoney(), 0); // missing figures
        QCOMPARE(page.totalStatsMoney(), 60);
        QCOMPARE(page.totalStatsFame(), 4);
        // The figures replace the row's old ones and are not added to them: money goes from 50 +
        // 10 to 70 + 10, fame from 4 to 6. Repeating the call changes nothing, and user 9 has no
        // row and is ignored.
        page.updateLegionStats(SessionFixture::uid(2), 70, 2);
        page.updateLegionStats(SessionFixture::uid(2), 70, 2);
        page.updateLegionStats(SessionFixture::uid(9), 100, 100);
        QCOMPARE(page.totalStatsMoney(), 80);
        QCOMPARE(page.totalStatsFame(), 6);
        page.clearStats();
        // After the clearing the totals start from zero, so they equal this one user's figures.
        page.updateLegionStats(SessionFixture::uid(1), 30, 5);
        QCOMPARE(page.totalStatsMoney(), 30);
        QCOMPARE(page.totalStatsFame(), 5);
        page.addUser(PoolUsers::getUserById(SessionFixture::uid(4)));
        // A member added later goes to the end with zero figures and leaves the totals as they
        // were.
        QCOMPARE(page.provider().at(3)->statsMoney(), 0);
        QCOMPARE(page.totalStatsMoney(), 30);
        page.reload();
        // An empty list is still my legion, just without rows. Only a reply that names no legion,
        // as in the last step, switches the page to "nolegion".
        answer("getLegionUsers", QVariantMap{{"legion", legionObject(1)}, {"users", QVariantList{}}});
        QVERIFY(!page.isUsers());
        QCOMPARE(page.state(), QString("mylegion"));
        page.reload();
        answer("getLegionUsers", QVariantMap{});
        QCOMPARE(page.state(), QString("nolegion"));
    }

    void createReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reloads");
        // The required reputation, 300, is filled into the {0} of the message.
        QTest::newRow("reputation") << 2 << "reputation above 300" << 0;
        QTest::newRow("guest") << 8 << "" << 0;
        QTest::newRow("success") << 0 << "" << 1;
    }
    void createReplies()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(int, reloads);
        f.zt->me->setLegionId(SessionFixture::uid(1)); // the push came first
        BoxLegions page;
        page.createLegion();
        answer("createLegion", code);
        QCOMPARE(f.popupText(), shown);
        QCOMPARE(guestPrompts, code == 8 ? 1 : 0);
        // Only a successful founding loads the page anew, and the push having come first does not
        // suppress that.
        QCOMPARE(callCount("getLegionUsers"), reloads);
    }
};

QTEST_MAIN(TestLegions)
#include "test_legions.moc"
