// Achievements between two whole clients through the stand-in: Alice (this process) has
// spent 49980 coins on presents (the demo world gives her more levels) and gives Boris (the same executable started with "--peer")
// a cake; the stand-in counts it, passes the first level of "buy_money", credits its 1000
// coins and pushes the reward, and Alice's client shows the new-achievement popup. Boris
// opens Alice's card, whose list loads her counters and shows her level-1 card; Alice's own
// info page lists it too, and a click on it opens her achievements scrolled to it.
//
//   parent -> peer   "card"   "quit"
//   peer -> parent   "ready"   "card <cards>"   "failed <why>"

#include "app/layout/popup/ztpopuper.h"
#include "app/navigator/popupnavigator.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "layout/Achievements/achievements.h"
#include "present/presentpopups.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/achievementmodel.h"
#include "user/userloadergae.h"
#include "utils/functionutils.h"

#include <QtTest>

using namespace zt::test;

namespace {

template<class T>
T* shown()
{
    return ZT::app() ? qobject_cast<T*>(ZT::app()->popuper->currentPopup()) : nullptr;
}

QString looks(const AchievementsList& list)
{
    QStringList out;
    for (const auto* c : list.achievementsData().list())
        out << c->look() + QLatin1Char('=') + QString::number(c->value().toDouble(), 'f', 0);
    return out.join(',');
}

// Stands for the list view: records the scroll the list asks of it.
class ScrollLayout : public QObject
{
    Q_OBJECT
public:
    int index = -1;
    Q_INVOKABLE void positionViewAtIndex(int i, int) { index = i; }
};

// ---- Boris's process

class Peer
{
public:
    int run(const QString& settings)
    {
        return runPeer(client, settings, demo::boris, [this](const QString& line) { handle(line); });
    }

private:
    static void say(const QString& line) { PeerCommands::say(line); }
    void handle(const QString& line)
    {
        if (line == "card") {
            ZTUser* alice = nullptr;
            UserLoaderGAE::load(demo::alice.id, [&](ZTUser* u) { alice = u; });
            if (!waitUntil([&] { return alice != nullptr; }, 30000))
                return say("failed no user");
            PopUpNavigator::showUserActions(alice);
            // The card's list, as its view makes it: small icons, no modes.
            AchievementsList list;
            list.setUser(alice);
            list.componentComplete();
            if (!waitUntil([&] { return list.achievementsData().count() > 0; }, 30000))
                return say("failed no cards");
            say("card " + looks(list));
        } else if (line == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestAchievementsStandin : public TwoClientTest
{
    Q_OBJECT
private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void presentsPassALevel()
    {
        QJsonObject set = standin.control("achievements",
                                          {{"user", demo::alice.id}, {"set", QJsonObject{{"buy_money", 49980}}}});
        QVERIFY2(set.value("ok").toBool(), qPrintable(set.value("error").toString()));
        ZT* app = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(app, demo::alice));
        QVERIFY(waitUntil([&] { return app->me->achievements() != nullptr; }, 30000));
        QCOMPARE(app->me->achievements()->value(AchievementModel::BUY_MONEY), 49980.0);
        QVERIFY(peer.start(standin.settingsFile()));

        ZTUser* boris = nullptr;
        UserLoaderGAE::load(demo::boris.id, [&](ZTUser* u) { boris = u; });
        QVERIFY(waitUntil([&] { return boris != nullptr; }, 30000));
        ZTPresentSlot* cake = app->presentTable->getSlot("present_cake");
        QVERIFY(waitUntil([&] { return cake->price() == 30 && !cake->off(); }, 30000));

        const int coins = app->me->money();
        auto* shop = qobject_cast<PopUpPresent*>(
            PopUpNavigator::open("PopUpPresent", {{"user", QVariant::fromValue<QObject*>(boris)}}));
        QVERIFY(shop);
        shop->openSend(cake);
        QVERIFY(shown<PopUpPresentSend>());
        shown<PopUpPresentSend>()->send();

        // The reward: the popup of "buy_money1" with the stand-in's coins and fame, and the coins.
        QVERIFY(waitUntil([&] { return shown<NewAchievPopup>() != nullptr; }, 30000));
        NewAchievPopup* reward = shown<NewAchievPopup>();
        QVERIFY(reward->achieve());
        QCOMPARE(reward->achieve()->look(), QString("buy_money1"));
        QCOMPARE(reward->money, 1000.0);
        QCOMPARE(reward->fame, 50.0);
        QCOMPARE(reward->achieve()->maxVal().toLongLong(), Q_INT64_C(50000));
        QCOMPARE(reward->achieve()->reward().toLongLong(), Q_INT64_C(1000));
        QCOMPARE(reward->achieve()->popupPicture(), QString("qrc:/zt/achievements/gifts_1.png"));
        QVERIFY(waitUntil([&] { return app->me->money() == coins - 30 + 1000; }, 30000));
        QCOMPARE(app->me->achievements()->value(AchievementModel::BUY_MONEY), 50010.0);
        reward->hide();

        // Boris sees Alice's level on her card, from the counters the stand-in keeps.
        peer.tell("card");
        // (her other levels and weekly-top wins come with the demo world)
        const QString cards("top_received_likes0=1,top_buy_money0=1,buy_money1=50010,received_likes3=3200,sended_likes2=640,"
                            "minutes_translated2=95,ban_money2=12000,receive_presents2=350000");
        QCOMPARE(peer.hear("card", 40000), "card " + cards);

        // Alice's info page lists it; a click opens her achievements scrolled to it.
        AchievementsList page;
        page.setUser(app->me);
        page.componentComplete();
        QCOMPARE(looks(page), cards);
        achieveRendererData* card = page.achievementsData().at(2);
        QCOMPARE(card->look(), QString("buy_money1"));
        card->openPopup();
        auto* popup = shown<PopUpAchievements>();
        QVERIFY(popup);
        QCOMPARE(popup->user(), app->me);
        QCOMPARE(popup->rollTo()->look(), card->look());
        ScrollLayout layout;
        AchievementsList inPopup; // as the popup's view makes it
        inPopup.setLayout(&layout);
        inPopup.setUser(popup->user());
        inPopup.setShowDescriptions(true);
        inPopup.setShowAllAchivs(true);
        inPopup.componentComplete();
        inPopup.setRollTo(popup->rollTo());
        FunctionUtils::update();
        QCOMPARE(layout.index, 3); // after the level card and the two weekly tops
        QCOMPARE(inPopup.achievementsData().at(3)->look(), QString("buy_money1"));
        app->popuper->hideAll();
        peer.tell("quit");
    }
};

ZT_PEER_GUI_TEST_MAIN(TestAchievementsStandin, Peer)

#include "test_achievements_standin.moc"
