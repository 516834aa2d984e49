// Looking after a pet through its menu, between two whole clients and the stand-in: Boris (the
// peer) has a pet placed in his room and goes live; Alice (this process) enters his room. Boris
// renames it through his menu: Alice sees the new name. He sends it to work: both count down.
// Alice opens its menu from the pet over his box and beats it: both rooms get the lines, and
// the pet runs from its job. Sent to work again, Boris takes it out of the room: the question
// comes first, and once answered the pet leaves both screens.
//
//   parent -> peer   "publish"   "rename <name>"   "work"   "worktime"   "lines"   "takeout"   "quit"
//   peer -> parent   "published ok|failed ..."   "renamed <title>|failed ..."   "work <seconds>|failed ..."
//                    "worktime <seconds>"   "lines <text of the last system line>"   "takenout ok|failed ...""

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/layout/ztmenushower.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "pet/petmenu.h"
#include "pet/petmodel.h"
#include "pet/petpopups.h"
#include "pet/petslayer.h"
#include "platform/media/mixer.h"
#include "integration/pet/petpeer.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kPet = QStringLiteral("tc1");
const QString kZhanna = QStringLiteral("bd8aeebe56c22ecc717aa514c0519080");

Pet* petView(ZT* zt) { return placedPetView(zt, kPet); }

MenuPet* openMenu(PetModel* pet)
{
    ZTMenuShower::instance()->showPet(pet);
    return qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu());
}

// The texts of the current room's lines that name the pet.
QStringList petLines()
{
    QStringList out;
    if (ChatRoom* room = ZTChat::currentRoom())
        for (ZTChatMessage* m : room->messages())
            if (m->pet.value<QObject*>())
                out << m->text;
    return out;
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
    PetModel* ownPet() { return qobject_cast<PetModel*>(zt()->me->pets().value(kPet).value<QObject*>()); }

    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        if (verb == "publish") {
            say(goLive(zt(), [this] { return petView(zt()) != nullptr; }));
        } else if (verb == "rename") {
            PetModel* pet = ownPet();
            MenuPet* menu = pet ? openMenu(pet) : nullptr;
            if (!menu || !menu->isOwner())
                return say("renamed failed no own menu");
            menu->rename();
            QPointer<PopUpChangePetNick> popup = qobject_cast<PopUpChangePetNick*>(zt()->popuper->currentPopup());
            if (!popup)
                return say("renamed failed no popup");
            const QString name = line.section(' ', 1);
            popup->rename("  " + name + "  ");
            const bool done = waitUntil(
                [&] { return ownPet() && ownPet()->title() == name && (!popup || !popup->isShown()); }, 30000);
            say(done ? "renamed " + ownPet()->title() : "renamed failed " + (ownPet() ? ownPet()->title() : QString()));
        } else if (verb == "work") {
            PetModel* pet = ownPet();
            MenuPet* menu = pet ? openMenu(pet) : nullptr;
            if (!menu || !menu->toWorkShown())
                return say("work failed no work item");
            menu->toWork();
            const bool working = waitUntil([&] { return ownPet() && ownPet()->workTime() > 0; }, 30000);
            say(working ? QString("work %1").arg(ownPet()->workTime()) : "work failed");
        } else if (verb == "worktime") {
            say(QString("worktime %1").arg(ownPet() ? ownPet()->workTime() : -2));
        } else if (verb == "lines") {
            const QStringList lines = petLines();
            say("lines " + lines.join(" | "));
        } else if (verb == "takeout") {
            PetModel* pet = ownPet();
            MenuPet* menu = pet ? openMenu(pet) : nullptr;
            if (!menu || !menu->takeOutShown() || pet->workTime() <= 0)
                return say("takenout failed no take-out item on a working pet");
            menu->takeOut();
            auto* question = qobject_cast<PopUpSystem*>(zt()->popuper->currentPopup());
            if (!question || !pet->isAppend())
                return say("takenout failed no question");
            question->okClick();
            // Taken out, it leaves the own map (the push) or stays unplaced (the reply), whichever is first.
            const bool out = waitUntil([&] { return !ownPet() || !ownPet()->isAppend(); }, 30000);
            say(out ? "takenout ok" : "takenout failed still placed");
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestPetCareStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void renameWorkAndBeatThroughTheMenu()
    {
        media::MediaMixer::setForceSilent(true);
        const QJsonObject made = standin.control(
            "pet", {{"user", QString(demo::boris.id)},
                    {"id", kPet},
                    {"set", QJsonObject{{"title", "Rex"}, {"isAppend", true}, {"mood", 0.8}, {"x", 40}, {"y", 30}}}});
        QVERIFY2(made.value("ok").toBool(), qPrintable(QJsonDocument(made).toJson()));

        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(zt, demo::alice));
        QVERIFY(watchPeerLive(zt, peer, demo::boris, [&] { return petView(zt) != nullptr; }));

        // Another's pet: beat and feed only.
        MenuPet* menu = openMenu(petView(zt)->pet());
        QVERIFY(menu);
        QVERIFY(menu->beatShown() && !menu->isOwner() && !menu->toWorkShown() && !menu->takeOutShown());
        ZTMenuShower::instance()->hidePet();

        // Boris renames it; Alice sees the name.
        // One command each: the peer acts on it, and a second one would act again.
        peer.tell("rename Barsik");
        QCOMPARE(peer.hear("renamed ", 90000), QString("renamed Barsik"));
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->pet()->title() == "Barsik"; }, 30000));
        const QJsonArray renames = standin.calls("chat", "changePetNick");
        QCOMPARE(renames.size(), 1);
        QCOMPARE(renames.at(0).toObject().value("args").toArray().at(1).toString(), QString("Barsik"));

        // He sends it to work: both count down.
        peer.tell("work");
        const QString started = peer.hear("work ", 90000).section(' ', 1);
        QVERIFY2(started.toInt() > 1100, qPrintable(started));
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->pet()->workTime() > 0; }, 30000));
        const int seen = petView(zt)->pet()->workTime();
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->pet()->workTime() < seen; }, 30000));
        QVERIFY(ask(
                    "worktime", [&](const QString& s) { return s.toInt() > 0 && s.toInt() < started.toInt(); }, 30000)
                    .toInt()
                > 0);

        // Alice clicks it over his box and beats it through its menu: the lines in both rooms,
        // and it leaves its job.
        petsLayer(zt)->press(petView(zt), 10, 60);
        petsLayer(zt)->pointerReleased();
        menu = qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu());
        QVERIFY(menu);
        QCOMPARE(menu->pet(), petView(zt)->pet());
        menu->beat();
        QVERIFY(!ZTMenuShower::instance()->currentPetMenu());
        auto* beaten = qobject_cast<PopUpPetBeaten*>(zt->popuper->currentPopup());
        QVERIFY(beaten);
        beaten->beat();
        QVERIFY(waitUntil([&] { return !beaten->busy(); }, 30000));
        const QString bit = Str::getBase("user_bit_pet");
        const QString ran = Str::getBase("pet_left_job_and_escape");
        QVERIFY(waitUntil([&] { return petLines().contains(bit) && petLines().contains(ran); }, 30000));
        const QString yours = Str::getBase("user_bit_your_pet");
        const QString boris = ask(
            "lines", [&](const QString& s) { return s.contains(yours) && s.contains(ran); }, 30000);
        QVERIFY2(boris.contains(yours), qPrintable(boris));
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->pet()->workTime() == -1; }, 30000));
        QVERIFY(waitUntil([&] { return zt->me->money() == 4000; }, 30000));

        // Sent to work again, Boris takes it out: asked first, it leaves both screens with one call.
        const QJsonObject rested = standin.control(
            "pet", {{"user", QString(demo::boris.id)}, {"id", kPet}, {"set", QJsonObject{{"beaten", 0}, {"mood", 0.8}}}});
        QVERIFY2(rested.value("ok").toBool(), qPrintable(QJsonDocument(rested).toJson()));
        peer.tell("work");
        QVERIFY2(peer.hear("work ", 90000).section(' ', 1).toInt() > 1100, "sent to work again");
        peer.tell("takeout");
        QCOMPARE(peer.hear("takenout ", 90000), QString("takenout ok"));
        QVERIFY(waitUntil([&] { return petView(zt) == nullptr; }, 30000));
        QCOMPARE(standin.calls("chat", "unAppendPet").size(), 1);

        // The demo world's broadcaster Zhanna keeps a pet and a cat: a click opens their menus.
        RoomNavigator::play(kZhanna);
        QVERIFY(waitUntil(
            [&] {
            PetsOverVideo* l = petsLayer(zt);
            return l && l->user() && l->user()->property("id").toString() == kZhanna && l->items().count() == 2;
            },
            60000));
        for (Pet* p : petsLayer(zt)->items().list()) {
            petsLayer(zt)->press(p, 10, 60);
            petsLayer(zt)->pointerReleased();
            auto* shown = qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu());
            QVERIFY(shown);
            QCOMPARE(shown->pet(), p->pet());
            QVERIFY(shown->beatShown() && shown->feedShown() && !shown->isOwner());
        }
        // On the air, she counts as present: her pet can be beaten.
        qobject_cast<MenuPet*>(ZTMenuShower::instance()->currentPetMenu())->beat();
        QPointer<PopUpPetBeaten> again = qobject_cast<PopUpPetBeaten*>(zt->popuper->currentPopup());
        QVERIFY(again);
        again->beat();
        QVERIFY(waitUntil([&] { return zt->me->money() == 3000; }, 30000));
        QVERIFY(waitUntil([&] { return !again || !again->isShown(); }, 30000));
    }
};

ZT_PEER_GUI_TEST_MAIN(TestPetCareStandin, Peer)

#include "test_pet_care_standin.moc"
