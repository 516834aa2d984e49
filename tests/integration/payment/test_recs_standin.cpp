// Praise and reputation between two whole clients against zt-standin. Mila (this process,
// 4 recommendations) praises Oleg in his own room; Oleg (the same executable started with
// "--peer") sees the praise line with her nick and his new reputation, and buys reputation on
// the black market. Mila, one of Oleg's fans, finds herself in his fans list by typing.
//
//   parent -> peer   "home"  "where"  "rep"  "money"  "lastline"  "buy <points>"  "quit"
//   peer -> parent   "ready" "where <room>"  "rep <n>"  "money <n>"  "lastline <nick>|<text>"  "bought"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/user/userlists.h"
#include "payment/recpopups.h"
#include "payment/recutils.h"
#include "support/peerclient.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QtTest>

using namespace zt::test;

namespace zt::test::demo {
inline constexpr DemoUser mila{"c01ef9063ecf416714b31dc0bd08327b", "demo-session-mila", "Мила"}; // 4 recommendations
inline constexpr DemoUser oleg{"9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a", "demo-session-oleg",
                               "Oleg"}; // reputation 80, 450000 coins; fans Mila, Polina, Dasha
} // namespace zt::test::demo

namespace {

// ---- Oleg's process

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        zt = startDemoClient(client, settings, demo::oleg);
        if (!loggedInToGeneral(zt, demo::oleg))
            return 3;
        return serveCommands([this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        ChatRoom* room = ZTChat::currentRoom();
        if (verb == "home") {
            RoomNavigator::play(zt->me->id());
        } else if (verb == "where") {
            say("where " + (room ? room->id() : QString("-")));
        } else if (verb == "rep") {
            say("rep " + QString::number(zt->me->myrecs()));
        } else if (verb == "money") {
            say("money " + QString::number(zt->me->money()));
        } else if (verb == "lastline") {
            ZTChatMessage* m = room && !room->messages().isEmpty() ? room->messages().last() : nullptr;
            say("lastline " + (m && m->from ? m->from->nick() + "|" + m->text : QString("-")));
        } else if (verb == "buy") {
            // The black market, as the settings menu opens it; its field holds the points.
            PopUpNavigator::open("BlackMarketPopUp");
            if (auto* market = qobject_cast<BlackMarketPopUp*>(zt->popuper->currentPopup())) {
                market->buyRec(line.section(' ', 1));
                say("bought");
            }
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
    ZT* zt = nullptr;
};

} // namespace

// ---- Mila's process

class TestRecsStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;
    PeerLink peer;

    // Asks until the answer is `want` or the time is up.
    bool peerSays(const QString& command, const QString& want)
    {
        QString last;
        const bool ok = waitUntil(
            [&] {
            peer.tell(command);
            last = peer.hear(command.section(' ', 0, 0)).section(' ', 1);
            return last == want;
            },
            30000);
        if (!ok)
            qWarning() << command << "answered" << last << "not" << want;
        return ok;
    }
    ZTUser* loaded(const QString& id)
    {
        ZTUser* user = nullptr;
        UserLoaderGAE::load(id, [&user](ZTUser* u) { user = u; });
        return waitUntil([&] { return user && !user->nick().isEmpty(); }, 10000) ? user : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        peer.stop();
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    // A praise in Oleg's room moves his reputation by an ordinary user's step in both
    // clients and costs Mila one recommendation; a second praise that day is refused with
    // every popup closed first. His black-market purchase reaches his figures by the server's
    // pushes alone.
    void praiseReachesTheOtherClient()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::mila);
        QVERIFY(loggedInToGeneral(zt, demo::mila));
        peer.tell("home");
        QVERIFY(peerSays("where", demo::oleg.id));
        RoomNavigator::play(demo::oleg.id);
        QVERIFY(waitUntil([] { return ZTChat::currentRoom() && ZTChat::currentRoom()->id() == demo::oleg.id; }, 30000));
        ZTUser* oleg = loaded(demo::oleg.id);
        QVERIFY(oleg);
        QVERIFY(waitUntil([&] { return oleg->online() && oleg->myrecs() == 80; }, 10000));
        QCOMPARE(zt->me->recs(), 4);

        RecUtils::appendRec(true, oleg);
        QVERIFY(waitUntil([&] { return zt->me->recs() == 3; }, 10000));
        QCOMPARE(oleg->myrecs(), 81);
        QVERIFY(peerSays("rep", "81"));
        QVERIFY(peerSays("lastline", QString::fromUtf8(demo::mila.nick) + "|" + Str::getBase("praise_you_p", {"1"})));

        // Again today: refused, and the popups open before are gone, the parked one too.
        PopUpNavigator::open("PopUpMyRecAbout");
        QVERIFY(qobject_cast<PopUpMyRecAbout*>(zt->popuper->currentPopup()));
        SharedPopups::system("member_is_not_in_chat_now");
        QVERIFY(qobject_cast<PopUpSystem*>(zt->popuper->currentPopup()));
        QCOMPARE(zt->popuper->queueLength(), 1);
        RecUtils::appendRec(true, oleg);
        QVERIFY(waitUntil(
            [&] {
            auto* p = qobject_cast<PopUpSystem*>(zt->popuper->currentPopup());
            return p && p->text == Str::getBase("you_have_marked_this_person_already");
            },
            10000));
        QCOMPARE(zt->popuper->queueLength(), 0);
        QCOMPARE(zt->me->recs(), 3);
        QCOMPARE(oleg->myrecs(), 81);
        QVERIFY(peerSays("rep", "81"));

        // Oleg buys three points: 450 coins, +3.
        QVERIFY(peerSays("money", "450000"));
        peer.tell("buy 3");
        QVERIFY(!peer.hear("bought").isEmpty());
        QVERIFY(peerSays("rep", "84"));
        QVERIFY(peerSays("money", "449550"));
    }

    // Mila opens Oleg's fans and types part of her nick in other letter case: her row alone
    // is left, and clearing the field brings the list back in its order.
    void fanFindsHerselfByTyping()
    {
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::mila);
        QVERIFY(loggedInToGeneral(zt, demo::mila));
        ZTUser* oleg = loaded(demo::oleg.id);
        QVERIFY(oleg);
        PopUpNavigator::showFans(oleg);
        auto* fans = qobject_cast<PopUpUsersInRoom*>(zt->popuper->currentPopup());
        QVERIFY(fans);
        QVERIFY(waitUntil([&] { return fans->list()->count() == 3; }, 10000));
        QStringList order;
        for (int i = 0; i < fans->list()->count(); ++i)
            order << fans->list()->userAt(i)->id();

        fans->setFilterText(QString::fromUtf8("  МИ"));
        QCOMPARE(fans->list()->count(), 1);
        QCOMPARE(fans->list()->userAt(0)->id(), QString(demo::mila.id));
        fans->setFilterText("");
        QStringList back;
        for (int i = 0; i < fans->list()->count(); ++i)
            back << fans->list()->userAt(i)->id();
        QCOMPARE(back, order);
        QVERIFY(order.contains(demo::mila.id));
    }

    // Recommendations granted by the server: the count and the change line in the room.
    void grantReachesTheClient()
    {
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::mila);
        QVERIFY(loggedInToGeneral(zt, demo::mila));
        QCOMPARE(zt->me->recs(), 4);
        QVERIFY(standin.control("addRec", {{"user", demo::mila.id}, {"add", 2}}).value("ok").toBool());
        QVERIFY(waitUntil([&] { return zt->me->recs() == 6; }, 10000));
        ZTChatMessage* line = ZTChat::currentRoom()->messages().last();
        QCOMPARE(line->type, int(ZTChatMessage::CHANGE_REC));
        QCOMPARE(line->options.toInt(), 2);
        QCOMPARE(line->from.data(), static_cast<ZTUser*>(zt->me));
    }
};

ZT_PEER_TEST_MAIN(TestRecsStandin, Peer)
#include "test_recs_standin.moc"
