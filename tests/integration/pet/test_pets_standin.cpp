// Pets over the video between two whole clients through the stand-in: Boris (the peer) has a
// pet placed in his room and goes live; Alice (this process) enters his room and sees it over
// his box. The control channel makes it drunk: both screens play the drunk clip. Boris drags
// it: the place is stored and both see it move; Alice's own drag stays on her screen. Boris
// takes it out: it leaves both screens.
//
//   parent -> peer   "publish"   "clip"   "drag <x> <y>"   "where"   "takeout"   "quit"
//   peer -> parent   "published ok|failed ..."   "clip <class>"   "dragged <x> <y>"
//                    "where <x> <y>"   "takeout ok|failed"

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "pet/petmodel.h"
#include "pet/petslayer.h"
#include "platform/media/mixer.h"
#include "integration/pet/petpeer.h"
#include "support/peerclient.h"
#include "support/standinprocess.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/timeutils.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zt::test;

namespace {

const QString kPet = QStringLiteral("tp1");
const QString kZhanna = QStringLiteral("bd8aeebe56c22ecc717aa514c0519080");

Pet* petView(ZT* zt) { return placedPetView(zt, kPet); }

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

    void handle(const QString& line)
    {
        const QString verb = line.section(' ', 0, 0);
        if (verb == "publish") {
            say(goLive(zt(), [this] { return petView(zt()) != nullptr; }));
        } else if (verb == "clip") {
            Pet* p = petView(zt());
            say("clip " + (p ? p->avatar()->source() : QString()));
        } else if (verb == "drag") {
            Pet* p = petView(zt());
            if (!p)
                return say("dragged failed no pet");
            const double x = line.section(' ', 1, 1).toDouble();
            const double y = line.section(' ', 2, 2).toDouble();
            PetsOverVideo* layer = petsLayer(zt());
            layer->press(p, 0, 0);
            layer->pointerMoved(QPointF(x, y));
            layer->pointerReleased();
            const bool stored = waitUntil([&] { return p->pet() && p->pet()->x() == int(x); }, 30000);
            say(stored ? QString("dragged %1 %2").arg(p->pet()->x()).arg(p->pet()->y()) : "dragged failed");
        } else if (verb == "where") {
            Pet* p = petView(zt());
            say(p ? QString("where %1 %2").arg(p->left()).arg(p->top()) : "where none");
        } else if (verb == "takeout") {
            Pet* p = petView(zt());
            if (!p)
                return say("takeout failed no pet");
            p->pet()->unAppendClick();
            const bool gone = waitUntil([&] { return !zt()->me->pets().contains(kPet) && !petView(zt()); }, 30000);
            say(gone ? "takeout ok" : "takeout failed");
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
    }

    ClientFixture client;
};

} // namespace

class TestPetsStandin : public TwoClientTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandin(); }
    void cleanupTestCase() { stopAll(); }

    void petOverTheVideoOnBothScreens()
    {
        media::MediaMixer::setForceSilent(true);
        // Boris's pet, placed in his room, before anybody connects.
        const QJsonObject made = standin.control(
            "pet", {{"user", QString(demo::boris.id)},
                    {"id", kPet},
                    {"set", QJsonObject{{"title", "Rex"}, {"isAppend", true}, {"mood", 0.6}, {"x", 40}, {"y", 30}}}});
        QVERIFY2(made.value("ok").toBool(), qPrintable(QJsonDocument(made).toJson()));

        QVERIFY(peer.start(standin.settingsFile()));
        ZT* zt = startDemoClient(client, standin.settingsFile(), demo::alice);
        QVERIFY(loggedInToGeneral(zt, demo::alice));
        // Boris goes live; Alice enters his room: his pet stands over his box where it was placed.
        QVERIFY(watchPeerLive(zt, peer, demo::boris, [&] { return petView(zt) != nullptr; }));
        Pet* seen = petView(zt);
        QCOMPARE(petsLayer(zt)->user()->property("id").toString(), QString(demo::boris.id));
        QCOMPARE(seen->label(), QString("Rex"));
        QCOMPARE(seen->left(), 40.0);
        QCOMPARE(seen->avatar()->source(), QString("happy_1"));

        // Made drunk by the server: the drunk clip on both screens.
        QVERIFY(standin
                    .control("pet", {{"user", QString(demo::boris.id)}, {"id", kPet}, {"set", QJsonObject{{"alcohol", 0.6}}}})
                    .value("ok")
                    .toBool());
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->avatar()->source() == "drunk_3"; }, 30000));
        QCOMPARE(ask("clip", [](const QString& s) { return s == "drunk_3"; }), QString("drunk_3"));

        // Boris drags it: stored, and it moves on Alice's screen too.
        QCOMPARE(ask(
                     "drag 140 90", [](const QString& s) { return s.startsWith("140"); }, 60000),
                 QString("140 90"));
        QVERIFY(waitUntil([&] { return petView(zt) && petView(zt)->left() == 140 && petView(zt)->top() == 90; }, 30000));
        const int stored = standin.waitForCall("chat", "petSetPosition", 1, 0, 10000).size();
        QCOMPARE(stored, 1);

        // Alice drags it: only her screen moves, nothing is sent.
        PetsOverVideo* layer = petsLayer(zt);
        Pet* mine = petView(zt);
        layer->press(mine, 0, 0);
        layer->pointerMoved(QPointF(300, 200));
        layer->pointerReleased();
        QCOMPARE(mine->left(), 300.0);
        QCOMPARE(ask("where", [](const QString& s) { return !s.isEmpty(); }), QString("140 90"));
        QCOMPARE(standin.calls("chat", "petSetPosition").size(), 1);

        // Taken out, it leaves both screens.
        QCOMPARE(ask(
                     "takeout", [](const QString& s) { return !s.isEmpty(); }, 60000),
                 QString("ok"));
        QVERIFY(waitUntil([&] { return !petView(zt); }, 30000));
        QVERIFY(!PoolUsers::getUserById(demo::boris.id)->pets().contains(kPet));

        // The demo world's broadcaster Zhanna keeps a pet and a cat in her room, the cat at work.
        RoomNavigator::play(kZhanna);
        QVERIFY(waitUntil(
            [&] {
            PetsOverVideo* l = petsLayer(zt);
            return l && l->user() && l->user()->property("id").toString() == kZhanna && l->items().count() == 2;
            },
            60000));
        QStringList clips;
        for (Pet* p : petsLayer(zt)->items().list())
            clips << p->pet()->title() + " " + p->avatar()->source();
        clips.sort();
        QCOMPARE(clips, (QStringList{QString::fromUtf8("Мурка cat_sleeps"), QString::fromUtf8("Пушок drunk_2")}));
    }
};

ZT_PEER_GUI_TEST_MAIN(TestPetsStandin, Peer)

#include "test_pets_standin.moc"
