// The user card between two real clients against zt-standin: Vera (this process) clicks
// Boris's nick on his line in the general room; the card fills from "getUser" and the
// directory; she follows, unfollows and follows him, asks for his friendship and invites him
// into her room, and Boris's client (the same executable started with "--peer") hears each.
// Then she clicks the anonymous user's nick with a popup open, gets the offer and pays the
// stand-in's price for the reveal.

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "layout/user/profiles.h"
#include "support/peerclient.h"
#include "translator/callbackrouter.h"
#include "translator/zttranslator.h"
#include "ui/uicontext.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QtTest>

using namespace zt::test;

namespace {

constexpr const char* kAnonId = "e1a2b3c4d5e6f708192a3b4c5d6e7f80";
constexpr const char* kMilaId = "c01ef9063ecf416714b31dc0bd08327b";

// ---- Boris's process

// What Boris's client hears of the card's actions, in place of his profiles' handler.
class HeardProfiles : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void onAskFriendship(const QVariant&, const QVariant& id, const QVariant&) { asked << id.toString(); }
    Q_INVOKABLE void onAddFan(const QVariant& fanId) { fans << fanId.toString(); }
    Q_INVOKABLE void onRemoveFan(const QVariant&) {}
    Q_INVOKABLE void removeFriend(const QVariant&) {}
    QStringList asked;
    QStringList fans;
};

class Peer : public QObject
{
public:
    int run(const QString& settings)
    {
        ZT* zt = startDemoClient(client, settings, demo::boris);
        if (!loggedInToGeneral(zt, demo::boris))
            return 3;
        CallbackRouter* router = zt->connector->router();
        router->remove(router->handlerOf("onAddFan"));
        if (!router->add(&heard))
            return 4;
        return serveCommands([this, zt](const QString& line) {
            if (line == "fans")
                PeerCommands::say("fans " + heard.fans.join(','));
            else if (line == "asked")
                PeerCommands::say("asked " + heard.asked.join(','));
            else if (line == "popup") {
                ZTPopup* p = zt->popuper->currentPopup();
                PeerCommands::say(QString("popup ") + (p ? p->metaObject()->className() : "none"));
            } else if (line == "quit")
                QCoreApplication::exit(0);
        });
    }

private:
    ClientFixture client;
    HeardProfiles heard;
};

} // namespace

class TestUserCardStandin : public TwoClientTest
{
    Q_OBJECT

    bool peerSays(const QString& command, const QString& want) { return peer.answers(command, want, 20000); }

private slots:
    void initTestCase() { startStandin(); }
    void init() { QVERIFY(standin.reset()); }
    void cleanup() { stopClients(); }
    void cleanupTestCase() { standin.stop(); }

    void cardActionsReachTheOtherClient()
    {
        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::vera);
        QVERIFY(loggedInToGeneral(zt, demo::vera));
        ZTUser* boris = nullptr;
        QVERIFY(waitUntil([&] { return (boris = senderOfLine(QString::fromUtf8("Привет, Алиса"))) != nullptr; }, 20000));

        // His nick on his line (the chat line's click): the card, filled from the chat server and the directory.
        PopUpNavigator::showChatUserActions(boris);
        auto* card = qobject_cast<PopUpUserActions*>(zt->popuper->currentPopup());
        QVERIFY2(card, zt->popuper->currentPopup() ? zt->popuper->currentPopup()->metaObject()->className() : "none");
        QCOMPARE(card->user(), boris);
        QVERIFY(waitUntil([&] { return boris->descr() == QString::fromUtf8("Гитара и кофе") && boris->fans() == 12; }, 20000));
        QVERIFY(!standin.waitForCall("chat", "getUser", 1, 0, 10000).isEmpty());
        QVERIFY(waitUntil([&] { return boris->legionId() == demo::alice.id && boris->mcInfo(); }, 20000));
        QCOMPARE(card->cityLvl().contains("1"), true);
        SocialLinks* links = SocialLinks::GetLinks(boris->id());
        QVERIFY(waitUntil([&] { return links->vk_link() == "https://vk.com/boris_guitar"; }, 20000));
        QCOMPARE(links->fb_link(), QString("https://fb.com/boris.guitar"));

        // Follow, unfollow, follow: two fans heard, his count back up by one.
        QVERIFY(!card->isIdol());
        QVERIFY(card->act("fan"));
        QCOMPARE(boris->fans(), 13);
        QVERIFY(peerSays("fans", demo::vera.id));
        QVERIFY(card->act("fan"));
        QCOMPARE(boris->fans(), 12);
        QVERIFY(!standin.waitForCall("api", "delete_fan", 1, 0, 10000).isEmpty());
        QVERIFY(card->act("fan"));
        QVERIFY(card->isIdol());
        QVERIFY(peerSays("fans", QString(demo::vera.id) + "," + demo::vera.id));
        QCOMPARE(standin.waitForCall("api", "add_fan", 2, 0, 10000).size(), 2);
        QCOMPARE(standin.calls("chat", "addFan").size(), 2);

        // Friendship: asked once, the card closes.
        QVERIFY(card->act("askFriend"));
        QVERIFY(peerSays("asked", demo::vera.id));
        QVERIFY(zt->popuper->currentPopup() == nullptr);

        // The invitation into her room: he is told, she keeps him invited.
        card = qobject_cast<PopUpUserActions*>(
            PopUpNavigator::open("PopUpUserActions", {{"user", QVariant::fromValue<QObject*>(boris)}}));
        QVERIFY(card && card->offers("invite"));
        QVERIFY(card->act("invite"));
        QVERIFY(peerSays("popup", "ZTPopupAddMeInvite"));
        QVERIFY(waitUntil([&] { return zt->me->invites().contains(boris->id()); }, 10000));

        // The anonymous user, clicked with a popup open: the offer, not the card.
        ZTUser* anon = nullptr;
        QVERIFY(waitUntil([&] { return (anon = senderOfLine(QString::fromUtf8("Угадайте, кто я"))) != nullptr; }, 20000));
        QCOMPARE(anon->id(), QString(kAnonId));
        QVERIFY(anon->isAnonim());
        zt->showSystemPopUp("open");
        PopUpNavigator::showChatUserActions(anon);
        auto* offer = qobject_cast<PopUpShowAnonim*>(zt->popuper->currentPopup());
        QVERIFY(offer);
        const int money = zt->me->money();
        offer->reveal();
        PopUpUserAnonimInfo* info = nullptr;
        QVERIFY(waitUntil(
            [&] { return (info = qobject_cast<PopUpUserAnonimInfo*>(zt->popuper->currentPopup())) != nullptr; }, 20000));
        QCOMPARE(info->user(), anon);
        QCOMPARE(info->baseUser()->id(), QString(kMilaId));
        QVERIFY(!anon->isAnonim());
        QVERIFY(waitUntil([&] { return zt->me->money() == money - 50; }, 20000));
    }

    // A payer short of coins gets the prompt and nothing of the identity.
    void revealWithoutCoins()
    {
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::egor);
        QVERIFY(loggedInToGeneral(zt, demo::egor));
        ZTUser* anon = nullptr;
        QVERIFY(waitUntil([&] { return (anon = senderOfLine(QString::fromUtf8("Угадайте, кто я"))) != nullptr; }, 20000));
        PopUpNavigator::showChatUserActions(anon);
        auto* offer = qobject_cast<PopUpShowAnonim*>(zt->popuper->currentPopup());
        QVERIFY(offer);
        offer->reveal();
        QVERIFY(waitUntil([&] { return zt->popuper->currentPopup() != nullptr; }, 20000));
        QCOMPARE(zt->popuper->currentPopup()->metaObject()->className(), "PopUpNoMoney");
        QVERIFY(anon->isAnonim());
        QCOMPARE(zt->me->money(), 5);
    }
};

ZT_PEER_OFFSCREEN_TEST_MAIN(TestUserCardStandin, Peer)
#include "test_usercard_standin.moc"
