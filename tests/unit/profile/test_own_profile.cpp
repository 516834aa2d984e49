// The own profile over a scripted chat link and cloud API: the page that outlives the popup,
// the own nick's switch to the info page, pushes that reach only the page on screen, the
// guest's refusal, the bar's two forms; the info page's invisibility switch, wages, texts and
// log-out.

#include "../session/sessionfixture.h"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "core/jsonapi.h"
#include "layout/user/meuserinfo.h"
#include "layout/user/pagemeuserinfo.h"
#include "layout/user/userlists.h"
#include "platform/clock/timers.h"
#include "support/scriptednam.h"
#include "user/mcinfo.h"
#include "user/ztfametable.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QtTest>
#include <memory>

// A page of another feature, recording what reaches it.
class FakePage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // One list for the three methods, so it shows the order of the calls and also that nothing
    // else arrived.
    QStringList got;
    // The factory hands the page over as a plain QObject, so the popup can reach these methods
    // only through the meta-object. They must stay invokable and keep their names and arguments.
    Q_INVOKABLE void removePet(const QString& id) { got << "removePet " + id; }
    Q_INVOKABLE void removePresent(const QString& id) { got << "removePresent " + id; }
    Q_INVOKABLE void addPresent(QObject*) { got << "addPresent"; }
};

// Opens the own profile over a scripted chat link and a scripted network, and checks what its
// pages, bar and buttons do. init logs in, swaps the application's log-in and log-out hooks for
// recorders and registers fake pets and presents pages. Tests then drive the popup or its info
// page and answer the recorded chat calls and requests by hand. The current page belongs to the
// class and not to a popup, so a test that needs a certain page sets it before opening.
class TestOwnProfile : public QObject
{
    Q_OBJECT
    SessionFixture f;
    // JSONAPI is given only the raw pointer, so this object has to live until cleanup has detached
    // it.
    std::unique_ptr<ScriptedNam> nam;
    // The log-out steps in the order they ran.
    QStringList log;
    int guestPrompts = 0;
    // The newest fake page. A QPointer turns null when its object is deleted, which lets a test
    // see that a page was discarded.
    QPointer<FakePage> lastFake;

    ZTPopuper* popuper() const { return f.zt->popuper; }
    // Null when nothing or another popup is on top, so it also serves to check that the profile is
    // not shown.
    PopUpMeUserInfo* shownProfile() const { return qobject_cast<PopUpMeUserInfo*>(popuper()->currentPopup()); }
    // Returns what is really on screen and not what the navigator gave back, so a refused opening
    // yields null.
    PopUpMeUserInfo* openProfile()
    {
        PopUpNavigator::open("PopUpMeUserInfo");
        return shownProfile();
    }
    QStringList chatCalls(const QString& name) const
    {
        QStringList out;
        for (const auto& c : f.chat->callsNamed(name))
            out << c.args.value(0).toString();
        return out;
    }
    // Sets the page before opening, because a new popup starts on the class-wide current page. A
    // profile already on screen is used again.
    PageMeUserInfo* infoPage()
    {
        PopUpMeUserInfo::setCurrentPage("info");
        PopUpMeUserInfo* p = shownProfile() ? shownProfile() : openProfile();
        return p ? qobject_cast<PageMeUserInfo*>(p->page()) : nullptr;
    }

private slots:
    void init()
    {
        f.setUp();
        nam = std::make_unique<ScriptedNam>();
        // Set before the log-in, so requests go to the scripted network from the start.
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        f.zt->me->setNick("Me");
        f.zt->config->setInstId("s2");
        // The test object is shared by the whole run, so what an earlier test recorded has to be
        // cleared.
        log.clear();
        guestPrompts = 0;
        AppHooks::get().showGuest = [this] { ++guestPrompts; };
        AppHooks::get().shellLogOut = [this] { log << "shell"; };
        // Notes whether the profile was still on screen at that moment; logOutInOrder checks for
        // it.
        AppHooks::get().logOut = [this] { log << "logOut" + QString(shownProfile() ? " shown" : ""); };
        // The popup is the parent, so a fake page cannot outlive it. The assignment also stores
        // the page in lastFake.
        const auto fake = [this](PopUpMeUserInfo* p) -> QObject* { return lastFake = new FakePage(p); };
        MeUserInfoPages::add("pets", {QUrl("qrc:/fake.qml"), fake});
        MeUserInfoPages::add("presents", {QUrl("qrc:/fake.qml"), fake});
        // Round limits, 100, 200, 300 and so on, make the fame sums in texts easy to follow.
        QVariantList counts;
        for (int i = 1; i <= ZTFameTable::LEVELS; ++i)
            counts << i * 100;
        f.zt->fameTable->importFromFMS(counts);
        // Short texts that differ from each other, so a popup's text alone tells which message was
        // shown.
        Str::setBundle("en", {{"to_next_level", "{0} to level {1}"},
                              {"disabled", "disabled"},
                              {"pro_expiration_date", "in {0}"},
                              {"city_lvl2", "city {0}"},
                              {"for_getting_grants", "from {0}"},
                              {"benefit_no_time", "not yet"},
                              {"clones_is_not_paid", "no clones"},
                              {"function_for_pro", "for PRO"},
                              {"only_for_pro", "only PRO"}});
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // Detached before the object is destroyed, so that JSONAPI does not keep a pointer to a
        // deleted one.
        JSONAPI::setNetwork(nullptr);
        nam.reset();
        f.tearDown();
    }

    // Closed on the fans page and opened again: the fans page, afresh.
    void pagePersistsAcrossPopups()
    {
        QCOMPARE(PopUpMeUserInfo::currentPage(), QString("info"));
        PopUpMeUserInfo* p = openProfile();
        QVERIFY(p);
        QVERIFY(qobject_cast<PageMeUserInfo*>(p->page()));
        // Choosing a page changes the class-wide state, which is what the second popup picks up.
        p->select("fans");
        QVERIFY(qobject_cast<PageFans*>(p->page()));
        QCOMPARE(p->pageComponent(), QUrl("qrc:/ZT/Layout/User/PageUsersView.qml"));
        p->hide();
        // The first popup has to be gone, or the next opening would prove nothing.
        QVERIFY(!shownProfile());
        PopUpMeUserInfo* again = openProfile();
        QVERIFY(again);
        QCOMPARE(again->pageState(), QString("fans"));
        QVERIFY(qobject_cast<PageFans*>(again->page()));
    }

    // The own nick while the profile is current: the info page, no second popup.
    void ownNickSwitchesToInfo()
    {
        // Starts away from the info page, so that the switch can be seen.
        PopUpMeUserInfo::setCurrentPage("pets");
        PopUpMeUserInfo* p = openProfile();
        // A filled lastFake shows that the pets page really was made.
        QVERIFY(p && lastFake);
        const int queued = popuper()->queueLength();
        PopUpNavigator::showChatUserActions(f.zt->me);
        QCOMPARE(shownProfile(), p);
        // The same queue length shows that no second profile was parked behind the first.
        QCOMPARE(popuper()->queueLength(), queued);
        QCOMPARE(p->pageState(), QString("info"));
        QVERIFY(qobject_cast<PageMeUserInfo*>(p->page()));
        // Waits on the event loop, since the old page need not be deleted at once.
        QTRY_VERIFY(!lastFake); // the pets page was discarded
    }

    // A push reaches only the page on screen; the page made on entry loads afresh.
    void pushesReachOnlyThePageOnScreen()
    {
        // Only the two fake pages: an entry whose page nobody registered is checked below.
        MeUserInfoPages::reset();
        const auto fake = [this](PopUpMeUserInfo* p) -> QObject* { return lastFake = new FakePage(p); };
        MeUserInfoPages::add("pets", {QUrl("qrc:/fake.qml"), fake});
        MeUserInfoPages::add("presents", {QUrl("qrc:/fake.qml"), fake});
        PopUpMeUserInfo* p = openProfile();
        QVERIFY(p);
        // The popup opens on the info page, so these two pushes have no page to go to and must not
        // create one.
        p->removePet("p1");
        p->removePresent("g1");
        QVERIFY(!lastFake);
        QVERIFY(!p->petsLayout && !p->presentsLayout);
        p->select("pets");
        QVERIFY(p->petsLayout && lastFake);
        p->removePet("p2");
        p->removePresent("g2"); // the presents page is not on screen
        // Only p2 arrived: p1 was not kept for the page made later, and g2 was not passed to the
        // wrong page.
        QCOMPARE(lastFake->got, QStringList{"removePet p2"});
        p->select("presents");
        // At most one of the two pointers is set, and it follows the page on screen.
        QVERIFY(!p->petsLayout && p->presentsLayout);
        p->addPresent(nullptr);
        // lastFake now points to the presents page, whose list starts empty.
        QCOMPARE(lastFake->got, QStringList{"addPresent"});
        // An entry whose page nobody registered is not offered; none shows nothing.
        QVERIFY(!p->bar()->item("privs"));
        p->select("privs");
        QVERIFY(!p->page());
        QVERIFY(p->pageComponent().isEmpty());
    }

    // A guest by the deep link: the guest prompt, nothing shown or parked.
    void guestIsRefused()
    {
        // An empty id makes the user a guest.
        f.zt->me->setId(QString());
        // Puts another popup up first, so the test can see that the refusal leaves it and the
        // queue alone.
        f.zt->showSystemPopUp("under");
        const int before = popuper()->queueLength();
        PopUpNavigator::open("PopUpMeUserInfo");
        // The prompt may come a turn of the event loop later, so the test waits for it.
        QTRY_COMPARE(guestPrompts, 1);
        QVERIFY(!shownProfile());
        // The profile must not wait in the queue either, or it would appear once the popup above
        // is closed.
        for (ZTPopup* parked : popuper()->queue())
            QVERIFY(!qobject_cast<PopUpMeUserInfo*>(parked));
        QCOMPARE(popuper()->queueLength(), before);
    }

    // The short form zeroes the five counters; the full form shows them again.
    void barCounters()
    {
        ZTUserMe* me = f.zt->me;
        me->setIdols({{"a", 1}, {"b", 2}});
        // The three uids are what the friends entry counts.
        me->setFriends_uids({{"c", true}, {"d", true}, {"e", true}});
        me->setFans(5);
        MeUserInfoState::get().setTotalPresents(4);
        MeUserInfoState::get().setTotalPets(1);
        PopUpMeUserInfo* p = openProfile();
        BarMeUserInfo* bar = p->bar();
        const auto counts = [bar] {
            QStringList out;
            // Joins name and count in bar order, so one comparison covers the entries, their order
            // and their numbers.
            for (BarMeUserInfoItem* i : bar->items().list())
                out << i->name() + "=" + QString::number(i->count());
            return out.join(' ');
        };
        const QString full = "info=0 presents=4 pets=1 subscriptions=2 fans=5 legion=0 privs=0 friends=3 edit_links=0";
        // remove() changes nothing when the text is absent, so the check holds with or without an
        // activity entry.
        QCOMPARE(counts().remove("activity=0 "), full);
        bar->setForm("short");
        QCOMPARE(bar->barWidth(), BarMeUserInfo::SHORT_WIDTH);
        // Finds a count that begins with a digit other than 0, whichever entry it belongs to.
        QVERIFY(!counts().contains(QRegularExpression("=[1-9]")));
        bar->setForm("full");
        QCOMPARE(counts().remove("activity=0 "), full);
        // A counter follows what feeds it.
        me->setFans(6);
        // The open bar takes the new number without being opened again.
        QCOMPARE(bar->item("fans")->count(), 6);
    }

    // Clicks, the requests they cause and the replies in a chosen order. The end state is that of
    // the reply that arrives last.
    void invisibility_data()
    {
        QTest::addColumn<bool>("pro");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("replies"); // in the order they arrive, by request index:text
        QTest::addColumn<QString>("sent"); // turn_on of each request
        QTest::addColumn<QString>("chat"); // the remote call's values
        QTest::addColumn<bool>("end");
        QTest::newRow("without PRO nothing is sent") << false << 1 << QStringList{} << ""
                                                     << "" << false;
        QTest::newRow("on") << true << 1 << QStringList{"0:True"} << "True"
                            << "true" << true;
        // The state follows what the server answered and not what the click asked for.
        QTest::newRow("False after turning on leaves it off") << true << 1 << QStringList{"0:False"} << "True"
                                                              << "true" << false;
        // The second click asks for the opposite of the first although no reply has come yet.
        QTest::newRow("two quick clicks, replies in order") << true << 2 << QStringList{"0:True", "1:False"} << "True,False"
                                                            << "true,false" << false;
        // Request 0 is answered after request 1, so its True is applied last and the switch ends
        // on.
        QTest::newRow("two quick clicks, the first reply last") << true << 2 << QStringList{"1:False", "0:True"} << "True,False"
                                                                << "true,false" << true;
    }
    // Makes all the clicks first, checks what was sent, and only then plays the replies.
    void invisibility()
    {
        QFETCH(bool, pro);
        QFETCH(int, clicks);
        QFETCH(QStringList, replies);
        QFETCH(QString, sent);
        QFETCH(QString, chat);
        QFETCH(bool, end);
        ZTUserMe* me = f.zt->me;
        // PRO that ended a second ago counts as none.
        TimeUtils::setServerTime(Clock::now());
        // Reckoned from the server time set just above: a day ahead for PRO, one second ago for
        // none.
        me->setPro_expires(double(TimeUtils::serverTime() + (pro ? 86400000 : -1000)));
        me->setIsPro(pro);
        PageMeUserInfo* page = infoPage();
        QVERIFY(page);
        for (int i = 0; i < clicks; ++i)
            page->act("invisibility");
        // The click then shows a message instead of sending anything.
        if (!pro)
            QCOMPARE(f.popupText(), QString("for PRO"));
        const auto requests = nam->named("set_pro_invisibility");
        QStringList turnOn;
        for (const auto& r : requests)
            turnOn << r.var("turn_on");
        // Without requests the joined text is empty, which is what the row without PRO expects.
        QCOMPARE(turnOn.join(','), sent);
        QStringList values;
        // The chat call goes out with the click: it is already recorded here, before any reply.
        for (const auto& c : f.chat->callsNamed("set_pro_invisibility"))
            values << (c.args.value(0).toBool() ? "true" : "false");
        QCOMPARE(values.join(','), chat);
        for (const QString& r : replies)
            QVERIFY(requests.at(r.section(':', 0, 0).toInt()).reply->answer(r.section(':', 1).toUtf8()));
        QCOMPARE(me->pro_invisibility(), end);
    }

    // Answer codes and the message each should show; "guest" stands for the log-in prompt, and an
    // empty text for wages that were paid.
    void wages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << "not yet";
        QTest::newRow("1") << 1 << "from 60";
        QTest::newRow("8") << 8 << "guest";
        QTest::newRow("9") << 9 << "no clones";
        QTest::newRow("paid") << 2 << "";
    }
    // Asks for wages once, answers with the row's code, and checks the message and the waiting
    // time.
    void wages()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        PageMeUserInfo* page = infoPage();
        QVERIFY(page && page->wagesReady());
        page->act("wages");
        const auto calls = f.chat->callsNamed("getWages");
        QCOMPARE(calls.size(), 1);
        // Time and myrecs are the same in every row, so only the code decides whether they are
        // taken over.
        calls.first().onResult(QVariantMap{{"code", code}, {"time", 3600}, {"myrecs", 77}});
        if (code == 8)
            QCOMPARE(guestPrompts, 1);
        else if (!shown.isEmpty())
            QCOMPARE(f.popupText(), shown);
        if (code != 2) {
            // The answer did carry 3600, but only a payment may start the waiting time.
            QCOMPARE(f.zt->me->wagesTime(), 0);
            return;
        }
        QCOMPARE(f.zt->me->wagesTime(), 3600);
        QCOMPARE(f.zt->me->myrecs(), 77);
        QVERIFY(!page->wagesReady());
        Timers::advance(1000);
        // The waiting time is in seconds and falls by one for each 1000 ms.
        QCOMPARE(f.zt->me->wagesTime(), 3599);
        Timers::advance(1000);
        // A second step shows that the countdown repeats and does not stop after one tick.
        QCOMPARE(f.zt->me->wagesTime(), 3598);
    }

    // Goes through the info page's texts at their limits, setting the value behind each one first.
    void texts()
    {
        ZTUserMe* me = f.zt->me;
        TimeUtils::setServerTime(Clock::now());
        PageMeUserInfo* page = infoPage();
        me->setPro_expires(0);
        // 0 counts as no PRO, just like a date in the past.
        QCOMPARE(page->proEndText(), QString("disabled"));
        me->setPro_expires(double(TimeUtils::serverTime() - 5000));
        QCOMPARE(page->proEndText(), QString("disabled"));
        // The 5 seconds over three full days keep the count at 3 while the test runs.
        me->setPro_expires(double(TimeUtils::serverTime() + 3 * 86400000 + 5000));
        QCOMPARE(page->proEndText(), QString("in 3 days"));
        me->setFame(250);
        // 250 has passed the limits 100 and 200, which makes level 3; the next limit is 300, so 50
        // are left to level 4.
        QCOMPARE(page->nextLevelText(), QString("50 to level 4"));
        me->setFame(1350); // level 14, the top
        // 1350 has passed 13 limits, and counting starts at level 1: 1 + 13 = 14.
        QCOMPARE(page->fameLevel(), 14);
        QCOMPARE(page->nextLevelText(), QString());
        me->setFame(99999);
        // Fame far beyond the last limit also leaves the text empty.
        QCOMPARE(page->nextLevelText(), QString());
        // Without city data there is no city text.
        QCOMPARE(page->cityLvlText(), QString());
        me->setMcInfo(new MCInfo(0, "w2", {}, me));
        // The level 0 passed above is shown as 1.
        QCOMPARE(page->cityLvlText(), QString("city 1"));
        QCOMPARE(page->cityGameUrl().fragment(), QString("servers/w2"));
        QVERIFY(page->cityGameUrl().query().contains("brindlecourt_create_city"));
    }

    // Log-out: the shell's event, the session's log-out, then the popup hides at once.
    void logOutInOrder()
    {
        PageMeUserInfo* page = infoPage();
        QVERIFY(shownProfile());
        page->act("logOut");
        QCOMPARE(log, (QStringList{"shell", "logOut shown"}));
        // Checked without waiting, so the popup must be gone by the time act returns.
        QVERIFY(!shownProfile());
    }
};

QTEST_MAIN(TestOwnProfile)
#include "test_own_profile.moc"
