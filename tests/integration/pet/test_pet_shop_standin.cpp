// Buying, placing, feeding and taking out a pet between two whole clients through the stand-in:
// Alice (this process) buys a cat for Boris (the peer) from the present shop's pets tab; his
// pets page shows it with her as giver. He places it: it stands over his box on both screens.
// She feeds it a whisky from the feed popup's shop: both play the drink clip for its 10 s and
// both rooms get the feed line. He takes it out: it leaves both screens.
//
//   parent -> peer   "publish"   "pets"   "place <id>"   "clip <id>"   "feedline"   "takeout <id>"   "quit"
//   peer -> parent   "published ok|failed ..."   "pets <id> <type> <giver id>|none"   "place ok|failed"
//                    "clip <class> <state>"   "feedline yes|no"   "takeout ok|failed"

#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "layout/user/meuserinfo.h"
#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "pet/shop/petshop.h"
#include "platform/media/mixer.h"
#include "present/presentpopups.h"
#include "integration/pet/petpeer.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

using namespace zt::test;

namespace {

Pet* petView(ZT* zt, const QString& id) { return placedPetView(zt, id); }

bool hasFeedLine()
{
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return false;
    for (MessageRender* r : room->lines())
        if (ZTChatMessage* m = r->message(); m && m->type == ZTChatMessage::MSG_FEED_PET)
            return true;
    return false;
}

// ---- Boris's process

class Peer
{
public:
    int run(const QString& settings)
    {
        media::MediaMixer::setForceSilent(true);
        return runPeer(client, settings, demo::boris, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    ZT* zt() { return client.zt.get(); }

    LayoutMyPets* page()
    {
        auto* profile = qobject_cast<PopUpMeUserInfo*>(zt()->popuper->currentPopup());
        return profile ? qobject_cast<LayoutMyPets*>(profile->petsLayout.data()) : nullptr;
    }
    PetModel* rowOf(const QString& id)
    {
        LayoutMyPets* p = page();
        for (PetModel* pet : p ? p->tile().list() : QList<PetModel*>())
            if (pet->id() == id)
                return pet;
        return nullptr;
    }

    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        const QString id = line.section(' ', 1, 1);
        if (verb == "publish") {
            say(goLive(zt()));
        } else if (verb == "pets") {
            zt()->popuper->hideAll();
            PopUpMeUserInfo::setCurrentPage("pets");
            PopUpNavigator::open("PopUpMeUserInfo");
            const bool loaded = waitUntil([&] { return page() && page()->viewState() == "normal"; }, 30000);
            PetModel* first = loaded ? page()->tile().first() : nullptr;
            say(first ? QString("pets %1 %2 %3").arg(first->id(), first->type(), first->fromId()) : "pets none");
        } else if (verb == "place") {
            PetModel* row = rowOf(id);
            if (!row)
                return say("place failed no row");
            page()->place(row);
            const bool placed = waitUntil([&] { return petView(zt(), id) && !zt()->popuper->currentPopup(); }, 30000);
            say(placed ? "place ok" : "place failed");
        } else if (verb == "clip") {
            Pet* p = petView(zt(), id);
            say(p ? QString("clip %1 %2").arg(p->avatar()->source()).arg(p->pet()->state()) : "clip none");
        } else if (verb == "feedline") {
            say(hasFeedLine() ? "feedline yes" : "feedline no");
        } else if (verb == "takeout") {
            Pet* p = petView(zt(), id);
            if (!p)
                return say("takeout failed no pet");
            p->pet()->unAppendClick();
            const bool gone = waitUntil([&] { return !petView(zt(), id); }, 30000);
            say(gone ? "takeout ok" : "takeout failed");
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestPetShopStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void buyPlaceFeedTakeOut()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(zt, demo::alice));
        const QJsonObject rich = standin.control("money", {{"user", QString(demo::alice.id)}, {"money", 1000000}});
        QVERIFY2(rich.value("ok").toBool(), qPrintable(QJsonDocument(rich).toJson()));
        QVERIFY(waitUntil([&] { return zt->me->money() == 1000000; }, 30000));
        QVERIFY(watchPeerLive(zt, peer, demo::boris, [] { return true; }));

        // Alice buys a cat for Boris from the shop's pets tab.
        ZTUser* boris = PoolUsers::getUserById(demo::boris.id);
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(boris)}, {"tab", "pets"}}));
        QVERIFY(shop);
        BuyPetLayout layout;
        layout.setUser(shop->user());
        QCOMPARE(layout.tile().at(1)->slot()->type(), QString("cat_1"));
        layout.openSend(layout.tile().at(1));
        auto* send = qobject_cast<PopupPetSend*>(zt->popuper->currentPopup());
        QVERIFY(send);
        send->buy();
        QVERIFY(waitUntil([&] { return !zt->popuper->currentPopup(); }, 30000)); // bought: the shop closes
        QVERIFY(waitUntil([&] { return zt->me->money() == 400000; }, 30000));

        // His pets page lists it, from her.
        const QString listed = ask("pets", [](const QString& s) { return s != "none"; });
        const QString id = listed.section(' ', 0, 0);
        QCOMPARE(listed.section(' ', 1), QString("cat_1 ") + demo::alice.id);

        // Placed, it stands over his box on both screens.
        QCOMPARE(ask(
                     "place " + id, [](const QString& s) { return !s.isEmpty(); }, 60000),
                 QString("ok"));
        QVERIFY(waitUntil([&] { return petView(zt, id) != nullptr; }, 30000));

        // She feeds it a whisky: the drink clip on both, for its 10 s, and the feed line in both rooms.
        auto* feed = qobject_cast<PopUpPetFeed*>(
            PopUpNavigator::open("PopUpPetFeed", {{"pet", QVariant::fromValue<QObject*>(petView(zt, id)->pet())}}));
        QVERIFY(feed && feed->shop());
        ZTPresentBuyModel* whisky = nullptr;
        for (ZTPresentBuyModel* row : feed->shop()->tile().list())
            if (row->slot()->id() == "present_whisky")
                whisky = row;
        QVERIFY(whisky);
        feed->shop()->feed(whisky);
        QVERIFY(waitUntil([&] { return petView(zt, id) && petView(zt, id)->pet()->state() == PetModel::STATE_DRUNK; }, 30000));
        QElapsedTimer drunk;
        drunk.start();
        QCOMPARE(petView(zt, id)->avatar()->source(), QString("cat_vomits"));
        QVERIFY(!zt->popuper->currentPopup());
        QVERIFY(waitUntil(hasFeedLine, 30000));
        QCOMPARE(ask("clip " + id, [](const QString& s) { return s.startsWith("cat_vomits"); }),
                 QString("cat_vomits %1").arg(PetModel::STATE_DRUNK));
        QCOMPARE(ask("feedline", [](const QString& s) { return s == "yes"; }), QString("yes"));
        QVERIFY(waitUntil([&] { return petView(zt, id) && petView(zt, id)->pet()->state() == PetModel::STATE_BASE; }, 60000));
        QVERIFY2(drunk.elapsed() >= 8000, "the drink state ended early");

        // Taken out, it leaves both screens.
        QCOMPARE(ask(
                     "takeout " + id, [](const QString& s) { return !s.isEmpty(); }, 60000),
                 QString("ok"));
        QVERIFY(waitUntil([&] { return !petView(zt, id); }, 30000));
    }
};

ZT_PEER_GUI_TEST_MAIN(TestPetShopStandin, Peer)

#include "test_pet_shop_standin.moc"
