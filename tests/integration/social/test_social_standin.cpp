// Guest cameras and invitations against zt-standin: Boris offers his camera to Vera's room and
// she accepts it; Egor, watching the room, sees both boxes playing. Only the owner accepts, and
// only a pending request. Vera's invitation brings Egor a notice that takes him into the room.

#include "../standin/rawclient.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/appsettings.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/clock/clock.h"
#include "platform/media/mixer.h"
#include "platform/media/videoframeitem.h"
#include "social/invitepopups.h"
#include "support/clientfixture.h"
#include "support/peerclient.h"
#include "support/mediapublisher.h"
#include "support/standinprocess.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"

#include <QtTest>

using namespace zt::test;

class TestSocialStandin : public QObject
{
    Q_OBJECT
    StandinProcess standin;
    ClientFixture client;

    ZT* startClient(const DemoUser& user) { return startRoomClient(client, standin.settingsFile(), user); }
    std::unique_ptr<RawClient> login(const DemoUser& user) { return loggedInRawClient(standin, user); }
    std::unique_ptr<MediaPublisher> camera(const DemoUser& user, const QString& id)
    {
        const QString name = "mp4:trans/_definst_" + id + ".f4v?sig=" + user.session + "&app=kite7";
        return std::make_unique<MediaPublisher>(standin.rtmpUrl("video", "tcp", "live/_definst_"), name, "live");
    }

private slots:
    void initTestCase()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void init() { QVERIFY(standin.reset()); }
    void cleanup()
    {
        client.resetClient();
        AppSettings::reset();
    }
    void cleanupTestCase() { standin.stop(); }

    void acceptedGuestCameraPlaysForEveryViewer()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto vera = login(demo::vera);
        auto boris = login(demo::boris);
        auto alice = login(demo::alice);
        QVERIFY(vera && boris && alice);

        const qint64 start = Clock::now();
        QCOMPARE(vera->call("publishBroadcast", {"live", demo::vera.id, double(start), 0, "Vera", "ru", "", ""}).toInt(), 2);
        const QString ownerId = QString(demo::vera.id) + "_live_" + QString::number(start);
        auto ownerCamera = camera(demo::vera, ownerId);

        // Boris publishes for her room, then asks; nothing is announced before she accepts.
        const qint64 guestStart = start + 1;
        QCOMPARE(boris
                     ->call("publishBroadcast", {"live", demo::boris.id, double(guestStart), 0, "", "ru", demo::vera.id, ""})
                     .toInt(),
                 2);
        const QString guestId = QString(demo::boris.id) + "_live_" + QString::number(guestStart);
        auto guestCamera = camera(demo::boris, guestId);
        // Her room is locked: only once she invites him may he ask.
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 3);
        QCOMPARE(vera->call("addInvite", {demo::boris.id}).toBool(), true);
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 7);
        QCOMPARE(boris->call("questSubCam", {demo::vera.id, "live", double(guestStart), demo::boris.id}).toInt(), 4);
        QVERIFY(vera->waitFor("onQuestSubCam"));
        QCOMPARE(vera->cb.last("onQuestSubCam").value(0).toMap().value("ownerId").toString(), QString(demo::boris.id));
        QVERIFY(!Broadcasts::getBroadcast(guestId));

        // Nobody but the owner accepts.
        QVERIFY(alice->call("addSubCam", {demo::boris.id, "live", double(guestStart), demo::boris.id}).toInt() != 7);
        QCOMPARE(vera->call("addSubCam", {demo::boris.id, "live", double(guestStart + 5), demo::boris.id}).toInt(), 1);
        QCOMPARE(vera->call("addSubCam", {demo::boris.id, "live", double(guestStart), demo::boris.id}).toInt(), 7);
        QVERIFY(boris->waitFor("onMeUnquestSubCam"));
        QCOMPARE(boris->cb.last("onMeUnquestSubCam"), (QVariantList{QString(demo::vera.id), true}));
        // Once accepted it is no longer pending.
        QCOMPARE(vera->call("addSubCam", {demo::boris.id, "live", double(guestStart), demo::boris.id}).toInt(), 1);

        QVERIFY(waitUntil([&] { return Broadcasts::getBroadcast(guestId) && Broadcasts::getBroadcast(ownerId); }, 30000));
        QCOMPARE(Broadcasts::getBroadcast(guestId)->roomId(), QString(demo::vera.id));
        RoomNavigator::play(demo::vera.id);
        ZTDisplayStream* area = zt->ztlayout->stream;
        QVERIFY(waitUntil([&] { return area->boxes()->getNumBoxes() == 2; }, 30000));
        int frames[2] = {0, 0};
        media::VideoFrameItem items[2];
        const QString ids[2] = {ownerId, guestId};
        for (int i = 0; i < 2; ++i) {
            auto* box = qobject_cast<DisplayBoxLive*>(area->boxes()->getBoxByBroadcastId(ids[i]));
            QVERIFY2(box, qPrintable(ids[i]));
            box->setOnStage(true);
            connect(&items[i], &media::VideoFrameItem::frameChanged, this, [&frames, i] { ++frames[i]; });
            items[i].setSource(box->frameSource());
        }
        QVERIFY(waitUntil([&] { return frames[0] >= 10 && frames[1] >= 10; }, 30000));
    }

    void invitationTakesTheInvitedIntoTheRoom()
    {
        ZT* zt = startClient(demo::egor);
        QVERIFY(zt);
        auto vera = login(demo::vera);
        QVERIFY(vera);
        QCOMPARE(vera->call("addInvite", {demo::egor.id}).toBool(), true);
        QVERIFY(waitUntil([&] { return qobject_cast<ZTPopupAddMeInvite*>(zt->popuper->currentPopup()) != nullptr; }, 30000));
        auto* notice = qobject_cast<ZTPopupAddMeInvite*>(zt->popuper->currentPopup());
        QCOMPARE(notice->user()->id(), QString(demo::vera.id));
        notice->goClick();
        QCOMPARE(RoomNavigator::currentRoomId(), QString(demo::vera.id));
        QVERIFY(!standin.waitForCall("chat", "enterRoom").isEmpty());

        QCOMPARE(vera->call("removeInvite", {demo::egor.id}).toBool(), true);
        QVERIFY(waitUntil([&] { return qobject_cast<ZTPopupRemoveMeInvite*>(zt->popuper->currentPopup()) != nullptr; }, 30000));
        QVERIFY(waitUntil([&] { return RoomNavigator::currentRoomId() != QLatin1String(demo::vera.id); }, 30000));
    }
};

QTEST_MAIN(TestSocialStandin)
#include "test_social_standin.moc"
